#include "recommendation.h"

Recommendation::Recommendation(QObject *parent)
    : QObject(parent)
{
}
