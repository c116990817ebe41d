// The guard is a Unix socket bound in the abstract namespace: no file is left
// behind, the kernel frees the name with the process, and a second bind of the
// same name fails, also within one process. The name holds the user id and a
// 64-bit hash of every byte of the guard's name: a title of any length or bytes
// fits the socket name, and titles that share a long beginning stay apart.
#include "backend/sys/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct sys::CInstanceGuard {
    int socket = -1;
};

namespace sys {

namespace {

std::string g_Scope;

std::string AbstractName(const char* name)
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "Quenbury-%u-", static_cast<unsigned>(getuid()));
    // FNV-1a over the whole name; the 108 bytes of sun_path could not hold a long
    // title, and a cut one would make titles with the same beginning one name.
    uint64_t hash = 14695981039346656037ull;
    for (const char* p = name; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(prefix) + g_Scope + digits;
}

} // namespace

void SetInstanceGuardScope(const char* scope)
{
    g_Scope.clear();
    if (scope && *scope) {
        g_Scope = scope;
        g_Scope += '-';
    }
}

HANDLE CreateInstanceGuard(const char* name, bool* alreadyExists)
{
    *alreadyExists = false;
    if (!name || !*name)
        return nullptr;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;

    const std::string abstractName = AbstractName(name);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0';
    abstractName.copy(address.sun_path + 1, abstractName.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno != EADDRINUSE) {
            close(fd);
            return nullptr;
        }
        *alreadyExists = true;
    }
    CInstanceGuard* guard = new CInstanceGuard;
    guard->socket = fd;
    return guard;
}

void CloseInstanceGuard(HANDLE guard)
{
    if (!guard)
        return;
    close(guard->socket);
    delete guard;
}

} // namespace sys
