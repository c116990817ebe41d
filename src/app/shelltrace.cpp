// The shell's call observer.
#include "app/shelltrace.h"

namespace {
ShellCallObserver g_Observer = nullptr;
}

// Replaces the one observer slot without locking; a null pointer turns the telling off again.
void SetShellCallObserver(ShellCallObserver observer)
{
    g_Observer = observer;
}

void ShellTrace(const char* call, int argument, int second)
{
    if (g_Observer)
        g_Observer(call, argument, second);
}
