#include "usermanager.h"

UserManager::UserManager(QObject *parent)
    : QObject(parent)
{
}
