// The memory status: sizes in bytes of the commit limit ("page file": memory plus
// swap) and of the address space ("virtual memory"), in all and still free.
#pragma once

#include <cstdint>

namespace sys {

struct MEMORYSTATUS {
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

// An injected status: GlobalMemoryStatus reports this one until called with null
// (the start-up check is tried with machines that lack memory).
void SetMemoryStatus(const MEMORYSTATUS* status);

// Keeps the allocator to one arena (unless MALLOC_ARENA_MAX says otherwise). By
// default every thread that allocates (the picture workers of each scene load, the
// video workers, the audio thread) gets an arena of its own, and the memory a decode
// leaves free in one is kept resident and not reused by the others: the process grew
// by some 15 MB over its first loops of play before it levelled off. Called once at
// start-up, before any of those threads exist.
void LimitAllocatorArenas();

} // namespace sys
