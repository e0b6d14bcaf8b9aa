#pragma once

#include <QObject>

class AppUpdater : public QObject
{
    Q_OBJECT

public:
    explicit AppUpdater(QObject *parent = nullptr);
};
