// Inside the shell: notes each call into a manager for the tests (see
// shell_test::Calls); nothing in the game build.
#pragma once

#include <climits>

#if MARROWICK_TEST_HOOKS
void ShellTrace(const char* call, int argument = INT_MIN, int second = INT_MIN);
#else
inline void ShellTrace(const char*, int = INT_MIN, int = INT_MIN)
{
}
#endif
