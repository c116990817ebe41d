// The narrow face of the script's event loop: the parts whose work takes time (the
// screen fade, a scene change, a sound, a movie) report its end through it, so they
// need not include the interpreter that started the work.
#pragma once

class CEventListener {
public:
    // Ends the running command when its word (and argument 1, when given) match.
    virtual void CompleteEvent(const char* command, const char* argument1 = nullptr) = 0;

protected:
    ~CEventListener() = default;
};

// The game's event loop; null while none exists.
CEventListener* GameEventListener();
