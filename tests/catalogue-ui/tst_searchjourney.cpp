/*
 * Drives the whole application end to end against a local music service process started in main.
 * main first moves temp, cache, config and data paths into a temporary directory through
 * environment variables, then starts the service and points ServiceSettings at its URL, all before
 * the QApplication and the test object exist. initTestCase builds the Application with the
 * software renderer and shows its main window. The single test finds items by objectName with a
 * depth-first walk over visible items, types a keyword into the search field and hovers the second
 * result row to reveal its play button. It then checks through the PlaylistManager and the player
 * bar that the chosen song plays and that its lyric text changes.
 */
#include "app/application.h"
#include "core/servicesettings.h"
#include "player/playlistmanager.h"
#include "serviceprocess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The whole program against the local music service: search a keyword of the
// demo catalogue in the top bar, play the second result and follow it in the
// player bar while its lyric line moves on.
class TestSearchJourney : public QObject
{
    Q_OBJECT

public:
    // main owns the service, declared before this object, so the service outlives it; m_service
    // keeps only the pointer.
    explicit TestSearchJourney(ServiceProcess *service)
        : m_service(service)
    {
    }

private slots:
    void initTestCase();
    void searchPlayAndFollowTheLyric();

private:
    QQuickItem *find(const QString &objectName) const;
    QList<QQuickItem *> shown(const QString &objectName) const;
    void click(QQuickItem *item);

    ServiceProcess *m_service;
    // Held here so the Application is destroyed with the test object, which main declares after
    // the QApplication and so destroys before it.
    std::unique_ptr<Application> m_app;
    // Borrowed from m_app; null until initTestCase has run.
    QQuickWindow *m_window = nullptr;
};

namespace {

// Walks from the item up through its parents. A parent with opacity 0 hides its children even when
// their own visible flag is still true, so every ancestor is checked.
bool isShownItem(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

} // namespace

void TestSearchJourney::initTestCase()
{
    // Set before the Application creates its window, since the graphics API has to be chosen
    // before the first QQuickWindow exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_app = std::make_unique<Application>(*qApp);
    // The test goes on only when handedOver() reports false.
    QVERIFY(!m_app->handedOver());
    // qobject_cast yields null if mainWindow() is not a QQuickWindow, and the next QVERIFY stops
    // the run there.
    m_window = qobject_cast<QQuickWindow *>(m_app->mainWindow());
    QVERIFY(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QQuickItem *TestSearchJourney::find(const QString &objectName) const
{
    // The first match in tree order, which is not necessarily the one drawn on top.
    const QList<QQuickItem *> items = shown(objectName);
    return items.isEmpty() ? nullptr : items.first();
}

QList<QQuickItem *> TestSearchJourney::shown(const QString &objectName) const
{
    QList<QQuickItem *> result;
    // Pre-order depth-first walk. Children are prepended in reverse, so the first child is taken
    // next. For children [a, b, c], the pending list becomes a, b, c followed by the older
    // entries.
    QList<QQuickItem *> pending { m_window->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        // An invisible item is dropped together with its whole subtree.
        if (!item->isVisible())
            continue;
        // The visible check alone misses zero opacity, so isShownItem re-checks the item and its
        // ancestors.
        if (item->objectName() == objectName && isShownItem(item))
            result << item;
        const auto children = item->childItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.prepend(*it);
    }
    return result;
}

void TestSearchJourney::click(QQuickItem *item)
{
    QVERIFY(item);
    // The item's centre is mapped into scene coordinates. The move comes before the click so that
    // hover handlers see the pointer first.
    const QPoint point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(m_window, point);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
}

void TestSearchJourney::searchPlayAndFollowTheLyric()
{
    click(find(QStringLiteral("searchField")));
    // Each character goes out as a KeyPress with Key_unknown that carries only its text. No
    // release event is sent.
    for (const QChar ch : QStringLiteral("晚风")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_window, &press);
    }
    QTest::keyClick(m_window, Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("SearchresultPage")), 5000);
    // Rows arrive only after the service replies, and at least two are needed because the second
    // row is the one played.
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("resultRow")).size() >= 2, 10000);
    QQuickItem *second = shown(QStringLiteral("resultRow")).at(1);
    const QString title = second->property("songname").toString();
    const QString hash = second->property("songhash").toString();
    QVERIFY(!title.isEmpty());

    // Hovering 20 px below the row's top reveals playNowButton. The button is found by objectName
    // afterwards, so the pointer must stay on the row until the click.
    QTest::mouseMove(m_window, second->mapToScene(QPointF(second->width() / 2, 20)).toPoint());
    QTRY_VERIFY(find(QStringLiteral("playNowButton")));
    click(find(QStringLiteral("playNowButton")));

    PlaylistManager *player = m_app->player();
    // Matching the hash ties the playing song to the hovered row; the title check then confirms
    // the same row's data.
    QTRY_COMPARE_WITH_TIMEOUT(player->currentSonghash(), hash, 10000);
    QCOMPARE(player->currentTitle(), title);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPaused(), 10000);
    // A percent above zero shows that playback advances, not merely that it is unpaused.
    QTRY_VERIFY_WITH_TIMEOUT(player->percent() > 0, 10000);

    // The player bar shows the song and its lyric line moves on.
    QTRY_VERIFY(find(QStringLiteral("barTitle")));
    QTRY_COMPARE_WITH_TIMEOUT(find(QStringLiteral("barTitle"))->property("text").toString(), title,
                              5000);
    // Moves the pointer to the window corner, off the result row, before the lyric is watched.
    QTest::mouseMove(m_window, QPoint(5, 5));
    QStringList lines;
    // The lambda runs on each retry and collects distinct non-empty lyric texts. Three different
    // lines prove that the lyric moved on within 40 s, and a missing or empty lyric item just
    // leads to another try.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QQuickItem *lyric = find(QStringLiteral("barLyricText"));
            const QString line = lyric ? lyric->property("text").toString() : QString();
            if (!line.isEmpty() && !lines.contains(line))
                lines << line;
            return lines.size() >= 3;
        }(),
        40000);
}

int main(int argc, char **argv)
{
    // Everything the run writes under these paths goes when scratch is destroyed at the end of
    // main.
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath(QStringLiteral("tmp"));
    QDir(scratch.path()).mkpath(QStringLiteral("cache"));
    qputenv("TMPDIR", QDir(scratch.path()).filePath(QStringLiteral("tmp")).toUtf8());
    qputenv("MIRELO_CACHE_DIR", QDir(scratch.path()).filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data")).toUtf8());
    // An explicitly chosen platform is kept; offscreen is only the fallback.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ServiceProcess service;
    // If the service cannot start, main prints its error and exits with 1 before any Qt
    // application exists.
    if (!service.start()) {
        qWarning("%s", qPrintable(service.errorString()));
        return 1;
    }
    qputenv("MIRELO_SERVICE_BASE", service.baseUrl().toUtf8());
    // Reloaded after MIRELO_SERVICE_BASE is set, so that the settings pick up the service URL.
    ServiceSettings::reload();

    // Called ahead of the QApplication constructor.
    Application::prepareProcess();
    QApplication app(argc, argv);
    // Stops the run from ending if the window closes during the test.
    QApplication::setQuitOnLastWindowClosed(false);
    TestSearchJourney test(&service);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_searchjourney.moc"
