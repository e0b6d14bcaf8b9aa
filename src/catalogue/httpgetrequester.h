#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends one GET at a time with the account user agent, optional extra
// headers and a time limit; a new request replaces the one in flight.
class HttpGetRequester : public QObject
{
    Q_OBJECT

public:
    HttpGetRequester(int timeout, QObject *parent);

    int timeout() const;

    Q_INVOKABLE void setTimeout(int milliseconds);
    Q_INVOKABLE void fetchData(const QString &url);
    Q_INVOKABLE void setHeader(const QByteArray &name, const QByteArray &value);
    Q_INVOKABLE void clearHeaders();

signals:
    void dataReceived(const QByteArray &data);
    void requestFailed(const QString &error);
    void requestTimeout();

private slots:
    void handleFinished();
    void handleTimeout();

private:
    void forgetCurrent();

    QNetworkAccessManager *m_network;
    QTimer *m_timer;
    QMap<QByteArray, QByteArray> m_headers;
    QPointer<QNetworkReply> m_current;
};
