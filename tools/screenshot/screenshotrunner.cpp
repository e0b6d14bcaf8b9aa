#include "screenshotrunner.h"

#include <QDebug>
#include <QEventLoop>
#include <QImage>
#include <QQmlContext>
#include <QQmlExpression>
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

ScreenshotRunner::ScreenshotRunner(QQuickWindow *window, const QDir &outputDir)
    : m_window(window)
    , m_outputDir(outputDir)
{
}

QList<ScreenshotRunner::Shot> ScreenshotRunner::shots() const
{
    const QString home = pushPage(QStringLiteral("HomePage"));
    const QString backHome = QStringLiteral("BasicConfig.indexchange(0); ") + home;
    QList<Shot> list { { QStringLiteral("main"), QString(), QString() } };

    // Pages of the left pane are shown with their entry selected.
    const QList<QPair<QString, int>> pages { { QStringLiteral("musictogether"), 1 },
                                             { QStringLiteral("UserPlaylistPage"), 3 },
                                             { QStringLiteral("LocalMusic"), 4 },
                                             { QStringLiteral("RecentlyPlayed"), 5 } };
    for (const auto &[page, index] : pages)
        list.append({ QStringLiteral("page-") + page,
                      QStringLiteral("BasicConfig.indexchange(%1); ").arg(index) + pushPage(page),
                      backHome });
    list.append(
        { QStringLiteral("page-PlaylistDetailPage"),
          QStringLiteral("BasicConfig.openPlaylistDetail(recommendation.topPlaylistsQml.length"
                         " ? recommendation.topPlaylistsQml[0].global_collection_id : '1',"
                         " '华语流行精选', '', '陪你走过每一个夏天')"),
          home });
    list.append({ QStringLiteral("page-SearchresultPage"),
                  QStringLiteral("BasicConfig.searchKeyword = '夏'; "
                                 "BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl); "
                                 "BasicConfig.indexchange(-1)"),
                  backHome });
    list.append({ QStringLiteral("page-PlayingPage"), QStringLiteral("root.lyricsOpened = true"),
                  QStringLiteral("root.lyricsOpened = false") });
    list.append({ QStringLiteral("dialog-login"), QStringLiteral("loginPopup.open()"),
                  QStringLiteral("loginPopup.close()") });
    list.append({ QStringLiteral("dialog-update"),
                  QStringLiteral("updateDialog.hasUpdate = true; updateDialog.state_ = 'idle'; "
                                 "updateDialog.open()"),
                  QStringLiteral("updateDialog.close()") });
    list.append({ QStringLiteral("notice-loading"), QStringLiteral("loadingToast.showLoading('')"),
                  QStringLiteral("loadingToast.close()") });
    list.append({ QStringLiteral("notice-error"),
                  QStringLiteral("loadingToast.showError('网络连接失败，请检查网络后重试', 60000)"),
                  QStringLiteral("loadingToast.close()") });
    list.append({ QStringLiteral("notice-success"),
                  QStringLiteral("loadingToast.showSuccess('', 60000)"),
                  QStringLiteral("loadingToast.close()") });
    list.append({ QStringLiteral("toast-song-added"),
                  QStringLiteral("BasicConfig.emitSongAdded('')"), QString() });
    return list;
}

int ScreenshotRunner::run()
{
    int failures = 0;
    const QStringList themes { QStringLiteral("dark"), QStringLiteral("light") };
    for (const QString &theme : themes) {
        runScript(QStringLiteral("AppTheme.isDark = %1")
                      .arg(theme == QLatin1String("dark") ? "true" : "false"));
        settle(settleMs);
        for (const Shot &shot : shots()) {
            if (!shot.setUp.isEmpty())
                runScript(shot.setUp);
            // The song-added toast is caught while it is fully shown.
            settle(shot.name.startsWith(QLatin1String("toast")) ? 400 : settleMs);
            if (!grab(shot.name, theme))
                ++failures;
            if (!shot.tearDown.isEmpty())
                runScript(shot.tearDown);
            settle(settleMs);
        }
    }
    return failures;
}

QVariant ScreenshotRunner::runScript(const QString &script)
{
    if (!m_window)
        return {};
    QQmlExpression expression(qmlContext(m_window), m_window, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "Script failed:" << script << expression.error().toString();
    return result;
}

void ScreenshotRunner::settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ScreenshotRunner::grab(const QString &name, const QString &theme)
{
    if (!m_window)
        return false;
    const QImage image = m_window->grabWindow();
    const QString file
        = m_outputDir.filePath(name + QLatin1Char('-') + theme + QStringLiteral(".png"));
    if (image.isNull() || !image.save(file)) {
        qWarning().noquote() << "Could not save" << file;
        return false;
    }
    m_written.append(file);
    return true;
}
