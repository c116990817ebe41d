// Process entry: everything else lives in the engine library.
#include "app/shell.h"
#include "backend/sys/window.h"

int main(int argc, char** argv)
{
    // SDL first, so that SIGTERM becomes the close command from the very start.
    sys::Init();
    const int status = WinMain();
    sys::Shutdown();
    return status;
}
