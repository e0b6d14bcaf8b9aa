#pragma once

// Gives the C library's free heap memory back to the system where the
// library keeps it (glibc keeps freed blocks for reuse); elsewhere nothing.
namespace HeapTrim {

// True when memory was given back.
bool releaseFreeMemory();

} // namespace HeapTrim
