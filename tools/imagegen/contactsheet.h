#pragma once

#include <QImage>
#include <QString>

// One overview picture of every image in a folder (each frame of an
// animation, each size of an icon file), for looking the set over.
class ContactSheet
{
public:
    static QImage render(const QString &folder);
};
