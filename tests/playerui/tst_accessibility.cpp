/*
 * Checks, against the running application with a song playing, that a screen reader finds a role
 * and a name for each control the pointer can press. initTestCase starts the service and
 * application once, then plays the first search result, so that the player bar and now-playing
 * page show content. unnamedControls walks the drawn item tree and picks the enabled, shown
 * pressable items. It maps each one to an accessible control at most two levels up, then collects
 * those without a name and the icon-only buttons without a tooltip. The data-driven test runs this
 * on the main window and on the now-playing page. A last test presses Tab until the player bar's
 * buttons take focus.
 */
#include "playeruitest.h"

#include "app/application.h"

#include <QAccessible>
#include <QCursor>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// What a screen reader finds in the main window and on the now-playing page:
// every control the pointer can press has a role and a name.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void tabReachesThePlayerBar();

private:
    QQuickWindow *window() const { return m_app.ui().window(); }
    // Names the pressable items that have no named control, and the icon-only
    // ones without a tooltip; counts them all.
    QStringList unnamedControls(int *checked, QStringList *withoutTip) const;

    // Shared by all test functions; started once in initTestCase.
    PlayerUi m_app;
};

namespace {

// An item counts as shown only if it and every ancestor is visible with opacity above zero.
bool shown(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0.0)
            return false;
    }
    return true;
}

// Buttons count whenever they are enabled. Bare mouse areas count only with a pointing-hand
// cursor, so plain drag or hover areas are left out.
bool pressable(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return item->isEnabled();
    return item->inherits("QQuickMouseArea") && item->isEnabled()
        && item->cursor().shape() == Qt::PointingHandCursor;
}

// The accessible control an item belongs to: itself, or the item holding
// its mouse area (two levels up at most).
QAccessibleInterface *controlOf(QQuickItem *item)
{
    // Roles that mark an interface as a control a screen reader can operate.
    static const QList<QAccessible::Role> controls {
        QAccessible::Button,   QAccessible::CheckBox,  QAccessible::RadioButton,
        QAccessible::ComboBox, QAccessible::Slider,    QAccessible::EditableText,
        QAccessible::ListItem, QAccessible::MenuItem,  QAccessible::PageTab,
        QAccessible::Link,     QAccessible::ButtonMenu
    };
    QQuickItem *at = item;
    // Level 0 is the item itself, then its parent and grandparent.
    for (int level = 0; at && level < 3; ++level, at = at->parentItem()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(at);
        if (iface && controls.contains(iface->role()))
            return iface;
    }
    return nullptr;
}

bool showsText(const QQuickItem *item)
{
    // Whitespace-only text does not count; the check recurses through visible children only.
    if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty())
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem *child) {
        return child->isVisible() && showsText(child);
    });
}

// The tooltip of a control: its own property or the attached ToolTip's text.
QString toolTipOf(QObject *control)
{
    // The control's own toolTip property wins; otherwise the attached ToolTip.text is read in the
    // control's QML context.
    const QString own = control->property("toolTip").toString();
    if (!own.isEmpty())
        return own;
    return QQmlProperty(control, QStringLiteral("ToolTip.text"), qmlContext(control))
        .read()
        .toString();
}

QString describe(const QQuickItem *item)
{
    QStringList chain;
    // Keeps at most four links, e.g. "barPlay < Row < Item < Rectangle". The class name is cut at
    // its first underscore, so a generated "Button_QMLTYPE_12" reads "Button".
    for (const QQuickItem *at = item; at && chain.size() < 4; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            chain.append(at->objectName());
        else
            chain.append(QString::fromLatin1(at->metaObject()->className()).section('_', 0, 0));
    }
    return chain.join(QLatin1String(" < "));
}

} // namespace

void TestAccessibility::initTestCase()
{
    QVERIFY(m_app.start());
    const QList<CatalogueSong> songs = m_app.search();
    QVERIFY(!songs.isEmpty());
    // A playing song makes the player bar and now-playing page show their full set of controls.
    QVERIFY(m_app.playAndWait(songs.first()));
}

QStringList TestAccessibility::unnamedControls(int *checked, QStringList *withoutTip) const
{
    *checked = 0;
    QStringList unnamed;
    // The drawn tree: pages in loaders and rows of views included.
    QList<QQuickItem *> pending { window()->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item->isVisible() || item->opacity() <= 0.0)
            continue;
        pending.append(item->childItems());
        // shown also checks ancestors above the content item, which the walk does not visit.
        if (!pressable(item) || !shown(item))
            continue;
        ++*checked;
        QAccessibleInterface *control = controlOf(item);
        if (!control || control->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(item));
        // An icon-only button says what it does when the pointer rests on it.
        auto *button = control && control->role() == QAccessible::Button
            ? qobject_cast<QQuickItem *>(control->object())
            : nullptr;
        if (button && !showsText(button) && toolTipOf(button).isEmpty())
            withoutTip->append(describe(item));
    }
    // Several items can give the same description chain; each is reported once.
    unnamed.removeDuplicates();
    withoutTip->removeDuplicates();
    return unnamed;
}

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<bool>("nowPlaying");
    QTest::addRow("main window") << false;
    QTest::addRow("now-playing page") << true;
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(bool, nowPlaying);
    // Opens or closes the now-playing page through the root's property.
    m_app.ui().eval(QStringLiteral("root.lyricsOpened = %1").arg(nowPlaying));
    if (nowPlaying)
        QTRY_COMPARE(m_app.item(QStringLiteral("playingPageLoader"))->y(), 0.0);
    m_app.ui().settle();
    int checked = 0;
    QStringList withoutTip;
    const QStringList unnamed = unnamedControls(&checked, &withoutTip);
    // Requiring at least ten checked controls stops a walk that found almost nothing from passing
    // vacuously.
    QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(withoutTip.isEmpty(), qPrintable(withoutTip.join(QLatin1Char('\n'))));
}

void TestAccessibility::tabReachesThePlayerBar()
{
    // Closes the now-playing page so the tab chain runs through the main window.
    m_app.ui().eval(QStringLiteral("root.lyricsOpened = false"));
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    window()->contentItem()->forceActiveFocus();
    QStringList reached;
    // At most 80 presses, stopping once barNext has focus. Object names are recorded in order,
    // empty ones included.
    for (int i = 0; i < 80 && !reached.contains(QStringLiteral("barNext")); ++i) {
        QTest::keyClick(window(), Qt::Key_Tab);
        if (QQuickItem *focused = window()->activeFocusItem())
            reached.append(focused->objectName());
    }
    QVERIFY2(reached.contains(QStringLiteral("barPlay")), qPrintable(reached.join(' ')));
    QVERIFY2(reached.contains(QStringLiteral("barNext")), qPrintable(reached.join(' ')));
    // In the order they stand.
    QVERIFY(reached.indexOf(QStringLiteral("barPlay"))
            < reached.indexOf(QStringLiteral("barNext")));
}

// Supplies main, which creates the application object and runs the test functions in declaration
// order.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
