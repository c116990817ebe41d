// The calls into the shell that the screens and the script make: the display's
// full-screen switch and gamma, the cursor, the mouse capture and the end of the
// game. The shell defines them, so that their callers need not include it.
#pragma once

// Switches the display between full screen and a window at once, flipping the
// full-screen option.
void ToggleFullscreen();
// Sets the gamma ramp of a level from 0 to 10 (5 is the identity); full screen only.
void SetGammaLevel(int level);
// Shows the game's cursor or the system's as the options and the mouse position say;
// false while the mouse is outside the window (or the game paused or minimised).
bool UpdateCursor();
// While captured, the game window follows the mouse outside its client area too (a
// slider held down); ReleaseMouse frees it.
void CaptureMouse();
void ReleaseMouse();
// Closes the game window, which ends the frame loop.
void DestroyGameWindow();
