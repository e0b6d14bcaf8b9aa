#include "appupdater.h"

AppUpdater::AppUpdater(QObject *parent)
    : QObject(parent)
{
}
