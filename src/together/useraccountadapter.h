#pragma once

#include "togetherplayer.h"

#include <QPointer>

class UserManager;

// The account controller as the listen-together client sees it; reads its
// published properties, so it stays valid whatever else the controller offers.
class UserAccountAdapter : public TogetherAccount
{
public:
    explicit UserAccountAdapter(UserManager *users);

    bool isLoggedIn() const override;
    QString nickname() const override;
    QString avatarUrl() const override;

private:
    QPointer<QObject> m_users;
};
