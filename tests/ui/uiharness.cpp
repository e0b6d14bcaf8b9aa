#include "uiharness.h"

#include "app/application.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

UiHarness::UiHarness() = default;

UiHarness::~UiHarness()
{
    m_app.reset();
}

void UiHarness::prepare(const QString &serviceBase)
{
    // A player running on this machine must not count as this instance.
    qputenv("TMPDIR", m_tmp.path().toUtf8());
    qputenv("MIRELO_CACHE_DIR", m_cache.path().toUtf8());
    qputenv("MIRELO_SERVICE_BASE", serviceBase.toUtf8());
    Application::prepareProcess();
    m_log = std::make_unique<LogCapture>(QString());
}

bool UiHarness::start()
{
    m_app = std::make_unique<Application>(*qApp);
    if (m_app->handedOver() || !window())
        return false;
    return QTest::qWaitForWindowExposed(window());
}

QQuickWindow *UiHarness::window() const
{
    return m_app ? qobject_cast<QQuickWindow *>(m_app->mainWindow()) : nullptr;
}

QVariant UiHarness::eval(const QString &script, QString *error) const
{
    QQmlExpression expression(qmlContext(window()), window(), script);
    QVariant result = expression.evaluate();
    if (expression.hasError()) {
        if (error)
            *error = expression.error().toString();
        else
            qWarning().noquote() << "script failed:" << script << expression.error().toString();
    }
    return result;
}

QObject *UiHarness::object(const QString &script) const
{
    return eval(script).value<QObject *>();
}

QObject *UiHarness::find(const QString &objectName) const
{
    if (!window())
        return nullptr;
    if (window()->objectName() == objectName)
        return window();
    return window()->findChild<QObject *>(objectName);
}

QQuickItem *UiHarness::findItem(const QString &objectName) const
{
    return qobject_cast<QQuickItem *>(find(objectName));
}

QStringList UiHarness::qmlWarnings() const
{
    QStringList warnings;
    if (!m_log)
        return warnings;
    for (const LogCapture::Line &line : m_log->lines()) {
        if (line.type == QtDebugMsg || line.type == QtInfoMsg)
            continue;
        const bool fromQml = line.category == QLatin1String("qml")
            || line.category == QLatin1String("js")
            || line.category.startsWith(QLatin1String("qt.qml"))
            || line.text.contains(QLatin1String("qrc:/"))
            || line.text.contains(QLatin1String(".qml:"));
        if (fromQml)
            warnings.append(line.text);
    }
    return warnings;
}

void UiHarness::clearLog()
{
    if (m_log)
        m_log->clear();
}

void UiHarness::click(QQuickItem *item) const
{
    QVERIFY(item);
    clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void UiHarness::clickAt(const QPointF &windowPos) const
{
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, windowPos.toPoint());
}
