/*
 * Checks the plain record types SongInfo, LyricChar and LyricLine. A SongInfo's identity rests on
 * songhash alone, compared exactly. Its properties are exposed to the meta-object system in a
 * fixed order and are writable through the gadget API. Copies held in a list are independent
 * values, and a LyricChar keeps its registered type name inside a QVariant.
 */
#include "core/lyricchar.h"
#include "core/lyricline.h"
#include "core/songinfo.h"

#include <QMetaProperty>
#include <QtTest>

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void sameSong_data();
    void sameSong();
    void songFieldsByName();
    void listEntriesAreIndependent();
    void lyricCharTravelsInVariant();
};

void TestRecords::sameSong_data()
{
    QTest::addColumn<QString>("hashA");
    QTest::addColumn<QString>("titleA");
    QTest::addColumn<QString>("hashB");
    QTest::addColumn<QString>("titleB");
    QTest::addColumn<bool>("same");

    // The title plays no part: equal hashes mean the same song.
    QTest::addRow("same hash, other title") << "ABC123"
                                            << "晴天"
                                            << "ABC123"
                                            << "雨天" << true;
    // The comparison is case-sensitive, so hashes differing only in case are different songs.
    QTest::addRow("hash differs in case") << "abc123"
                                          << "晴天"
                                          << "ABC123"
                                          << "晴天" << false;
    QTest::addRow("same title, other hash") << "A1"
                                            << "晴天"
                                            << "A2"
                                            << "晴天" << false;
    // Two empty hashes still count as the same song, so an unset hash does not prevent a match.
    QTest::addRow("both empty") << ""
                                << "x"
                                << ""
                                << "y" << true;
}

void TestRecords::sameSong()
{
    QFETCH(QString, hashA);
    QFETCH(QString, titleA);
    QFETCH(QString, hashB);
    QFETCH(QString, titleB);
    QFETCH(bool, same);

    SongInfo a;
    a.songhash = hashA;
    a.title = titleA;
    SongInfo b;
    b.songhash = hashB;
    b.title = titleB;
    QCOMPARE(a.isSameSong(b), same);
    // Both directions are checked so that isSameSong stays symmetric.
    QCOMPARE(b.isSameSong(a), same);
}

void TestRecords::songFieldsByName()
{
    const QStringList names
        = { "title",      "songhash", "url",   "singername",        "union_cover",
            "album_name", "duration", "lyric", "added_by_nickname", "added_by_avatar" };
    const QMetaObject &meta = SongInfo::staticMetaObject;
    // The count must match exactly, so adding a property to SongInfo without extending names fails
    // here.
    QCOMPARE(meta.propertyCount(), names.size());

    SongInfo song;
    for (int i = 0; i < names.size(); ++i) {
        const QMetaProperty property = meta.property(i);
        QCOMPARE(QString::fromLatin1(property.name()), names.at(i));
        QVERIFY(property.isWritable());
        // Every property of a default-constructed song reads as an empty string through toString,
        // duration included.
        QVERIFY(property.readOnGadget(&song).toString().isEmpty());
        // This stores, for example, "title-value" into title; the checks after the loop confirm
        // that the first and last properties land in the right fields.
        QVERIFY(property.writeOnGadget(&song, QString(names.at(i) + QStringLiteral("-value"))));
    }
    QCOMPARE(song.title, QStringLiteral("title-value"));
    QCOMPARE(song.added_by_avatar, QStringLiteral("added_by_avatar-value"));
}

void TestRecords::listEntriesAreIndependent()
{
    SongInfo song;
    song.songhash = QStringLiteral("H");
    QList<SongInfo> list { song, song };
    list[0].url = QStringLiteral("http://x/a.mp3");
    // Changing one entry must leave its copy untouched.
    QCOMPARE(list[1].url, QString());
    // The two entries remain the same song because only url differs and the hashes are equal.
    QVERIFY(list[0].isSameSong(list[1]));
}

void TestRecords::lyricCharTravelsInVariant()
{
    LyricChar word;
    word.startOffset = 120;
    word.duration = 300;
    word.text = QStringLiteral("风");
    const QVariant wrapped = QVariant::fromValue(word);
    // The meta type must be registered under the name "LyricChar" for the value to keep its type
    // inside a QVariant.
    QCOMPARE(QByteArray(wrapped.metaType().name()), QByteArray("LyricChar"));
    QCOMPARE(wrapped.value<LyricChar>().text, word.text);
    QCOMPARE(wrapped.value<LyricChar>().startOffset, 120);

    // A default LyricLine starts at time 0 with no characters.
    const LyricLine line;
    QCOMPARE(line.startTime, 0);
    QCOMPARE(line.charCount, 0);
    QVERIFY(line.chars.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
