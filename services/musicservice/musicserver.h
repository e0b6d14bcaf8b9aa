/*
 * Declares the HTTP front of the service, built on QAbstractHttpServer: handleRequest is the base
 * class's hook for each incoming request, and the private helpers split the work into routing,
 * building a reply and writing to the socket. The catalogue, account store, update offer and fault
 * settings are held by reference, so they are owned elsewhere and must outlive the server. A
 * QCache keeps image bytes between requests, and a QElapsedTimer gives the start times that answer
 * and logRequest take. Helpers that write to the socket themselves report the HTTP status they
 * sent through an int pointer, so the caller can log it.
 */
#pragma once

#include "accountapi.h"
#include "catalogueapi.h"
#include "faultsettings.h"
#include "httpexchange.h"
#include "updateoffer.h"

#include <QAbstractHttpServer>
#include <QCache>
#include <QElapsedTimer>

namespace MusicService {

class AccountStore;
class Catalogue;

// The HTTP side of the service: routes "/api/..." to the catalogue and
// account answers, serves audio, covers and the installer, applies the fault
// switches, and offers "/admin/..." to loopback clients.
class MusicServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // All four references are stored as given, with no copy, so the caller keeps ownership.
    MusicServer(Catalogue &catalogue, AccountStore &accounts, UpdateOffer &update,
                FaultSettings &faults, QString workDir, bool quiet);

    // Listens on 127.0.0.1; returns the port, 0 on failure.
    quint16 start(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // One known endpoint and the HTTP methods it accepts.
    struct Route
    {
        QString endpoint;
        bool get;
        bool post;
    };

    // Static, so it uses no server state; an empty optional means the path matches no endpoint.
    static std::optional<Route> findRoute(const QString &endpointPath);
    void answer(const ApiRequest &request, const QString &endpoint, QTcpSocket *socket,
                qint64 startedMs);
    HttpReply apiReply(const ApiRequest &request, const QString &endpoint);
    // The bool and the status out-parameter let the caller tell whether a reply was written and
    // which status went out.
    bool serveStream(const ApiRequest &request, QTcpSocket *socket, int *status);
    bool serveDownload(const ApiRequest &request, QTcpSocket *socket, int *status);
    bool serveFile(const ApiRequest &request, QTcpSocket *socket, const QString &path, qint64 size,
                   const QByteArray &type, int *status);
    HttpReply image(const ApiRequest &request);
    HttpReply admin(const ApiRequest &request);
    void sendGarbage(const ApiRequest &request, const QString &endpoint, QTcpSocket *socket);
    void sendFailure(const FailureRule &rule, const ApiRequest &request, QTcpSocket *socket,
                     int *status);
    void logRequest(const ApiRequest &request, int status, qint64 startedMs) const;
    QString base() const;

    Catalogue &m_catalogue;
    AccountStore &m_accounts;
    UpdateOffer &m_update;
    FaultSettings &m_faults;
    // Per-server counter; being a plain member, it persists across requests for this server's
    // lifetime.
    quint64 m_garbageCount = 0;
    QString m_workDir;
    bool m_quiet;
    quint16 m_port = 0;
    CatalogueApi m_catalogueApi;
    AccountApi m_accountApi;
    QCache<QString, QByteArray> m_images;
    QElapsedTimer m_clock;
};

} // namespace MusicService
