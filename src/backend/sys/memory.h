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

} // namespace sys
