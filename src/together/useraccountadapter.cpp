/*
 * Answers the listen-together client's account questions by reading named Qt properties from the
 * account controller, and gives false or an empty string once that controller is gone.
 */
#include "useraccountadapter.h"

#include "account/usermanager.h"

#include <QVariant>

UserAccountAdapter::UserAccountAdapter(UserManager *users)
    : m_users(users)
{
}

bool UserAccountAdapter::isLoggedIn() const
{
    return m_users && m_users->property("isLoggedIn").toBool();
}

QString UserAccountAdapter::nickname() const
{
    return m_users ? m_users->property("nickname").toString() : QString();
}

QString UserAccountAdapter::avatarUrl() const
{
    return m_users ? m_users->property("avatarUrl").toString() : QString();
}
