#include "lyricsconfigmanager.h"

LyricsConfigManager::LyricsConfigManager(QObject *parent)
    : QObject(parent)
{
}
