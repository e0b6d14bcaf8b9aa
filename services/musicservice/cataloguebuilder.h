#pragma once

#include "demodata.h"
#include "score.h"

#include <functional>
#include <QString>

namespace MusicService {

// Creates the demo catalogue's audio and lyric files in a folder, once: a
// manifest written last marks a complete catalogue, and a lock file keeps two
// services that share the folder from generating it at the same time.
class CatalogueBuilder
{
public:
    // Raise whenever the generated files change, so old catalogues are made anew.
    static constexpr int formatVersion = 1;
    static constexpr const char *manifestName = "manifest.json";

    using Log = std::function<void(const QString &)>;

    // True when the folder holds a complete catalogue (generated now or before).
    static bool ensure(const QString &dir, const Log &log, QString *error);

    static QString songHash(const DemoData::Song &song);
    static SongSpec specFor(const DemoData::Song &song);
    static QString audioPath(const QString &dir, const QString &hash);
    static QString lyricPath(const QString &dir, const QString &hash);

private:
    static bool isComplete(const QString &dir);
    static bool generate(const QString &dir, const Log &log, QString *error);
};

} // namespace MusicService
