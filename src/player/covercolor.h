#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// The tint of the now-playing page, taken from a song's cover: the average of
// the cover's mid-bright pixels, made more saturated and brighter.
class CoverColor : public QObject
{
    Q_OBJECT

public:
    explicit CoverColor(QNetworkAccessManager *network, QObject *parent = nullptr);

    static QColor dominantColorOf(const QImage &image);
    static QString fallbackName() { return QStringLiteral("#FF6B6B"); }
    // "#RRGGBB", upper case.
    static QString nameOf(const QColor &color);

    // "qrc:/..." resources, http(s) addresses and local files. A result that
    // arrives after another cover was asked for is dropped.
    void request(const QString &cover);

signals:
    void colorFound(const QString &name);

private:
    void apply(const QImage &image);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_pending;
    quint64 m_generation = 0;
};
