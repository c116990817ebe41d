// The shell variables that the parts following the mouse or the pause read directly
// (the window procedure and activation write them; the shell defines them). They lie
// below their readers so that the interface and the scene objects need not include
// the shell.
#pragma once

extern float MouseX;         // logical screen pixels; 512, 384 before the first move
extern float MouseY;
extern bool IsAppPaused;     // a windowed game frozen behind the pause notice
extern bool IsCursorOutside; // windowed: the mouse was last seen outside the client area
