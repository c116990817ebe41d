// Inside the shell: each call into a manager is told to the call observer, when one
// is set, so that the routing of messages and device events can be checked while
// the managers are still empty. The game sets none; then a call costs one pointer test.
#pragma once

#include <climits>

// The call ("Interface.OnChar") and its integer arguments; INT_MIN for one not given.
using ShellCallObserver = void (*)(const char* call, int argument, int second);
void SetShellCallObserver(ShellCallObserver observer);

void ShellTrace(const char* call, int argument = INT_MIN, int second = INT_MIN);
