// The narrow face of the script's event loop: the parts whose work takes time (the
// screen fade, a scene change, a sound, a movie, an object's fade, zoom or animation)
// report its end through it, and the object factory the deletion of an object, so
// they need not include the interpreter that started the work.
#pragma once

class CEventListener {
public:
    // Ends the running command when its word (and argument 1, when given) match and
    // the command waits for no one source (object, sound or screen fade) in particular.
    virtual void CompleteEvent(const char* command, const char* argument1 = nullptr) = 0;
    // The report of one object (its fade, zoom or animation), one sound (its end) or
    // the screen fade: ends the running command when its word matches and the command
    // waits for that one. Another's late report never ends it.
    virtual void CompleteEventFrom(const void* source, const char* command) = 0;
    // An object is being deleted: the queued commands' "this" no longer names it.
    virtual void ForgetObject(const void* object) = 0;

protected:
    ~CEventListener() = default;
};

// The game's event loop; null while none exists.
CEventListener* GameEventListener();
