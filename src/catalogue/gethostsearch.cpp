#include "gethostsearch.h"

GetHostSearch::GetHostSearch(QObject *parent)
    : QObject(parent)
{
}
