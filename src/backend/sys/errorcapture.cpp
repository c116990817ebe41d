// The per-thread standard error: unshare(CLONE_FILES) gives the thread a private
// copy of the file table, and a memory file takes descriptor 2 in it. The standard
// error stream is unbuffered, so each write reaches the descriptor on the thread
// that made it. The descriptors are handled through raw system calls: they live in
// a table no other thread sees, and the sanitizers' model of the shared table must
// not take them for its own.
#include "backend/sys/errorcapture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sys {

namespace {

constexpr int kStandardError = 2;

long Call(long number, long a = 0, long b = 0, long c = 0, long d = 0)
{
    return syscall(number, a, b, c, d);
}

} // namespace

bool CThreadErrorCapture::Begin()
{
    if (m_active)
        return true;
    if (Call(SYS_unshare, CLONE_FILES) != 0)
        return false;
    const long memory = Call(SYS_memfd_create, reinterpret_cast<long>("stderr"), 0);
    if (memory < 0)
        return false;
    const bool moved = Call(SYS_dup3, memory, kStandardError, 0) == kStandardError;
    Call(SYS_close, memory);
    m_active = moved;
    return moved;
}

std::string CThreadErrorCapture::Take()
{
    if (!m_active)
        return std::string();
    const long end = Call(SYS_lseek, kStandardError, 0, SEEK_CUR);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    size_t have = 0;
    while (have < text.size()) {
        const long read = Call(SYS_pread64, kStandardError, reinterpret_cast<long>(text.data() + have),
                               static_cast<long>(text.size() - have), static_cast<long>(have));
        if (read <= 0)
            break;
        have += static_cast<size_t>(read);
    }
    text.resize(have);
    Call(SYS_ftruncate, kStandardError, 0);
    Call(SYS_lseek, kStandardError, 0, SEEK_SET);
    return text;
}

} // namespace sys
