// The shell variables that the parts following the mouse or the pause read directly
// (the window procedure and activation write them; the shell defines them), and what
// start-up learns of the desktop and the window title. They lie below their readers
// so that the interface, the scene objects, the screens and the game state need not
// include the shell.
#pragma once

#include <cstdint>

extern float MouseX;         // logical screen pixels; 512, 384 before the first move
extern float MouseY;
extern bool IsAppPaused;     // a windowed game frozen behind the pause notice
extern bool IsCursorOutside; // windowed: the mouse was last seen outside the client area
extern int32_t DesktopWidth; // desktop size, taken at start-up
extern int32_t DesktopHeight;
extern char WindowTitle[256]; // the "title" interface text; it also names the save folder
