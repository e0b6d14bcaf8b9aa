/*
 * Loads the theme singleton through a small inline QML document, then checks each listed
 * foreground token against each background token in both themes using the WCAG contrast ratio.
 * initTestCase must run first, because it builds the holder object whose theme property becomes
 * m_theme. token() and every data row depend on that pointer. Each row sets isDark on the one
 * shared theme object before reading its two colours.
 */
#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// Every text and icon colour of the theme is legible on the backgrounds it is
// drawn on, in both themes: 4.5:1 for text, 3:1 for icons (WCAG AA).
class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pairsAreLegible_data();
    void pairsAreLegible();

private:
    // Reads a theme property by name. A missing property gives an invalid QColor, and
    // pairsAreLegible rejects that before measuring anything.
    QColor token(const QString &name) const;

    QQmlEngine m_engine;
    // Owns the root object created from the inline document; m_theme is read from its theme
    // property.
    std::unique_ptr<QObject> m_holder;
    QObject *m_theme = nullptr;
};

namespace {

// Linearises one sRGB channel in the range 0..1. Values up to 0.03928 are divided by 12.92, and
// larger values go through the 2.4 power curve, so 0.5 gives about 0.214.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Putting the larger luminance on top keeps the ratio between 1 and 21, whatever the argument
// order. For example, white on black gives (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every background here is paired with all 7 text tokens and all 3 icon tokens, in each theme.
const QStringList pageBackgrounds { "bgContent",   "bgSidebar",     "bgCard",
                                    "bgCardHover", "bgBottomBar",   "bgInput",
                                    "bgOverlay",   "bgSearchPopup", "bgNavHover" };

} // namespace

void TestContrast::initTestCase()
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&m_engine);
    // The inline document exposes the AppTheme singleton as a property so that C++ can reach it
    // through property(). The qrc URL only names the document.
    component.setData("import QtQuick\nimport MireloUi\n"
                      "QtObject { readonly property QtObject theme: AppTheme }",
                      QUrl(QStringLiteral("qrc:/contrast.qml")));
    m_holder.reset(component.create());
    // Creation errors go into the failure message, so a broken import is reported instead of a
    // bare null.
    QVERIFY2(m_holder, qPrintable(component.errorString()));
    m_theme = m_holder->property("theme").value<QObject *>();
    QVERIFY(m_theme);
}

QColor TestContrast::token(const QString &name) const
{
    // Theme property names are plain ASCII, so Latin-1 conversion keeps them intact.
    const QVariant value = m_theme->property(name.toLatin1().constData());
    return value.value<QColor>();
}

void TestContrast::pairsAreLegible_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("backdrop");
    QTest::addColumn<double>("minimum");
    const QStringList texts { "textPrimary",     "textSecondary", "textMuted", "textDim",
                              "textPlaceholder", "accentPlaying", "accentText" };
    const QStringList icons { "iconDefault", "iconNav", "iconSearch" };
    // Each theme gets 9 backgrounds times 10 tokens, plus 2 accent rows: 92 rows per theme, 184 in
    // all.
    for (bool dark : { true, false }) {
        const char *theme = dark ? "dark" : "light";
        for (const QString &bg : pageBackgrounds) {
            for (const QString &text : texts)
                QTest::addRow("%s %s on %s", theme, qPrintable(text), qPrintable(bg))
                    << dark << text << bg << 4.5;
            for (const QString &icon : icons)
                QTest::addRow("%s %s on %s", theme, qPrintable(icon), qPrintable(bg))
                    << dark << icon << bg << 3.0;
        }
        // The selected entries and the buttons on the accent.
        for (const char *fill : { "accentFill", "accentFillHover" })
            QTest::addRow("%s textOnAccent on %s", theme, fill)
                << dark << QStringLiteral("textOnAccent") << QString::fromLatin1(fill) << 4.5;
    }
}

void TestContrast::pairsAreLegible()
{
    QFETCH(bool, dark);
    QFETCH(QString, foreground);
    QFETCH(QString, backdrop);
    QFETCH(double, minimum);
    // Rows share one theme object, so each row sets isDark itself rather than relying on the
    // previous row.
    m_theme->setProperty("isDark", dark);
    const QColor fg = token(foreground);
    const QColor bg = token(backdrop);
    QVERIFY(fg.isValid() && bg.isValid());
    const double ratio = contrast(fg, bg);
    QVERIFY2(ratio >= minimum,
             qPrintable(
                 QStringLiteral("%1 on %2: %3:1").arg(fg.name(), bg.name()).arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
