/*
 * Puts a tray icon and its context menu beside the main window. The menu holds show, mini-player
 * and quit entries, plus the sleep-timer submenu from addSleepTimer. Event filters on the window
 * and the application object turn a window close into hiding or quitting, and an application
 * activation into showing a hidden window. onQuitRequested sets m_quitting first so closes pass
 * the filter. It then removes connections and filters, hides every top-level window and exits the
 * event loop.
 */
#include "trayhandler.h"

#include "player/sleeptimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>

TrayHandler::TrayHandler(QWindow *window, QObject *application, const QIcon &icon, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_application(application)
    , m_trayIcon(new QSystemTrayIcon(icon, this))
    , m_menu(std::make_unique<QMenu>())
{
    QAction *show = m_menu->addAction(tr("显示主界面"));
    QAction *mini = m_menu->addAction(tr("迷你播放器"));
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(tr("退出Mirelo音乐"));
    show->setObjectName(QStringLiteral("trayShowAction"));
    quit->setObjectName(QStringLiteral("trayQuitAction"));
    mini->setObjectName(QStringLiteral("trayMiniPlayerAction"));
    // The icon does not take ownership of the menu; m_menu owns it, which is why the destructor
    // and quit detach it.
    m_trayIcon->setContextMenu(m_menu.get());
    m_trayIcon->setToolTip(tr("Mirelo音乐"));

    connect(show, &QAction::triggered, this, &TrayHandler::onShowRequested);
    connect(quit, &QAction::triggered, this, &TrayHandler::onQuitRequested);
    connect(mini, &QAction::triggered, this, &TrayHandler::miniPlayerRequested);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &TrayHandler::onActivated);

    // A null window or application gets no filter.
    if (m_window)
        m_window->installEventFilter(this);
    if (m_application)
        m_application->installEventFilter(this);
    m_trayIcon->show();
}

TrayHandler::~TrayHandler()
{
    removeFilters();
    if (m_trayIcon)
        m_trayIcon->setContextMenu(nullptr);
}

void TrayHandler::removeFilters()
{
    if (m_application)
        m_application->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void TrayHandler::onShowRequested()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void TrayHandler::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        onShowRequested();
}

bool TrayHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window && !m_quitting) {
        // Unless quitting, the close is refused. The window is only hidden, or the quit is queued
        // so it runs after this event is handled; returning true stops the event here.
        event->ignore();
        if (m_closeToTray)
            m_window->hide();
        else
            QMetaObject::invokeMethod(this, &TrayHandler::onQuitRequested, Qt::QueuedConnection);
        return true;
    }
    if (event->type() == QEvent::ApplicationActivate && watched == m_application && m_window
        && !m_window->isVisible()) {
        // Activating the application brings back a main window that was hidden to the tray.
        onShowRequested();
    }
    return QObject::eventFilter(watched, event);
}

void TrayHandler::addSleepTimer(SleepTimer *timer)
{
    const QString title = tr("定时关闭");
    QMenu *menu = new QMenu(title, m_menu.get());
    menu->setObjectName(QStringLiteral("traySleepTimerMenu"));
    for (int minutes : SleepTimer::choices()) {
        QAction *action = menu->addAction(tr("%n 分钟后", nullptr, minutes));
        action->setObjectName(QStringLiteral("traySleepTimer%1").arg(minutes));
        // minutes is captured by value, so each action starts the timer with its own choice.
        connect(action, &QAction::triggered, timer, [timer, minutes] { timer->start(minutes); });
    }
    QAction *songEnd = menu->addAction(tr("播放完当前歌曲"));
    songEnd->setObjectName(QStringLiteral("traySleepTimerSongEnd"));
    connect(songEnd, &QAction::triggered, timer, &SleepTimer::stopAtSongEnd);
    menu->addSeparator();
    QAction *cancel = menu->addAction(tr("取消定时"));
    cancel->setObjectName(QStringLiteral("traySleepTimerCancel"));
    connect(cancel, &QAction::triggered, timer, &SleepTimer::cancel);

    const QList<QAction *> actions = m_menu->actions();
    // The menu's entries are show, mini player, separator and quit. Inserting before index 2
    // places the submenu after the first two; with fewer entries, it goes at the end.
    m_menu->insertMenu(actions.size() > 2 ? actions.at(2) : nullptr, menu);
    auto update = [menu, cancel, timer, title] {
        // Cancel is enabled only while the timer runs. The title shows the song-end mode, the
        // remaining time, or the bare title.
        cancel->setEnabled(timer->isActive());
        if (timer->atSongEnd())
            menu->setTitle(tr("%1（播放完当前歌曲）").arg(title));
        else if (timer->isActive())
            menu->setTitle(tr("%1（剩余 %2）").arg(title, timer->remainingText()));
        else
            menu->setTitle(title);
    };
    // With the menu as context, these updates stop when the menu is destroyed.
    connect(timer, &SleepTimer::stateChanged, menu, update);
    connect(timer, &SleepTimer::remainingChanged, menu, update);
    // This runs once so the menu shows the timer's current state before any signal.
    update();
}

void TrayHandler::onQuitRequested()
{
    m_quitting = true;
    // disconnect() with no arguments drops every connection from this object's signals,
    // miniPlayerRequested included.
    disconnect();
    m_trayIcon->disconnect(this);
    removeFilters();
    m_trayIcon->hide();
    m_trayIcon->setContextMenu(nullptr);
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows)
        w->hide();
    // Cleared so later show requests and filter checks find no window.
    m_window = nullptr;
    QCoreApplication::exit(0);
}
