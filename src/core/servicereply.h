#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

// What a finished reply of the music service (or a room server) amounts to:
// the transfer failed, the server answered with an HTTP status other than
// 2xx, the body is not the JSON expected, the service refused the request
// with its own failure code, or the answer itself.
//
// Error texts never carry the secrets of the request: account addresses hold
// the token, the password or the SMS code in their query.
class ServiceReply
{
public:
    enum class Kind { Ok, NetworkError, HttpError, NotJson, ServiceError };

    // How a family of endpoints says that it refused a request.
    enum class Failure {
        None, // it has no failure code: any object is the answer
        Errcode, // "errcode" other than 0 (search)
        Status, // "status" other than 1, with "error_code" and "message" (accounts)
    };

    // The transfer alone; the body is left for the caller, who streams it.
    static ServiceReply readStatus(QNetworkReply *reply);
    // The transfer and the whole body.
    static ServiceReply readData(QNetworkReply *reply);
    static ServiceReply readObject(QNetworkReply *reply, Failure failure = Failure::None);
    static ServiceReply readArray(QNetworkReply *reply);
    // A body that a requester handed on as bytes.
    static ServiceReply parseObject(const QByteArray &data, Failure failure = Failure::None);
    static ServiceReply parseArray(const QByteArray &data);

    Kind kind() const { return m_kind; }
    bool isOk() const { return m_kind == Kind::Ok; }
    // A network or HTTP error: no answer of the service came through.
    bool failedInTransfer() const
    {
        return m_kind == Kind::NetworkError || m_kind == Kind::HttpError;
    }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    // 0 when the reply has none (no connection, or not HTTP).
    int httpStatus() const { return m_httpStatus; }
    // Why it failed: the network layer's text, the HTTP status, the JSON
    // parse error, or the service's "message" (possibly empty).
    QString errorText() const { return m_errorText; }
    // The service's failure code; 0 when it gave none.
    int code() const { return m_code; }

    QByteArray data() const { return m_data; }
    // Also after a service failure: some callers keep refused answers too.
    QJsonObject object() const { return m_object; }
    QJsonArray array() const { return m_array; }

private:
    enum class Shape { Nothing, Bytes, Object, Array };

    static ServiceReply read(QNetworkReply *reply, Shape shape, Failure failure);
    static ServiceReply parseBody(const QByteArray &data, Shape shape, Failure failure);
    void parse(Shape shape, Failure failure);
    void fail(Kind kind, const QString &text);
    void mask(const QNetworkReply *reply);

    Kind m_kind = Kind::Ok;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    int m_httpStatus = 0;
    int m_code = 0;
    QString m_errorText;
    QByteArray m_data;
    QJsonObject m_object;
    QJsonArray m_array;
};
