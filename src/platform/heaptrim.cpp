/*
 * On Linux with glibc, malloc_trim returns free heap; elsewhere always false.
 */
#include "heaptrim.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

bool HeapTrim::releaseFreeMemory()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}
