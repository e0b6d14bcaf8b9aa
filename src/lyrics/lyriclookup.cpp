/*
 * Decides where the current song's lyric comes from and what is done with it. lookup tries the
 * song's own text first, then the cache file, then the fetcher, while lookupTogether always
 * fetches. makeWanted records the latest song before any work, so a fetch that returns after the
 * song has changed is checked against m_wantedHash and is not shown.
 */
#include "lyriclookup.h"

#include "core/logging.h"
#include "lyriccache.h"
#include "lyricparser.h"

LyricLookup::LyricLookup(QNetworkAccessManager *network, LyricParser *parser, Store store,
                         QObject *parent)
    : QObject(parent)
    , m_fetcher(network)
    , m_parser(parser)
    , m_store(std::move(store))
{
}

void LyricLookup::lookup(const SongInfo &song, Entry entry)
{
    const QString songhash = song.songhash;
    // Called before the record and cache paths as well, so even a lyric found at once marks this
    // song as the wanted one.
    const bool sameSong = makeWanted(songhash);
    const bool playing = entry == Entry::PlayByIndex || entry == Entry::PlayByHash;

    if (!song.lyric.isEmpty()) {
        if (playing)
            qCDebug(lcLyrics) << "已有歌词";
        m_parser->parseKrc(song.lyric);
        return;
    }

    const QString cached = LyricCache::load(songhash);
    if (!cached.isEmpty()) {
        m_store(songhash, cached);
        if (playing)
            qCDebug(lcLyrics) << "从本地缓存加载歌词";
        m_parser->parseKrc(cached);
        return;
    }

    startFetch(songhash, sameSong, [this, songhash, entry, playing](const QString &text) {
        if (text.isEmpty()) {
            if (playing)
                qCWarning(lcLyrics) << "获取lyric失败";
            return;
        }
        // useText always runs first. The store is skipped for Restore, and the cache file is
        // written only when the text has lines and some record accepted it.
        if (useText(songhash, text) && entry != Entry::Restore && m_store(songhash, text))
            LyricCache::save(songhash, text);
    });
}

void LyricLookup::lookupTogether(const QString &songhash)
{
    const bool sameSong = makeWanted(songhash);
    startFetch(songhash, sameSong, [this, songhash](const QString &text) {
        if (text.isEmpty()) {
            qCWarning(lcLyrics) << "一起听模式 - 获取歌词失败";
            return;
        }
        qCDebug(lcLyrics) << "一起听模式 - 歌词获取成功，长度:" << text.size();
        useText(songhash, text);
    });
}

bool LyricLookup::makeWanted(const QString &songhash)
{
    const bool same = songhash == m_wantedHash;
    m_wantedHash = songhash;
    return same;
}

void LyricLookup::startFetch(const QString &songhash, bool sameSong, LyricCallback callback)
{
    // Until the new lyric arrives (or if none does) the previous song's lines
    // must not be shown under this song.
    if (!sameSong)
        m_parser->clear();
    m_fetcher.fetchLyricInfo(songhash, std::move(callback));
}

bool LyricLookup::useText(const QString &songhash, const QString &text)
{
    if (isWanted(songhash))
        return m_parser->parseKrc(text);
    qCDebug(lcLyrics).noquote() << "歌词返回时歌曲已切换，不再显示:" << songhash;
    // The song changed in the meantime, so the text is judged on a throwaway parse. It can still
    // be stored and cached without replacing the lines now on screen.
    return !LyricParser::parseLines(text).isEmpty();
}
