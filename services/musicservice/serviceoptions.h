#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace MusicService {

// The command line of mirelo-service.
struct ServiceOptions
{
    quint16 port = 3000;
    QString dataDir;
    QString catalogueDir; // defaults to <dataDir>/catalogue
    int smsCodeTtl = 300;
    qint64 tokenTtl = 30LL * 24 * 3600;
    QString demoUser = QStringLiteral("mirelo");
    QString demoPassword;
    QString updateVersion;
    QString updateFile;
    QString updateNotes;
    QString updateKey; // signs the offered updates; none: they go unsigned
    QList<QPair<QString, QString>> faults; // applied in order
    bool generateOnly = false;
    bool quiet = false;

    // False with a message (or the help text) when the service should not start.
    static bool parse(const QStringList &arguments, ServiceOptions *out, QString *message,
                      bool *isError);
};

} // namespace MusicService
