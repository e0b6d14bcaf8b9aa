#pragma once

#include <QString>

// The login as it is kept across runs.
struct LoginRecord
{
    QString token;
    QString userid;
    QString nickname;
    QString avatarUrl;
    bool isVip = false;
    int vipType = 0;
    QString vipToken;
};
