/*
 * Starts the program with a saved dark theme, then checks the AppTheme singleton, the shared
 * notice popup and the song-added toast, mostly by calling their QML functions through eval and
 * reading properties back. The notice popup is one object reused by every call, so each notice
 * test closes it before returning. The toast tests measure fade timings with wall-clock timers.
 * Slots run in order on one program instance, so the toggle test must leave the theme dark, as it
 * found it.
 */
#include "uiharness.h"

#include "together/websocketclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QtTest>

// The theme singleton, the notice window and the song-added toast of the
// running main window.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeStartsFromSavedSettings();
    void togglingTwiceRestoresEveryToken();
    void emptyMessagesShowDefaults_data();
    void emptyMessagesShowDefaults();
    void noticeWithoutTimeUsesDefault();
    void loadingNoticeIgnoresPressOutside();
    void errorNoticeCloses_data();
    void errorNoticeCloses();
    void noticeErrorSignalShowsErrorNotice();
    void togetherNotices_data();
    void togetherNotices();
    void secondSongReplacesToastAndRestarts();
    void emitSongAddedWithoutTextShowsDefault();
    void noQmlWarnings();

private:
    // loadingToast is the single notice popup behind showLoading, showError, showSuccess and the
    // room signals; songAddedToast is a separate banner. Both are looked up by name on every call.
    QObject *notice() const { return m_ui.find(QStringLiteral("loadingToast")); }
    QObject *toast() const { return m_ui.find(QStringLiteral("songAddedToast")); }
    QString noticeText() const
    {
        return m_ui.find(QStringLiteral("noticeMessage"))->property("text").toString();
    }
    void closeNotice();
    QJsonObject savedSettings() const;

    UiHarness m_ui { UiHarness::Program };
};

void TestTheme::initTestCase()
{
    m_ui.prepare(QStringLiteral("http://127.0.0.1:9/api"));
    // Written before start so that the theme's starting value comes from this file.
    QFile settings(m_ui.cacheDir() + QStringLiteral("/lyrics_config.json"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"isDark": true})");
    settings.close();
    QVERIFY(m_ui.start());
    // Both popups must exist once the window is up; every later slot relies on these lookups.
    QVERIFY(notice());
    QVERIFY(toast());
}

QJsonObject TestTheme::savedSettings() const
{
    QFile file(m_ui.cacheDir() + QStringLiteral("/lyrics_config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Calls the popup's QML close and waits for visible to drop, which can lag behind opened while the
// popup closes; the next slot then starts with no notice on screen.
void TestTheme::closeNotice()
{
    QMetaObject::invokeMethod(notice(), "close");
    QTRY_VERIFY(!notice()->property("visible").toBool());
}

void TestTheme::themeStartsFromSavedSettings()
{
    QCOMPARE(m_ui.eval(QStringLiteral("AppTheme.isDark")).toBool(), true);
    // The background token must already hold its dark value at start, not only the isDark flag.
    QCOMPARE(m_ui.eval(QStringLiteral("AppTheme.bgContent")).value<QColor>(), QColor("#13131a"));
}

void TestTheme::togglingTwiceRestoresEveryToken()
{
    QObject *theme = m_ui.object(QStringLiteral("AppTheme"));
    QVERIFY(theme);
    const QMetaObject *meta = theme->metaObject();
    QVariantMap first;
    // Snapshots every property the theme's own class declares; starting at propertyOffset skips
    // those inherited from QObject. More than 60 are required, so the snapshot covers the full
    // token set.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        first.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(theme));
    QVERIFY(first.size() > 60);
    // Each toggle must emit themeChanged exactly once, so the count is 1 after the first toggle
    // and 2 after the second.
    QSignalSpy changed(theme, SIGNAL(themeChanged()));

    m_ui.eval(QStringLiteral("AppTheme.toggleTheme()"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(theme->property("isDark").toBool(), false);
    // Read without retry: the toggle must have written isDark to the file by the time eval
    // returns.
    QCOMPARE(savedSettings().value(QStringLiteral("isDark")).toBool(), false);
    QCOMPARE(theme->property("bgContent").value<QColor>(), QColor("#FFFFFF"));
    QCOMPARE(theme->property("dialogOverlay").value<QColor>(), QColor("#40000000"));
    // More than 40 of the snapshotted properties must differ between the themes; the count is
    // printed on failure.
    int differing = 0;
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        differing += theme->property(qPrintable(it.key())) != it.value() ? 1 : 0;
    QVERIFY2(differing > 40, qPrintable(QString::number(differing)));

    // Toggling back must restore every snapshotted property to its first value (the failing name
    // is printed) and write dark to the file again.
    m_ui.eval(QStringLiteral("AppTheme.toggleTheme()"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(savedSettings().value(QStringLiteral("isDark")).toBool(), true);
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(theme->property(qPrintable(it.key())) == it.value(), qPrintable(it.key()));

    // The panels follow the theme.
    QTRY_COMPARE(m_ui.find(QStringLiteral("rightrect"))->property("color").value<QColor>(),
                 QColor("#13131a"));
}

void TestTheme::emptyMessagesShowDefaults_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addRow("loading") << "showLoading"
                             << "loading"
                             << "加载中...";
    QTest::addRow("error") << "showError"
                           << "error"
                           << "加载失败";
    QTest::addRow("success") << "showSuccess"
                             << "success"
                             << "操作成功";
}

void TestTheme::emptyMessagesShowDefaults()
{
    QFETCH(QString, call);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    // An empty string must give the mode's default text; only error mode shows the confirm button.
    m_ui.eval(QStringLiteral("loadingToast.%1('')").arg(call));
    QVERIFY(notice()->property("visible").toBool());
    QCOMPARE(notice()->property("mode").toString(), mode);
    QCOMPARE(noticeText(), text);
    auto *confirm = qobject_cast<QQuickItem *>(m_ui.find(QStringLiteral("noticeConfirmButton")));
    auto *message = qobject_cast<QQuickItem *>(m_ui.find(QStringLiteral("noticeMessage")));
    QVERIFY(confirm && message);
    QCOMPARE(confirm->property("visible").toBool(), mode == QLatin1String("error"));
    // The notice holds what it shows, however long the message: the message
    // and the button end above its lower border.
    auto *frame = notice()->property("contentItem").value<QQuickItem *>();
    QVERIFY(frame);
    // True when the bottom edge of every visible part, mapped into the popup's content item, lies
    // more than 8 pixels above the popup's height. The confirm button is hidden in loading and
    // success modes and is skipped there.
    const auto fits = [&] {
        for (QQuickItem *part : { message, confirm }) {
            const qreal bottom = part->mapToItem(frame, QPointF(0, part->height())).y();
            if (part->isVisible() && bottom > notice()->property("height").toReal() - 8)
                return false;
        }
        return true;
    };
    QVERIFY(fits());

    m_ui.eval(QStringLiteral("loadingToast.%1('网络不可用')").arg(call));
    QCOMPARE(noticeText(), QStringLiteral("网络不可用"));
    // A 60-character message of one repeated character checks that the popup grows to hold long
    // text; the check retries while the layout settles.
    m_ui.eval(QStringLiteral("loadingToast.%1('%2')").arg(call, QString(60, QChar(0x7F51))));
    QTRY_VERIFY(fits());
    closeNotice();
}

void TestTheme::noticeWithoutTimeUsesDefault()
{
    // An explicit time sets autoCloseMs; the next call without one must reset it to 3000 rather
    // than keep 1000.
    m_ui.eval(QStringLiteral("loadingToast.showSuccess('x', 1000)"));
    QCOMPARE(notice()->property("autoCloseMs").toInt(), 1000);
    QElapsedTimer clock;
    clock.start();
    m_ui.eval(QStringLiteral("loadingToast.showError('y')"));
    QCOMPARE(notice()->property("autoCloseMs").toInt(), 3000);
    QCOMPARE(noticeText(), QStringLiteral("y"));
    QTRY_VERIFY(notice()->property("opened").toBool());
    // The error notice must close by itself within 5 s, and not before 2900 ms after the call:
    // 3000 ms less 100 ms of timer slack.
    QTRY_VERIFY_WITH_TIMEOUT(!notice()->property("opened").toBool(), 5000);
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(!notice()->property("visible").toBool());
}

void TestTheme::loadingNoticeIgnoresPressOutside()
{
    // A loading notice must ignore a press at (30, 30), away from the popup, and stay open.
    m_ui.eval(QStringLiteral("loadingToast.showLoading('请稍候')"));
    QTRY_VERIFY(notice()->property("opened").toBool());
    m_ui.clickAt(QPointF(30, 30));
    QVERIFY(notice()->property("opened").toBool());
    closeNotice();
}

void TestTheme::errorNoticeCloses_data()
{
    QTest::addColumn<bool>("useButton");
    QTest::addRow("press outside") << false;
    QTest::addRow("确定") << true;
}

void TestTheme::errorNoticeCloses()
{
    QFETCH(bool, useButton);
    // The 60 s auto-close keeps the timer out of the way. Both an outside press and the confirm
    // button must clear opened at once, and visible follows once the popup has closed.
    m_ui.eval(QStringLiteral("loadingToast.showError('出错了', 60000)"));
    QTRY_VERIFY(notice()->property("opened").toBool());
    if (useButton)
        m_ui.click(m_ui.findItem(QStringLiteral("noticeConfirmButton")));
    else
        m_ui.clickAt(QPointF(30, 30));
    QVERIFY(!notice()->property("opened").toBool());
    QTRY_VERIFY(!notice()->property("visible").toBool());
}

void TestTheme::noticeErrorSignalShowsErrorNotice()
{
    // notice_error on BasicConfig must reach the same popup, in error mode and showing the given
    // text.
    m_ui.eval(QStringLiteral("BasicConfig.notice_error('歌曲加载失败')"));
    QVERIFY(notice()->property("visible").toBool());
    QCOMPARE(notice()->property("mode").toString(), QStringLiteral("error"));
    QCOMPARE(noticeText(), QStringLiteral("歌曲加载失败"));
    closeNotice();
}

void TestTheme::togetherNotices_data()
{
    // The room client's signal (state for connectionStateChanged, text and
    // mode for serverNotice) and the notice it gives.
    QTest::addColumn<QString>("signalName");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("noticeMode");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    // An autoCloseMs of -1 means the row does not check it. The state column is used only by
    // connectionStateChanged rows, and message and noticeMode only by serverNotice rows; 0 and
    // empty strings fill the rest.
    QTest::addColumn<int>("autoCloseMs");
    const QString state = QStringLiteral("connectionStateChanged");
    const QString notice = QStringLiteral("serverNotice");
    QTest::addRow("connected") << state << int(WebSocketClient::Connected) << QString() << QString()
                               << "success"
                               << "连接成功啦!" << 1000;
    QTest::addRow("connecting") << state << int(WebSocketClient::Connecting) << QString()
                                << QString() << "loading"
                                << "正在连接websocket服务器...." << -1;
    QTest::addRow("connect failed")
        << QStringLiteral("connectFail") << 0 << QString() << QString() << "error"
        << "websocket 连接失败" << -1;
    // serverNotice passes its mode through: loading, error and success each give the same notice
    // mode, with the server's message as the text.
    QTest::addRow("server loading") << notice << 0 << "正在添加到一起听..."
                                    << "loading"
                                    << "loading"
                                    << "正在添加到一起听..." << -1;
    QTest::addRow("server error") << notice << 0 << "添加歌曲超时，请重试"
                                  << "error"
                                  << "error"
                                  << "添加歌曲超时，请重试" << -1;
    QTest::addRow("server other") << notice << 0 << "已添加到一起听"
                                  << "success"
                                  << "success"
                                  << "已添加到一起听" << 1500;
}

void TestTheme::togetherNotices()
{
    QFETCH(QString, signalName);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, noticeMode);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(int, autoCloseMs);

    // The signals are emitted directly on the client object exposed to QML as websocket, so the
    // notice reacts without any server.
    auto *client = qobject_cast<WebSocketClient *>(m_ui.object(QStringLiteral("websocket")));
    QVERIFY(client);
    if (signalName == QLatin1String("connectionStateChanged"))
        emit client->connectionStateChanged(static_cast<WebSocketClient::ConnectionState>(state));
    else if (signalName == QLatin1String("connectFail"))
        emit client->connectFail();
    else
        emit client->serverNotice(message, noticeMode);

    QVERIFY(notice()->property("visible").toBool());
    QCOMPARE(notice()->property("mode").toString(), mode);
    QCOMPARE(noticeText(), text);
    if (autoCloseMs > 0)
        QCOMPARE(notice()->property("autoCloseMs").toInt(), autoCloseMs);
    closeNotice();
}

void TestTheme::secondSongReplacesToastAndRestarts()
{
    // Waits for full opacity and then for the fade-out to begin, so the second song arrives while
    // the first is fading.
    m_ui.eval(QStringLiteral("BasicConfig.emitSongAdded('正在播放: 晴天')"));
    QVERIFY(toast()->property("visible").toBool());
    QTRY_COMPARE(toast()->property("opacity").toReal(), 1.0);
    // Shown in full; the second song arrives while the first fades out.
    QTRY_VERIFY(toast()->property("opacity").toReal() < 1.0);

    // Timed from the second emission: with 200 + 1000 + 300 = 1500 ms of animation, the toast
    // cannot disappear before about 1400 ms unless it kept the first song's schedule.
    QElapsedTimer clock;
    clock.start();
    m_ui.eval(QStringLiteral("BasicConfig.emitSongAdded('正在播放: 七里香')"));
    // The second message must replace the text at once and drop the opacity to 0, so the fade-in
    // restarts instead of the fade-out continuing.
    QCOMPARE(toast()->property("_message").toString(), QStringLiteral("正在播放: 七里香"));
    QCOMPARE(m_ui.find(QStringLiteral("songAddedText"))->property("text").toString(),
             QStringLiteral("正在播放: 七里香"));
    QCOMPARE(toast()->property("opacity").toReal(), 0.0);
    QTRY_COMPARE(toast()->property("opacity").toReal(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!toast()->property("visible").toBool(), 3000);
    // 200 ms fade-in, 1000 ms shown, 300 ms fade-out, all from the second song.
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
}

void TestTheme::emitSongAddedWithoutTextShowsDefault()
{
    m_ui.eval(QStringLiteral("BasicConfig.emitSongAdded()"));
    // Called with no argument, emitSongAdded must fall back to a default message; the toast still
    // has to hide within 3 s.
    QCOMPARE(toast()->property("_message").toString(), QStringLiteral("已添加至播放列表"));
    QTRY_VERIFY_WITH_TIMEOUT(!toast()->property("visible").toBool(), 3000);
}

void TestTheme::noQmlWarnings()
{
    // The warnings are joined into the failure message so that each one is shown.
    const QStringList warnings = m_ui.qmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
