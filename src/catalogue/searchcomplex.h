#pragma once

#include <QObject>

class SearchComplex : public QObject
{
    Q_OBJECT

public:
    explicit SearchComplex(QObject *parent = nullptr);
};
