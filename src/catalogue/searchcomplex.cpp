#include "searchcomplex.h"

SearchComplex::SearchComplex(QObject *parent)
    : QObject(parent)
{
}
