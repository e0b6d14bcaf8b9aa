/*
 * Takes pictures of the main window for a fixed, ordered list of shots, once in the dark and once
 * in the light theme. Each Shot has a name, a setUp script, a tearDown script, an optional
 * objectName used as script scope, and an optional wait. runScript evaluates JavaScript in the QML
 * context of the window or of the named item, and settle spins an event loop for a given time.
 * grab and save write <name>-<theme><suffix>.png and record each written path. The order matters:
 * each tearDown leaves the state the next shot's setUp starts from.
 */
#include "screenshotrunner.h"

#include "platform/interfacelanguage.h"

#include <QDebug>
#include <QEventLoop>
#include <QImage>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTimer>

namespace {

// Longest animation of a page change, a dialog opening or the now-playing
// slide, plus some room.
constexpr int settleMs = 700;

QString pushPage(const QString &page)
{
    return QStringLiteral("BasicConfig.pushPage('qrc:/Src/ComponentPage/%1.qml')").arg(page);
}

} // namespace

// m_suffix is "-en" when the interface language is English and empty otherwise. It is added to
// file names and also picks the language of the error notice.
ScreenshotRunner::ScreenshotRunner(QQuickWindow *window, const QDir &outputDir)
    : m_window(window)
    , m_outputDir(outputDir)
    , m_suffix(InterfaceLanguage::current({}) == QLatin1String(InterfaceLanguage::english)
                   ? QStringLiteral("-en")
                   : QString())
{
}

QList<ScreenshotRunner::Shot> ScreenshotRunner::shots() const
{
    const QString home = pushPage(QStringLiteral("HomePage"));
    const QString backHome = QStringLiteral("BasicConfig.indexchange(0); ") + home;
    // The first shot has no scripts; it takes the window as it stands.
    QList<Shot> list { { QStringLiteral("main"), QString(), QString() } };

    // Pages of the left pane are shown with their entry selected.
    const QList<QPair<QString, int>> pages { { QStringLiteral("musictogether"), 1 },
                                             { QStringLiteral("UserPlaylistPage"), 3 },
                                             { QStringLiteral("LocalMusic"), 4 },
                                             { QStringLiteral("RecentlyPlayed"), 5 },
                                             { QStringLiteral("Favorites"), 6 } };
    // Each page is opened with its left-pane entry selected, and its tearDown returns home.
    for (const auto &[page, index] : pages)
        list.append({ QStringLiteral("page-") + page,
                      QStringLiteral("BasicConfig.indexchange(%1); ").arg(index) + pushPage(page),
                      backHome });
    // Falls back to fixed values when no top playlist is loaded, so the detail page opens even
    // without data.
    list.append(
        { QStringLiteral("page-PlaylistDetailPage"),
          QStringLiteral("(function () { const p = recommendation.topPlaylistsQml[0] || {}; "
                         "BasicConfig.openPlaylistDetail(p.global_collection_id || '1', "
                         "p.specialname || '华语流行精选', p.imgurl || '', "
                         "p.intro || '陪你走过每一个夏天') })()"),
          home });
    list.append({ QStringLiteral("page-SearchresultPage"),
                  QStringLiteral("BasicConfig.searchKeyword = '夏'; "
                                 "BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl); "
                                 "BasicConfig.indexchange(-1)"),
                  backHome });
    // The top songs further down the home page.
    list.append({ QStringLiteral("page-HomePage-topsongs"),
                  QStringLiteral("contentY = contentHeight - height"),
                  QStringLiteral("contentY = 0"), QStringLiteral("homeFlickable") });
    // The search box's drop-down with history and hot searches, then with
    // the suggestions of a typed text.
    list.append({ QStringLiteral("popup-search"),
                  QStringLiteral("addToHistory('晚风'); addToHistory('夏天'); "
                                 "addToHistory('星光码头'); addToHistory('林栖'); openPopup()"),
                  QStringLiteral("popup.close()"), QStringLiteral("search") });
    // The 1200 ms wait gives the suggestions time to appear before the grab.
    list.append({ QStringLiteral("popup-search-suggestions"),
                  QStringLiteral("text = '星'; openPopup()"),
                  QStringLiteral("popup.close(); text = ''; clearHistory()"),
                  QStringLiteral("search"), 1200 });
    // The settings page from the top, then scrolled to the cache, with the
    // question asked before clearing it.
    list.append({ QStringLiteral("page-SettingsPage"),
                  QStringLiteral("BasicConfig.indexchange(-1); ")
                      + pushPage(QStringLiteral("SettingsPage")),
                  QString() });
    list.append({ QStringLiteral("page-SettingsPage-cache"),
                  QStringLiteral("flickable.contentY = flickable.contentHeight - flickable.height"),
                  QString(), QStringLiteral("SettingsPage") });
    list.append({ QStringLiteral("dialog-clear-cache"), QStringLiteral("clearDialog.open()"),
                  QStringLiteral("clearDialog.close(); flickable.contentY = 0; "
                                 "BasicConfig.indexchange(0); "
                                 "BasicConfig.pushPage(BasicConfig.homePageUrl)"),
                  QStringLiteral("SettingsPage") });
    // 1500 ms lets the now-playing slide finish.
    list.append({ QStringLiteral("page-PlayingPage"), QStringLiteral("root.lyricsOpened = true"),
                  QStringLiteral("root.lyricsOpened = false"), QString(), 1500 });
    list.append({ QStringLiteral("dialog-login"), QStringLiteral("loginPopup.open()"),
                  QStringLiteral("loginPopup.close()") });
    // The tearDown zeroes the cooldown as well as closing the popup.
    list.append({ QStringLiteral("dialog-login-error"),
                  QStringLiteral("loginPopup.open(); loginPopup.login(); loginPopup.cooldown = 42"),
                  QStringLiteral("loginPopup.close(); loginPopup.cooldown = 0") });
    // Adds nothing unless a demo password is set; the last account shot logs out again.
    addAccountShots(list);
    list.append({ QStringLiteral("dialog-update"),
                  QStringLiteral("updateDialog.hasUpdate = true; updateDialog.state_ = 'idle'; "
                                 "updateDialog.open()"),
                  QStringLiteral("updateDialog.close()") });
    list.append({ QStringLiteral("notice-loading"), QStringLiteral("loadingToast.showLoading('')"),
                  QStringLiteral("loadingToast.close()") });
    // A message from outside (a service's), in the language of the pictures.
    const QString failure = m_suffix.isEmpty()
        ? QStringLiteral("网络连接失败，请检查网络后重试")
        : QStringLiteral("Network connection failed, check the network and try again");
    // The text is placed inside single quotes in the script.
    list.append({ QStringLiteral("notice-error"),
                  QStringLiteral("loadingToast.showError('%1', 60000)").arg(failure),
                  QStringLiteral("loadingToast.close()") });
    list.append({ QStringLiteral("notice-success"),
                  QStringLiteral("loadingToast.showSuccess('', 60000)"),
                  QStringLiteral("loadingToast.close()") });
    // No tearDown; run gives shots named "toast..." a 400 ms settle instead of the usual one.
    list.append({ QStringLiteral("toast-song-added"),
                  QStringLiteral("BasicConfig.emitSongAdded('')"), QString() });
    return list;
}

// With the demo account's password, the account's pages are shown logged
// in; the account is logged out again afterwards.
void ScreenshotRunner::addAccountShots(QList<Shot> &list) const
{
    const QString password = qEnvironmentVariable("MIRELO_SCREENSHOT_DEMO_PASSWORD");
    // An unset or empty variable means no account shots.
    if (password.isEmpty())
        return;
    // The 2500 ms wait gives the login time to complete before the grab.
    list.append(
        { QStringLiteral("page-UserPlaylistPage-playlists"),
          QStringLiteral("userManager.login('mirelo', '%1'); BasicConfig.indexchange(3); "
                         "BasicConfig.pushPage('qrc:/Src/ComponentPage/UserPlaylistPage.qml')")
              .arg(password),
          QString(), QString(), 2500 });
    list.append({ QStringLiteral("page-UserPlaylistPage-tracks"),
                  QStringLiteral("openPlaylist(playlists[0])"), QStringLiteral("backToList()"),
                  QStringLiteral("UserPlaylistPage"), 2000 });
    // Scoped to the loginStatus item, whose menu is opened and closed.
    list.append({ QStringLiteral("menu-user"), QStringLiteral("menu.open()"),
                  QStringLiteral("menu.close(); users.logout(); BasicConfig.indexchange(0); "
                                 "BasicConfig.pushPage(BasicConfig.homePageUrl)"),
                  QStringLiteral("loginStatus"), 1500 });
}

int ScreenshotRunner::run()
{
    int failures = 0;
    const QStringList themes { QStringLiteral("dark"), QStringLiteral("light") };
    for (const QString &theme : themes) {
        runScript(QStringLiteral("AppTheme.isDark = %1")
                      .arg(theme == QLatin1String("dark") ? "true" : "false"));
        settle(settleMs);
        // shots() is rebuilt for every theme.
        for (const Shot &shot : shots()) {
            if (!shot.setUp.isEmpty())
                runScript(shot.setUp, shot.scope);
            // The song-added toast is caught while it is fully shown.
            settle(shot.name.startsWith(QLatin1String("toast")) ? 400
                       : shot.waitMs > 0                        ? shot.waitMs
                                                                : settleMs);
            // A failed grab is counted, but the tearDown still runs so later shots start from a
            // known state.
            if (!grab(shot.name, theme))
                ++failures;
            if (!shot.tearDown.isEmpty())
                runScript(shot.tearDown, shot.scope);
            // Settles after tearDown, so the next shot starts from a still window.
            settle(settleMs);
        }
    }
    return failures;
}

QObject *ScreenshotRunner::findScope(const QString &objectName) const
{
    // Breadth-first search over the visual children of the content item, returning the first
    // match. Only QQuickItems are searched, so a non-visual object with the name is not found.
    QList<QQuickItem *> pending { m_window->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == objectName)
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

QVariant ScreenshotRunner::runScript(const QString &script, const QString &scope)
{
    if (!m_window)
        return {};
    // An empty scope evaluates the script against the window itself.
    QObject *object = scope.isEmpty() ? m_window.data() : findScope(scope);
    if (!object) {
        qWarning().noquote() << "No item named" << scope << "for:" << script;
        return {};
    }
    // The expression uses the object's QML context with the object as scope, so bare names resolve
    // against its properties and then the context's ids.
    QQmlExpression expression(qmlContext(object), object, script);
    const QVariant result = expression.evaluate();
    // Errors are only logged; the result returned is whatever evaluate produced.
    if (expression.hasError())
        qWarning().noquote() << "Script failed:" << script << expression.error().toString();
    return result;
}

void ScreenshotRunner::settle(int ms)
{
    QEventLoop loop;
    // Running an event loop instead of sleeping keeps animations, timers and network replies
    // moving during the wait.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ScreenshotRunner::grab(const QString &name, const QString &theme)
{
    if (!m_window)
        return false;
    return save(m_window->grabWindow(), name, theme);
}

bool ScreenshotRunner::save(const QImage &image, const QString &name, const QString &theme)
{
    const QString file
        = m_outputDir.filePath(name + QLatin1Char('-') + theme + m_suffix + QStringLiteral(".png"));
    // A null image or a failed save is logged and not added to m_written.
    if (image.isNull() || !image.save(file)) {
        qWarning().noquote() << "Could not save" << file;
        return false;
    }
    m_written.append(file);
    return true;
}
