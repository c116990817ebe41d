// Memory status from sysinfo(). A machine without swap still has a commit limit
// (its memory), so the page-file figures include memory as Windows' do. Also the
// allocator's arena limit.
#include "backend/sys/memory.h"

#include <cstdlib>
#include <malloc.h>
#include <sys/sysinfo.h>

namespace sys {

namespace {

bool g_Override = false;
MEMORYSTATUS g_OverrideStatus;

// A 64-bit process's address space: 128 TiB, nearly all of it free at start-up.
constexpr uint64_t kAddressSpace = uint64_t(1) << 47;

// One: the threads allocate seldom (a decoded picture, a video's frame buffers), so
// they hardly wait on its lock, and the memory one frees the next reuses.
constexpr int kAllocatorArenas = 1;

} // namespace

void LimitAllocatorArenas()
{
    if (!std::getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kAllocatorArenas);
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (g_Override) {
        *status = g_OverrideStatus;
        return;
    }
    *status = MEMORYSTATUS();
    struct sysinfo info = {};
    if (sysinfo(&info) == 0) {
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status->totalPageFile = (static_cast<uint64_t>(info.totalram) + info.totalswap) * unit;
        status->availPageFile =
            (static_cast<uint64_t>(info.freeram) + info.freeswap + info.bufferram) * unit;
    }
    status->totalVirtual = kAddressSpace;
    status->availVirtual = kAddressSpace - (uint64_t(1) << 32);
}

void SetMemoryStatus(const MEMORYSTATUS* status)
{
    g_Override = status != nullptr;
    if (status)
        g_OverrideStatus = *status;
}

} // namespace sys
