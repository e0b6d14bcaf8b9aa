#pragma once

#include <QObject>

class GetHostSearch : public QObject
{
    Q_OBJECT

public:
    explicit GetHostSearch(QObject *parent = nullptr);
};
