/*
 * Starts the local music service. It parses options and prepares the catalogue, stopping there
 * when only generation is requested. Next it loads the accounts, makes sure the demo account
 * exists, and sets up the optional signed update and the fault switches. Finally it listens on
 * loopback and runs the Qt event loop. A setup failure is logged and exits with status 1, while an
 * option error exits with 2. Once listening, it prints the bound port to stdout as a KEY=value
 * line and flushes, so a launching process can read it at once.
 */
#include "accountstore.h"
#include "catalogue.h"
#include "faultsettings.h"
#include "musicserver.h"
#include "servicelog.h"
#include "serviceoptions.h"
#include "updateoffer.h"

#include <csignal>
#include <cstdio>
#include <QGuiApplication>
#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace MusicService;

namespace {

#ifdef Q_OS_UNIX
// Written by the signal handler and read by the event loop; both ends stay -1 if socketpair fails.
int g_signalPipe[2] = { -1, -1 };

// Only write() is called here because it is async-signal-safe; the actual shutdown happens later,
// in the notifier slot on the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the service stops cleanly.
void installSignalHandlers(QCoreApplication *app)
{
    // Without the socket pair no handlers are installed, and SIGTERM and SIGINT keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
        serviceLog(QStringLiteral("Stopping."));
        app->quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
void installSignalHandlers(QCoreApplication *) { }
#endif

} // namespace

int main(int argc, char *argv[])
{
    // Covers are drawn with fonts, which need a GUI application; it never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("mirelo-service"));

    ServiceOptions options;
    QString message;
    bool isError = false;
    // parse returns false both for errors and for informational messages; isError tells them
    // apart, choosing stderr and exit code 2, or stdout and 0.
    if (!ServiceOptions::parse(app.arguments(), &options, &message, &isError)) {
        std::fprintf(isError ? stderr : stdout, "%s\n", message.toUtf8().constData());
        return isError ? 2 : 0;
    }

    Catalogue catalogue;
    QString error;
    if (!catalogue.open(options.catalogueDir, &error)) {
        serviceLog(QStringLiteral("Cannot prepare the demo catalogue: %1").arg(error));
        return 1;
    }
    if (options.generateOnly)
        return 0;

    AccountStore accounts(options.dataDir + QStringLiteral("/accounts.json"), options.smsCodeTtl,
                          options.tokenTtl);
    if (!accounts.load(&error)) {
        serviceLog(QStringLiteral("Cannot load the accounts: %1").arg(error));
        return 1;
    }
    bool generated = false;
    // The password is printed only when it was generated now; otherwise only the user name is
    // logged.
    const QString password
        = accounts.ensureDemoAccount(options.demoUser, options.demoPassword, &generated);
    if (generated) {
        serviceLog(
            QStringLiteral(
                "Demo account: user name \"%1\", password \"%2\" (generated now and shown once; "
                "set another with --demo-password)")
                .arg(options.demoUser, password));
    } else {
        serviceLog(QStringLiteral("Demo account: user name \"%1\"").arg(options.demoUser));
    }

    UpdateOffer update;
    // An empty updateKey leaves updates unsigned, but a key file that cannot be loaded stops
    // startup.
    if (!options.updateKey.isEmpty()) {
        const SigningKey key = SigningKey::fromFile(options.updateKey, &error);
        if (key.isNull()) {
            serviceLog(QStringLiteral("Cannot sign updates: %1").arg(error));
            return 1;
        }
        update.setSigningKey(key);
    }
    if (!options.updateVersion.isEmpty()
        && !update.set(options.updateVersion, options.updateFile, options.updateNotes,
                       options.dataDir, &error)) {
        serviceLog(QStringLiteral("Cannot offer the update: %1").arg(error));
        return 1;
    }

    FaultSettings faults;
    // The result of apply is not checked, so a rejected switch does not stop startup.
    for (const auto &f : std::as_const(options.faults))
        faults.apply(f.first, f.second, &error);

    MusicServer server(catalogue, accounts, update, faults, options.dataDir, options.quiet);
    const quint16 port = server.start(options.port);
    // A port of 0 means listening failed.
    if (port == 0) {
        serviceLog(QStringLiteral("Cannot listen on 127.0.0.1:%1").arg(options.port));
        return 1;
    }
    installSignalHandlers(&app);
    serviceLog(QStringLiteral("Serving %1 songs at http://127.0.0.1:%2/api (data in %3)")
                   .arg(catalogue.songs().size())
                   .arg(port)
                   .arg(options.dataDir));
    std::printf("MIRELO_SERVICE_PORT=%u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}
