/*
 * Produces seeded, wrong-but-parseable replies for the fault mode. scrambleJson parses a real
 * reply, copies the three success members as they are, and passes every other top-level value
 * through scramble. scramble walks into objects and arrays and replaces most leaves with a value
 * from randomLeaf. noise fills a buffer from the same kind of generator. In each call, every
 * random choice comes from one Prng built from the given seed.
 */
#include "garbagereply.h"

#include "prng.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace MusicService::GarbageReply {

namespace {

QString randomText(Prng &rng)
{
    static const QString pieces[]
        = { QStringLiteral("歌"),  QStringLiteral("{size}"),       QStringLiteral("-1"),
            QStringLiteral("NaN"), QStringLiteral("http://"),      QStringLiteral("\n"),
            QStringLiteral("%"),   QStringLiteral("9999999999999") };
    QString text;
    const int n = rng.range(0, 6);
    for (int i = 0; i < n; ++i)
        text += pieces[rng.range(0, 7)];
    return text;
}

QJsonValue randomLeaf(Prng &rng)
{
    switch (rng.range(0, 7)) {
    case 0:
        return QJsonValue::Null;
    case 1:
        return rng.chance(0.5);
    case 2:
        return -rng.range(1, 1000000);
    case 3:
        return 1e300;
    case 4:
        return rng.unit() * 100.0;
    case 5:
        return QJsonObject {};
    case 6:
        return QJsonArray {};
    default:
        return randomText(rng);
    }
}

QJsonValue scramble(const QJsonValue &value, Prng &rng, int depth)
{
    // An object is kept and recursed into only with probability 0.8 and while depth stays under
    // 12; otherwise it falls to the leaf replacement below, like any scalar.
    if (value.isObject() && depth < 12 && rng.chance(0.8)) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = scramble(it.value(), rng, depth + 1);
        return object;
    }
    if (value.isArray() && depth < 12 && rng.chance(0.8)) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(scramble(item, rng, depth + 1));
        // Arrays sometimes gain one extra random element, so a reader that expects a fixed length
        // gets more items.
        if (rng.chance(0.3))
            array.append(randomLeaf(rng));
        return array;
    }
    // Only 15% of leaves survive unchanged; the rest become a random value that is usually of
    // another type.
    return rng.chance(0.15) ? value : randomLeaf(rng);
}

} // namespace

QByteArray scrambleJson(const QByteArray &json, quint64 seed)
{
    Prng rng(seed);
    // A body that is not a JSON object yields an empty object here, so the output is then just
    // "{}".
    const QJsonObject real = QJsonDocument::fromJson(json).object();
    QJsonObject out;
    for (auto it = real.begin(); it != real.end(); ++it) {
        const bool success = it.key() == QLatin1String("status")
            || it.key() == QLatin1String("errcode") || it.key() == QLatin1String("error_code");
        out.insert(it.key(), success ? it.value() : scramble(it.value(), rng, 0));
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QByteArray noise(int size, quint64 seed)
{
    Prng rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte is the low 8 bits of one rng.next() value, so no byte keeps its uninitialized
    // content.
    for (char &byte : bytes)
        byte = static_cast<char>(rng.next() & 0xff);
    return bytes;
}

} // namespace MusicService::GarbageReply
