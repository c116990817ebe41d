// Tutorial tips shown step by step. (Not built yet: the shell's calls only.)
#pragma once

class CTutorial {
public:
    CTutorial();
    virtual ~CTutorial();
    CTutorial(const CTutorial&) = delete;
    CTutorial& operator=(const CTutorial&) = delete;

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();
};

extern CTutorial* g_Tutorial;
