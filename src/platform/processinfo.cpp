/*
 * Tells whether a process id is in use, asking Windows for the process's exit code or sending
 * signal 0 on Unix.
 */
#include "processinfo.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#endif

bool ProcessInfo::isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    if (pid > qint64(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 only checks; EPERM means the process exists under another user.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}
