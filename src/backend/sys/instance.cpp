// The guard is a Unix socket bound in the abstract namespace: no file is left
// behind, the kernel frees the name with the process, and a second bind of the
// same name fails, also within one process. The name holds the user id and the
// hex bytes of the guard's name, so no byte of a title can change its meaning.
#include "backend/sys/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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
    std::string result = prefix;
    result += g_Scope;
    static const char kHex[] = "0123456789abcdef";
    for (const char* p = name; *p; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        result += kHex[byte >> 4];
        result += kHex[byte & 15];
    }
    // sun_path holds 108 bytes, the leading zero of the abstract namespace included.
    if (result.size() > sizeof(sockaddr_un::sun_path) - 1)
        result.resize(sizeof(sockaddr_un::sun_path) - 1);
    return result;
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
