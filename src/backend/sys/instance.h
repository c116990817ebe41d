// The single-instance guard: a name that only one process of the same user can
// hold at a time, released when the process ends (however it ends).
#pragma once

namespace sys {

struct CInstanceGuard;
using HANDLE = CInstanceGuard*;

// Null when no guard can be made (an empty name, or no socket); then start-up goes
// on without one. Otherwise a handle, with *alreadyExists telling whether another
// holder has the name (the handle then holds nothing and is only to be closed).
HANDLE CreateInstanceGuard(const char* name, bool* alreadyExists);
void CloseInstanceGuard(HANDLE guard);
// Names are held per user; a scope narrows them further, so that processes that run
// side by side on purpose (test programs) keep their guards to themselves. Empty
// (the default): the user's scope, which every copy of the game shares.
void SetInstanceGuardScope(const char* scope);

} // namespace sys
