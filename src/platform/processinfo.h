#pragma once

#include <QtGlobal>

// Facts about other processes of the system.
class ProcessInfo
{
public:
    // True while a process with this id exists (also one of another user);
    // false for an id no process has.
    static bool isRunning(qint64 pid);
};
