#pragma once

#include <QObject>

class Recommendation : public QObject
{
    Q_OBJECT

public:
    explicit Recommendation(QObject *parent = nullptr);
};
