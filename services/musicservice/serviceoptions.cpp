/*
 * Turns the service's command line into a ServiceOptions value using QCommandLineParser. Each
 * option is first declared with its value name and default. The values are then read and
 * range-checked in order, and parsing stops at the first problem with a message for the caller.
 * Fault options are not interpreted here: they are flattened into ordered name/value pairs and
 * replayed into a scratch FaultSettings, so a bad fault spec fails the parse. Paths are made
 * absolute, so later code does not depend on the working directory.
 */
#include "serviceoptions.h"

#include "faultsettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace MusicService {

// Returns true only when every value passed its check. On false, message holds the error or the
// help text, and isError tells the two apart.
bool ServiceOptions::parse(const QStringList &arguments, ServiceOptions *out, QString *message,
                           bool *isError)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local music service for Mirelo: demo catalogue, audio streams, lyrics, "
                       "accounts and updates."));
    // The help option is kept so the parser can be asked afterwards whether it was given.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption port({ QStringLiteral("port") },
                                  QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption dataDir(
        { QStringLiteral("data-dir") },
        QStringLiteral("Folder for accounts, update files and the catalogue."),
        QStringLiteral("DIR"));
    const QCommandLineOption catalogueDir(
        { QStringLiteral("catalogue-dir") },
        QStringLiteral("Folder of the generated demo catalogue (shared between services)."),
        QStringLiteral("DIR"));
    const QCommandLineOption smsTtl({ QStringLiteral("sms-code-ttl") },
                                    QStringLiteral("Seconds an SMS code stays valid."),
                                    QStringLiteral("S"), QStringLiteral("300"));
    const QCommandLineOption tokenTtl({ QStringLiteral("token-ttl") },
                                      QStringLiteral("Seconds a session token stays valid."),
                                      QStringLiteral("S"), QString::number(30LL * 24 * 3600));
    const QCommandLineOption demoUser({ QStringLiteral("demo-user") },
                                      QStringLiteral("User name of the demo account."),
                                      QStringLiteral("NAME"), QStringLiteral("mirelo"));
    const QCommandLineOption demoPassword(
        { QStringLiteral("demo-password") },
        QStringLiteral("Password of the demo account (generated at first start if never set)."),
        QStringLiteral("P"));
    const QCommandLineOption updateVersion({ QStringLiteral("update-version") },
                                           QStringLiteral("Version offered by the update check."),
                                           QStringLiteral("V"));
    const QCommandLineOption updateFile(
        { QStringLiteral("update-file") },
        QStringLiteral("Installer served for the update (a placeholder when missing)."),
        QStringLiteral("PATH"));
    const QCommandLineOption updateNotes({ QStringLiteral("update-notes") },
                                         QStringLiteral("Release notes of the update."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption updateKey(
        { QStringLiteral("update-key") },
        QStringLiteral("Ed25519 private key (PEM) that signs the offered updates."),
        QStringLiteral("FILE"));
    const QCommandLineOption streamRate(
        { QStringLiteral("stream-rate") },
        QStringLiteral("Fault: send audio and installer bodies at this many bytes per second."),
        QStringLiteral("BYTES"));
    const QCommandLineOption streamNoLength(
        { QStringLiteral("stream-no-length") },
        QStringLiteral("Fault: send those bodies without Content-Length."));
    const QCommandLineOption streamCut(
        { QStringLiteral("stream-cut-after") },
        QStringLiteral("Fault: close the connection after this many body bytes."),
        QStringLiteral("BYTES"));
    const QCommandLineOption delay(
        { QStringLiteral("delay") },
        QStringLiteral("Fault: wait before replying, for all or one endpoint (repeatable)."),
        QStringLiteral("[ENDPOINT=]MS"));
    const QCommandLineOption fail(
        { QStringLiteral("fail") },
        QStringLiteral(
            "Fault: answer an endpoint with a failure (repeatable). MODE: status[:CODE[:MESSAGE]], "
            "notjson, http500, http404, empty, drop, hang."),
        QStringLiteral("ENDPOINT=MODE[@COUNT]"));
    const QCommandLineOption generateOnly({ QStringLiteral("generate-only") },
                                          QStringLiteral("Generate the demo catalogue and exit."));
    const QCommandLineOption quiet({ QStringLiteral("quiet") },
                                   QStringLiteral("Do not log every request."));
    // Only options added here are recognised; any other option makes parse() fail below.
    parser.addOptions({ port, dataDir, catalogueDir, smsTtl, tokenTtl, demoUser, demoPassword,
                        updateVersion, updateFile, updateNotes, updateKey, streamRate,
                        streamNoLength, streamCut, delay, fail, generateOnly, quiet });

    *isError = true;
    // isError starts as true, so each early return below reports an error unless a branch clears
    // it, as the help branch does.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return false;
    }
    // Asking for help is not an error, but the service still should not start.
    if (parser.isSet(help)) {
        *isError = false;
        *message = parser.helpText();
        return false;
    }
    // The service takes no positional arguments, and only the first extra one is named in the
    // message.
    if (!parser.positionalArguments().isEmpty()) {
        *message
            = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    bool ok = false;
    // The default "3000" means an absent --port still parses; 0 is allowed, which lets the system
    // pick a free port.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        *message = QStringLiteral("--port needs a number from 0 to 65535");
        return false;
    }
    out->port = quint16(portValue);
    // ok is reused for each conversion, and each check runs before the value is relied on.
    out->smsCodeTtl = parser.value(smsTtl).toInt(&ok);
    if (!ok || out->smsCodeTtl < 1) {
        *message = QStringLiteral("--sms-code-ttl needs a positive number of seconds");
        return false;
    }
    out->tokenTtl = parser.value(tokenTtl).toLongLong(&ok);
    if (!ok || out->tokenTtl < 1) {
        *message = QStringLiteral("--token-ttl needs a positive number of seconds");
        return false;
    }
    out->dataDir = parser.value(dataDir);
    // When no --data-dir is given, the folder defaults to the user's generic data location plus
    // "/mirelo-service".
    if (out->dataDir.isEmpty()) {
        out->dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/mirelo-service");
    }
    // Resolved here so that catalogueDir, which is derived from it, is absolute as well.
    out->dataDir = QDir(out->dataDir).absolutePath();
    out->catalogueDir = parser.isSet(catalogueDir) ? QDir(parser.value(catalogueDir)).absolutePath()
                                                   : out->dataDir + QStringLiteral("/catalogue");
    out->demoUser = parser.value(demoUser);
    out->demoPassword = parser.value(demoPassword);
    out->updateVersion = parser.value(updateVersion);
    out->updateFile = parser.value(updateFile);
    out->updateNotes = parser.value(updateNotes);
    out->updateKey = parser.value(updateKey);
    // Update files and notes only make sense alongside a version, so without --update-version they
    // are refused.
    if ((parser.isSet(updateFile) || parser.isSet(updateNotes)) && out->updateVersion.isEmpty()) {
        *message = QStringLiteral("--update-file and --update-notes need --update-version");
        return false;
    }
    // The order of appends fixes the order in which faults are applied: stream options first, then
    // each --delay, then each --fail, in command-line order.
    if (parser.isSet(streamRate))
        out->faults.append({ QStringLiteral("stream-rate"), parser.value(streamRate) });
    if (parser.isSet(streamNoLength))
        out->faults.append({ QStringLiteral("stream-no-length"), QStringLiteral("1") });
    if (parser.isSet(streamCut))
        out->faults.append({ QStringLiteral("stream-cut-after"), parser.value(streamCut) });
    for (const QString &v : parser.values(delay))
        out->faults.append({ QStringLiteral("delay"), v });
    for (const QString &v : parser.values(fail))
        out->faults.append({ QStringLiteral("fail"), v });
    // Check them now so a typo stops the start instead of being ignored.
    FaultSettings check;
    // The scratch settings are thrown away after the check; only the raw pairs are kept in out. On
    // failure, apply has already written the message.
    for (const auto &f : std::as_const(out->faults)) {
        if (!check.apply(f.first, f.second, message))
            return false;
    }
    // Reading these two flags cannot fail, so they come last.
    out->generateOnly = parser.isSet(generateOnly);
    out->quiet = parser.isSet(quiet);
    return true;
}

} // namespace MusicService
