// The test programs' backends.
#include "support/backends.h"

#include <unistd.h>

#include <string>

#include "backend/sys/instance.h"

namespace testing_support {

void UseTestBackends()
{
    sys::RecordMessageBoxes(&RecordedMessageBoxes());
    // Process ids differ among programs running at once, so process 412 gets a scope of its own,
    // "test412".
    const std::string scope = "test" + std::to_string(getpid());
    sys::SetInstanceGuardScope(scope.c_str());
}

std::vector<sys::RecordedBox>& RecordedMessageBoxes()
{
    // Built on the first call, then the same list for the whole process.
    static std::vector<sys::RecordedBox> boxes;
    return boxes;
}

} // namespace testing_support
