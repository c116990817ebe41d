// A thread's own standard error, for worker threads whose messages must come out
// where the main thread puts them rather than when the worker happens to write:
// the thread is given a file table of its own in which descriptor 2 is a memory
// file, so everything it writes there (its own warnings and those of the libraries
// it calls) is kept until the owner takes it and writes it out in its place.
#pragma once

#include <string>

namespace sys {

class CThreadErrorCapture {
public:
    CThreadErrorCapture() = default;
    CThreadErrorCapture(const CThreadErrorCapture&) = delete;
    CThreadErrorCapture& operator=(const CThreadErrorCapture&) = delete;

    // Called on the thread itself, for the rest of its life. The thread then sees
    // only the descriptors open when it began and those it opens itself: it must not
    // use a file or socket that another thread opens later. False when the system
    // refuses (a sandbox may): the thread keeps writing to the shared standard error.
    bool Begin();
    bool Active() const { return m_active; }
    // What the thread wrote to standard error since Begin or the last Take.
    std::string Take();

private:
    bool m_active = false;
};

} // namespace sys
