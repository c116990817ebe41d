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

#if MARROWICK_TEST_HOOKS
namespace test {
// Reports this status until called with null.
void SetMemoryStatus(const MEMORYSTATUS* status);
} // namespace test
#endif

} // namespace sys
