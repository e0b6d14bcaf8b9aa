/*
 * Holds the desktop lyrics window's placement for its horizontal and vertical forms, the mini
 * player's position, and the lock, orientation, scale, font size and dark flags, all as QML
 * properties. Every inline setter goes through assign, so a write that matches the stored value is
 * dropped and configChanged fires only for real changes. All fifteen properties share that one
 * signal. loadConfig, saveConfig and resetToDefaults are callable from QML. The loaded geometry is
 * checked by checkLoadedValues and fitOnScreen against the screen size and list held in
 * m_screenWidth, m_screenHeight and m_screens.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Position, size, lock, orientation, scale and font size of the desktop lyrics
// window, plus the application's dark theme flag, kept in "lyrics_config.json".
class LyricsConfigManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(int horizontalX READ horizontalX WRITE setHorizontalX NOTIFY configChanged)
    Q_PROPERTY(int horizontalY READ horizontalY WRITE setHorizontalY NOTIFY configChanged)
    Q_PROPERTY(
        int horizontalWidth READ horizontalWidth WRITE setHorizontalWidth NOTIFY configChanged)
    Q_PROPERTY(
        int horizontalHeight READ horizontalHeight WRITE setHorizontalHeight NOTIFY configChanged)
    Q_PROPERTY(int verticalX READ verticalX WRITE setVerticalX NOTIFY configChanged)
    Q_PROPERTY(int verticalY READ verticalY WRITE setVerticalY NOTIFY configChanged)
    Q_PROPERTY(int verticalWidth READ verticalWidth WRITE setVerticalWidth NOTIFY configChanged)
    Q_PROPERTY(int verticalHeight READ verticalHeight WRITE setVerticalHeight NOTIFY configChanged)
    Q_PROPERTY(int miniPlayerX READ miniPlayerX WRITE setMiniPlayerX NOTIFY configChanged)
    Q_PROPERTY(int miniPlayerY READ miniPlayerY WRITE setMiniPlayerY NOTIFY configChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY configChanged)
    Q_PROPERTY(bool isVertical READ isVertical WRITE setIsVertical NOTIFY configChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY configChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY configChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY configChanged)

public:
    // Scale limits of the window's zoom buttons; a loaded scale is kept inside.
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 1.5;
    // A loaded window keeps at least this much of its width and height on a screen.
    static constexpr int visibleMargin = 50;
    // The mini player has a fixed 320 by 72 size: it has X and Y properties but no width or height
    // ones.
    static constexpr QSize miniPlayerSize { 320, 72 };

    // Measures the primary screen's available area for the default placement;
    // loaded positions are checked against every screen.
    explicit LyricsConfigManager(QObject *parent = nullptr);
    // Uses the given available area, at the origin, as the only screen.
    explicit LyricsConfigManager(QSize availableArea, QObject *parent = nullptr);
    ~LyricsConfigManager() override;

    static QString configFilePath();

    int horizontalX() const { return m_horizontalX; }
    int horizontalY() const { return m_horizontalY; }
    int horizontalWidth() const { return m_horizontalWidth; }
    int horizontalHeight() const { return m_horizontalHeight; }
    int verticalX() const { return m_verticalX; }
    int verticalY() const { return m_verticalY; }
    int verticalWidth() const { return m_verticalWidth; }
    int verticalHeight() const { return m_verticalHeight; }
    int miniPlayerX() const { return m_miniPlayerX; }
    int miniPlayerY() const { return m_miniPlayerY; }
    bool locked() const { return m_locked; }
    bool isVertical() const { return m_isVertical; }
    double scale() const { return m_scale; }
    int fontSize() const { return m_fontSize; }
    bool isDark() const { return m_isDark; }

    void setHorizontalX(int value) { assign(m_horizontalX, value); }
    void setHorizontalY(int value) { assign(m_horizontalY, value); }
    void setHorizontalWidth(int value) { assign(m_horizontalWidth, value); }
    void setHorizontalHeight(int value) { assign(m_horizontalHeight, value); }
    void setVerticalX(int value) { assign(m_verticalX, value); }
    void setVerticalY(int value) { assign(m_verticalY, value); }
    void setVerticalWidth(int value) { assign(m_verticalWidth, value); }
    void setVerticalHeight(int value) { assign(m_verticalHeight, value); }
    void setMiniPlayerX(int value) { assign(m_miniPlayerX, value); }
    void setMiniPlayerY(int value) { assign(m_miniPlayerY, value); }
    void setLocked(bool value) { assign(m_locked, value); }
    void setIsVertical(bool value) { assign(m_isVertical, value); }
    void setScale(double value);
    void setFontSize(int value) { assign(m_fontSize, value); }
    void setIsDark(bool value) { assign(m_isDark, value); }

    // Invokable so QML can save, reload or reset without a C++ caller.
    Q_INVOKABLE void saveConfig();
    Q_INVOKABLE void loadConfig();
    Q_INVOKABLE void resetToDefaults();

signals:
    // The NOTIFY signal of every property, so any single change makes QML re-read all bindings on
    // this object.
    void configChanged();

private:
    // Comparing before storing keeps a QML binding that writes back the value it just read from
    // emitting again. For example, setLocked(true) while m_locked is already true changes nothing
    // and emits nothing.
    template<typename T> void assign(T &member, T value)
    {
        if (member == value)
            return;
        member = value;
        emit configChanged();
    }
    // The screens list is what loaded positions are checked against, kept in m_screens.
    LyricsConfigManager(QSize availableArea, QList<QRect> screens, QObject *parent);
    void applyDefaultGeometry();
    // Replaces loaded values the window cannot use, with a warning each.
    void checkLoadedValues();
    // Takes one form's position and size by reference, so they can be replaced in place, with
    // defaultSize as that form's size.
    void fitOnScreen(const char *form, int &x, int &y, int &width, int &height,
                     QSize defaultSize) const;

    // Assumed screen area until a constructor stores a measured or given one.
    int m_screenWidth = 1920;
    int m_screenHeight = 1080;
    QList<QRect> m_screens;

    // Positions start at 0 until a default placement or a loaded file sets them; the sizes below
    // are the default sizes of each form.
    int m_horizontalX = 0;
    int m_horizontalY = 0;
    int m_horizontalWidth = 600;
    int m_horizontalHeight = 150;
    int m_verticalX = 0;
    int m_verticalY = 0;
    int m_verticalWidth = 180;
    int m_verticalHeight = 300;
    int m_miniPlayerX = 0;
    int m_miniPlayerY = 0;
    bool m_locked = false;
    bool m_isVertical = false;
    double m_scale = 1.0;
    int m_fontSize = 22;
    bool m_isDark = false;
};
