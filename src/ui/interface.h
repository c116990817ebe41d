// The interface: input routing, cursors, hotspot markers, the screen fade and the
// interface texts. (Not built yet: the shell's calls only.)
#pragma once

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
};

extern CInterface* g_Interface;
