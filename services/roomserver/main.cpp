// mirelo-room: rooms for listening together. Prints "MIRELO_ROOM_PORT=<port>"
// on stdout once it listens; everything else goes to stderr.
#include "roomserver.h"

#include <csignal>
#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "mirelo-room: %s\n", qPrintable(message));
    // Every startup error exits with status 2.
    return 2;
}

bool readPositive(const QCommandLineParser &parser, const QString &name, int *value)
{
    // An absent option keeps the default already stored in value.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int parsed = parser.value(name).toInt(&ok);
    // Non-numbers, zero and negative values are rejected, and value is left unchanged.
    if (!ok || parsed <= 0)
        return false;
    *value = parsed;
    return true;
}

// Every member and every connection still sending its request holds a
// descriptor; the usual soft limit of 1024 would lock members out long before
// the caps are reached. Returns how many descriptors may be used.
rlim_t raiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit {};
    // If the limit cannot be read, the wanted count is assumed to be available.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    // The soft limit is only ever raised; one that is unlimited or already large enough is left
    // alone.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        // The raise stops at the hard limit: wanting 1344 with a hard limit of 1024 sets 1024.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : qMin(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        // Reading the limit back makes the return value what the kernel accepted, even if
        // setrlimit failed.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

// The signal handler writes to the second descriptor; the event loop watches the first.
int signalPipe[2] = { -1, -1 };

void onTerminate(int)
{
    const char byte = 1;
    // The handler only calls write, which may be called from a signal handler; the shutdown itself
    // runs later in the event loop.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the server through its event loop, so that a node
// hands its leases over instead of leaving them to expire.
void stopOnSignals(RoomServer *server)
{
    if (::pipe(signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, server);
    QObject::connect(notifier, &QSocketNotifier::activated, server, [server, notifier] {
        // The byte is never read, so the notifier would keep firing; disabling it makes a repeated
        // signal call shutdown only once.
        notifier->setEnabled(false);
        server->shutdown();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onTerminate;
    // No extra signals are blocked while the handler runs, and the flags stay zero.
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelo-room"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Room server for listening together."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
          QStringLiteral("N"), QStringLiteral("3001") },
        { QStringLiteral("host"),
          QStringLiteral("Address to listen on (default 127.0.0.1; others need TLS)."),
          QStringLiteral("address"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("cert"), QStringLiteral("PEM certificate: serve wss/https."),
          QStringLiteral("file") },
        { QStringLiteral("key"), QStringLiteral("PEM private key of the certificate."),
          QStringLiteral("file") },
        { QStringLiteral("progress-interval"),
          QStringLiteral("Milliseconds between progress broadcasts (default 5000)."),
          QStringLiteral("ms") },
        { QStringLiteral("idle-timeout"),
          QStringLiteral("Seconds of silence after which a member is dropped (default 300)."),
          QStringLiteral("s") },
        { QStringLiteral("request-timeout"),
          QStringLiteral("Seconds a connection has to send its request (default 10)."),
          QStringLiteral("s") },
        { QStringLiteral("address-connections"),
          QStringLiteral("Connections one address may hold (default 20)."), QStringLiteral("n") },
        { QStringLiteral("address-rooms"),
          QStringLiteral("Rooms one address may have open (default 5)."), QStringLiteral("n") },
        { QStringLiteral("redis"),
          QStringLiteral("Run as one node of a cluster keeping its rooms in this Redis."),
          QStringLiteral("redis://host:port[/db]") },
        { QStringLiteral("lease-ms"),
          QStringLiteral("Milliseconds a node holds a room's timed work without renewing "
                         "(default 3000)."),
          QStringLiteral("ms") },
        { QStringLiteral("send-buffer"),
          QStringLiteral("KiB the system buffers for a member yet to receive them (default 256)."),
          QStringLiteral("KiB") },
    });
    parser.process(app);

    bool ok = false;
    // Port 0 passes this check; listen then picks a free port.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("invalid --port"));
    // A string that is not an address gives a null QHostAddress.
    const QHostAddress host(parser.value(QStringLiteral("host")));
    if (host.isNull())
        return fail(QStringLiteral("invalid --host"));

    RoomServer::Options options;
    // Timeouts are given in seconds on the command line but kept in milliseconds, so the defaults
    // are converted down and the results back up.
    int idleSeconds = options.idleTimeoutMs / 1000;
    int requestSeconds = options.gate.headTimeoutMs / 1000;
    if (!readPositive(parser, QStringLiteral("progress-interval"), &options.progressIntervalMs)
        || !readPositive(parser, QStringLiteral("idle-timeout"), &idleSeconds)
        || !readPositive(parser, QStringLiteral("request-timeout"), &requestSeconds))
        return fail(QStringLiteral("invalid interval"));
    options.idleTimeoutMs = idleSeconds * 1000;
    options.gate.headTimeoutMs = requestSeconds * 1000;
    if (!readPositive(parser, QStringLiteral("address-connections"),
                      &options.gate.maxConnectionsPerAddress)
        || !readPositive(parser, QStringLiteral("address-rooms"), &options.maxRoomsPerAddress))
        return fail(QStringLiteral("invalid limit"));
    if (parser.isSet(QStringLiteral("redis"))) {
        options.redis = QUrl(parser.value(QStringLiteral("redis")));
        if (!RoomServer::isRedisUrl(options.redis))
            return fail(QStringLiteral("invalid --redis, expected redis://host:port[/db]"));
    }
    // When --lease-ms is absent the default is still checked against the 100 ms floor.
    if (!readPositive(parser, QStringLiteral("lease-ms"), &options.leaseMs)
        || options.leaseMs < 100)
        return fail(QStringLiteral("invalid --lease-ms"));
    int sendBufferKiB = options.gate.sendBufferBytes / 1024;
    // At most 65536 KiB, so the product with 1024 stays within an int.
    if (!readPositive(parser, QStringLiteral("send-buffer"), &sendBufferKiB)
        || sendBufferKiB > 65536)
        return fail(QStringLiteral("invalid --send-buffer"));
    // The default of 256 KiB gives 262144 bytes.
    options.gate.sendBufferBytes = sendBufferKiB * 1024;

    // Descriptors held back for everything other than member and pending connections.
    constexpr int spareDescriptors = 64;
    const rlim_t wanted
        = static_cast<rlim_t>(options.maxConnections + options.gate.maxPending + spareDescriptors);
    const rlim_t available = raiseDescriptorLimit(wanted);
    if (available < wanted) {
        // With 1024 descriptors available, 256 pending and 64 spare, at most 704 members are
        // allowed, and never fewer than one.
        options.maxConnections
            = qMax(1, static_cast<int>(available) - options.gate.maxPending - spareDescriptors);
        std::fprintf(stderr, "mirelo-room: only %llu descriptors; at most %d members\n",
                     static_cast<unsigned long long>(available), options.maxConnections);
    }

    RoomServer server(options);
    // Signal handling is set up before listening, so a signal during startup already goes through
    // shutdown.
    stopOnSignals(&server);
    // Either option turns TLS on; if the other is missing, its empty file name fails to open and
    // startup stops.
    const bool tls = parser.isSet(QStringLiteral("cert")) || parser.isSet(QStringLiteral("key"));
    if (tls) {
        QFile certFile(parser.value(QStringLiteral("cert")));
        QFile keyFile(parser.value(QStringLiteral("key")));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read --cert or --key"));
        const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&certFile, QSsl::Pem);
        // The key is read as RSA first, and as EC if that fails.
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        QSslKey usableKey = key;
        if (key.isNull()) {
            // The first read consumed the file, so it is rewound before the second try.
            keyFile.seek(0);
            usableKey = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        }
        if (chain.isEmpty() || usableKey.isNull())
            return fail(QStringLiteral("--cert or --key is not a usable PEM file"));
        server.useTls(chain, usableKey);
    } else if (!host.isLoopback()) {
        return fail(QStringLiteral("without --cert/--key only loopback addresses are served"));
    }

    // listen returns the port actually bound, which matters when 0 was asked for, and 0 on
    // failure.
    const quint16 listening = server.listen(host, static_cast<quint16>(port));
    if (listening == 0)
        return fail(QStringLiteral("cannot listen on %1:%2").arg(host.toString()).arg(port));
    std::fprintf(stdout, "MIRELO_ROOM_PORT=%u\n", static_cast<unsigned>(listening));
    // Flushing at once lets a process reading stdout see the port without waiting for the buffer
    // to fill.
    std::fflush(stdout);
    std::fprintf(stderr, "mirelo-room: listening on %s://%s:%u\n", tls ? "wss" : "ws",
                 qPrintable(host.toString()), static_cast<unsigned>(listening));
    // The process exit status is whatever the event loop returns.
    return QCoreApplication::exec();
}
