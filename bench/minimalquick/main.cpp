// The smallest Qt Quick program: one window with one line of text. The
// figures script measures its start next to the player's, in the same run.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "Window { width: 1057; height: 752; visible: true\n"
                                      "  Text { anchors.centerIn: parent; text: \"Mirelo\" } }\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
