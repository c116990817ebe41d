// Stand-ins for the shell's variables and services that the script engine and the
// game state use, until the shell lands (then this file goes).
char WindowTitle[256] = "";
float MouseX = 512.0f;
float MouseY = 384.0f;

void DestroyGameWindow()
{
}

void SetGammaLevel(int level)
{
}
