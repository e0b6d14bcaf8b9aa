/*
 * Checks the English translation file against the texts lupdate extracts from the sources.
 * readCatalogue turns a .ts document into a map keyed by context, source and comment, and problems
 * compares an extracted map with a translated one, returning one line per problem.
 * checkFindsFaults feeds small hand-written documents through the same two functions to pin down
 * each kind of line. englishIsComplete runs lupdate into the temporary folder that initTestCase
 * verifies, then compares its output with translations/mirelo_en.ts.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <QXmlStreamReader>

// Every text the sources mark for translation has a finished English
// translation in translations/mirelo_en.ts, and the file keeps no text the
// sources no longer have.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFindsFaults_data();
    void checkFindsFaults();
    void englishIsComplete();

private:
    // Holds the freshly extracted .ts file; initTestCase verifies the folder before
    // englishIsComplete writes into it.
    QTemporaryDir m_dir;
};

namespace {

// translations has one entry for a plain translation and one per numerusform for a plural message;
// type is the translation element's type attribute, empty when it has none.
struct Message
{
    QStringList translations;
    QString type;
};

// Messages by context, source and comment.
using Catalogue = QMap<QString, Message>;

// Streams through the document keeping the last seen context name, source and comment, and stores
// the message under "context|source|comment" when its end tag arrives, so a message without a
// comment gets a key such as "Page|设置|". A later message with the same key replaces the earlier
// one. On malformed XML it returns what was read so far and sets *error; it never clears *error,
// so one error string can cover several calls.
Catalogue readCatalogue(const QByteArray &ts, QString *error)
{
    Catalogue catalogue;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    QString comment;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Each new message starts with an empty comment and translation, so values of the
                // previous message do not leak into its key or entry.
                source.clear();
                comment.clear();
                message = {};
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                message.type = xml.attributes().value(QLatin1String("type")).toString();
                // Plain text, or one <numerusform> per plural form.
                QString text;
                // Reads up to this translation's own end tag. readElementText on a numerusform
                // leaves the reader at that form's end tag, so the loop goes on with the next
                // form. Whitespace-only text is dropped, so <translation>  </translation> yields
                // an empty text.
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation"))
                       && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters() && !xml.isWhitespace())
                        text += xml.text();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                        message.translations << xml.readElementText();
                }
                // A plain translation, or one with no forms, is stored as a single entry, possibly
                // empty; problems relies on that entry to report empty translations.
                if (message.translations.isEmpty())
                    message.translations << text;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            catalogue.insert(context + QLatin1Char('|') + source + QLatin1Char('|') + comment,
                             message);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return catalogue;
}

// What keeps the translation from being complete, one line each.
QStringList problems(const Catalogue &extracted, const Catalogue &translated)
{
    // Lines come in key order, since QMap iterates sorted: first every missing translation, then
    // the problems of the translated file.
    QStringList found;
    for (auto it = extracted.cbegin(); it != extracted.cend(); ++it) {
        if (!translated.contains(it.key()))
            found << QStringLiteral("no translation: ") + it.key();
    }
    for (auto it = translated.cbegin(); it != translated.cend(); ++it) {
        const Message &message = it.value();
        // Each translated message yields at most one line. Being absent from the sources or marked
        // vanished or obsolete comes first, then unfinished, then an empty text or plural form; so
        // an obsolete message with an empty text is reported only as no longer in the sources.
        if (!extracted.contains(it.key()) || message.type == QLatin1String("vanished")
            || message.type == QLatin1String("obsolete"))
            found << QStringLiteral("no longer in the sources: ") + it.key();
        else if (message.type == QLatin1String("unfinished"))
            found << QStringLiteral("unfinished: ") + it.key();
        else if (message.translations.contains(QString()))
            found << QStringLiteral("empty: ") + it.key();
    }
    return found;
}

// Wraps the messages in a minimal TS 2.1 document with a single context named Page, so every key
// in these tests starts with "Page|".
QByteArray tsFile(const QByteArray &messages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" "
           "language=\"en\"><context><name>Page</name>"
        + messages + "</context></TS>";
}

} // namespace

void TestTranslations::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Each row gives the messages of a translated file and the one problem line expected against the
// extracted catalogue of checkFindsFaults, or an empty string when none is expected. The rows
// derive their problems from two good messages: dropping one, marking it unfinished, blanking its
// text or one plural form, or adding a message the sources lack.
void TestTranslations::checkFindsFaults_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QString>("problem");
    const QByteArray settings
        = "<message><source>设置</source><translation>Settings</translation></message>";
    const QByteArray songs = "<message numerus=\"yes\"><source>%n首</source><translation>"
                             "<numerusform>%n song</numerusform>"
                             "<numerusform>%n songs</numerusform></translation></message>";
    QTest::addRow("complete") << settings + songs << QString();
    QTest::addRow("missing") << songs << "no translation: Page|设置|";
    QTest::addRow("unfinished") << QByteArray(settings).replace("<translation>",
                                                                "<translation type=\"unfinished\">")
            + songs << "unfinished: Page|设置|";
    QTest::addRow("empty") << QByteArray(settings).replace("Settings", "") + songs
                           << "empty: Page|设置|";
    // Removing "%n songs" leaves the second numerusform empty while the first stays filled, which
    // is enough to report the message as empty.
    QTest::addRow("empty plural form")
        << settings + QByteArray(songs).replace("%n songs", "") << "empty: Page|%n首|";
    QTest::addRow("gone from the sources")
        << settings + songs + "<message><source>旧</source><translation>Old</translation></message>"
        << "no longer in the sources: Page|旧|";
}

void TestTranslations::checkFindsFaults()
{
    QFETCH(QByteArray, messages);
    QFETCH(QString, problem);
    QString error;
    // The extracted side holds both messages the rows use, each with an empty unfinished
    // translation; problems looks only at the keys of this side, so those types and texts do not
    // count.
    const Catalogue extracted
        = readCatalogue(tsFile("<message><source>设置</source><translation type=\"unfinished\"/>"
                               "</message><message numerus=\"yes\"><source>%n首</source>"
                               "<translation type=\"unfinished\"/></message>"),
                        &error);
    // Both calls share error, so a parse failure in either one fails the QVERIFY2 below.
    const Catalogue translated = readCatalogue(tsFile(messages), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(problems(extracted, translated),
             problem.isEmpty() ? QStringList() : QStringList { problem });
}

void TestTranslations::englishIsComplete()
{
    const QString extractedPath = m_dir.filePath(QStringLiteral("extracted.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(MIRELO_SOURCE_ROOT));
    // Writes a fresh catalogue of every text marked in src and resources (C++, QML and JavaScript
    // files) without source locations. MIRELO_SOURCE_ROOT and MIRELO_LUPDATE are macros that must
    // be defined when compiling.
    lupdate.start(QStringLiteral(MIRELO_LUPDATE),
                  { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                    QStringLiteral("-extensions"), QStringLiteral("cpp,h,qml,js"),
                    QStringLiteral("src"), QStringLiteral("resources"), QStringLiteral("-ts"),
                    extractedPath });
    // Fails if lupdate runs for longer than a minute; a nonzero exit shows its standard error.
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QFile extractedFile(extractedPath);
    QFile translatedFile(QDir(QStringLiteral(MIRELO_SOURCE_ROOT))
                             .filePath(QStringLiteral("translations/mirelo_en.ts")));
    QVERIFY(extractedFile.open(QIODevice::ReadOnly));
    QVERIFY(translatedFile.open(QIODevice::ReadOnly));
    QString error;
    const Catalogue extracted = readCatalogue(extractedFile.readAll(), &error);
    const Catalogue translated = readCatalogue(translatedFile.readAll(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Makes an extraction that found almost nothing fail outright here instead of showing up only
    // as a long list of translations no longer in the sources.
    QVERIFY(extracted.size() > 200);
    const QStringList found = problems(extracted, translated);
    // The message names the file and lists every problem, one per line.
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("translations/mirelo_en.ts (run the target mirelo_lupdate, "
                                       "then translate):\n")
                        + found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
