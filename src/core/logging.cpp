/*
 * Defines the categories declared in logging.h, each under a "mirelo." name that logging rules can
 * filter on.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcApp, "mirelo.app")
Q_LOGGING_CATEGORY(lcPlatform, "mirelo.platform")
Q_LOGGING_CATEGORY(lcPlayer, "mirelo.player")
Q_LOGGING_CATEGORY(lcFavorites, "mirelo.favorites")
Q_LOGGING_CATEGORY(lcLyrics, "mirelo.lyrics")
Q_LOGGING_CATEGORY(lcCatalogue, "mirelo.catalogue")
Q_LOGGING_CATEGORY(lcAccount, "mirelo.account")
Q_LOGGING_CATEGORY(lcTogether, "mirelo.together")
Q_LOGGING_CATEGORY(lcUpdater, "mirelo.updater")
