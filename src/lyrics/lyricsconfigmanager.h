#pragma once

#include <QObject>

class LyricsConfigManager : public QObject
{
    Q_OBJECT

public:
    explicit LyricsConfigManager(QObject *parent = nullptr);
};
