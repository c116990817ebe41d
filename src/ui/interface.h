// The interface: input routing, cursors, hotspot markers, the screen fade and the
// interface texts. (Not built yet: the calls the shell and the script engine make.)
#pragma once

#include <cstdint>

class CEventLoop;

class CInterface {
public:
    CInterface();
    virtual ~CInterface();
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    void Update(float dt);
    void Render();
    void OnKeyUp(int key);
    void OnChar(int character);
    void OnLeftButtonDown(int x, int y);
    void OnLeftButtonUp(int x, int y);
    void OnRightButtonDown(int x, int y);
    void OnRightButtonUp(int x, int y);
    void OnLostDevice();
    void OnResetDevice();

    // A full-screen fade: mode 1 to black (stays black), 2 from black; the end is
    // reported as "fade" to the listener (the global event loop when none is given).
    void StartScreenFade(int16_t mode, CEventLoop* listener, float speed);

    int16_t screenFadeMode = 0;    // 0 no fade
    float screenFadeAlpha = 0.0f;  // 0 to 255, the black quad's opacity
    float screenFadeSpeed = 0.0f;  // alpha units per second
    CEventLoop* fadeListener = nullptr;
};

extern CInterface* g_Interface;
