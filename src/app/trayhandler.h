#pragma once

#include <memory>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

class QMenu;
class SleepTimer;

// Closing the main window hides it, or quits when the listener chose so; the
// tray menu always can end the program.
class TrayHandler : public QObject
{
    Q_OBJECT

public:
    TrayHandler(QWindow *window, QObject *application, const QIcon &icon,
                QObject *parent = nullptr);
    ~TrayHandler() override;

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    bool isQuitting() const { return m_quitting; }
    bool closeToTray() const { return m_closeToTray; }
    // False: closing the main window quits like the tray's quit entry.
    void setCloseToTray(bool hide) { m_closeToTray = hide; }
    // Adds the "定时关闭" submenu driving timer, which shows the time left.
    void addSleepTimer(SleepTimer *timer);

signals:
    void miniPlayerRequested();

public slots:
    void onShowRequested();
    void onQuitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void removeFilters();

    QPointer<QWindow> m_window;
    QPointer<QObject> m_application;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::unique_ptr<QMenu> m_menu;
    bool m_quitting = false;
    bool m_closeToTray = true;
};
