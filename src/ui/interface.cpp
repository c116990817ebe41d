#include "ui/interface.h"

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "base/eventlistener.h"

CInterface* g_Interface = nullptr;

CInterface::CInterface()
{
    LoadFonts();
}

CInterface::~CInterface()
{
    if (g_Interface == this)
        g_Interface = nullptr;
}

void CInterface::Update(float dt)
{
    blinkTimer -= dt;
    if (blinkTimer <= 0.0f) {
        blinkTimer = kBlinkSeconds;
        blinkFlag = blinkFlag ? 0 : 1;
    }
    if (screenFadeMode != 0)
        StepScreenFade(dt);
}

void CInterface::Render()
{
    if (screenFadeMode != 0)
        DrawShade(static_cast<int>(screenFadeAlpha), nullptr);
}

void CInterface::StepScreenFade(float dt)
{
    // To black the mode stays 1 once there, so the screen stays black (and input
    // blocked) until a fade from black has ended.
    bool ended = false;
    if (screenFadeMode == 2) {
        if (screenFadeAlpha > 0.0f) {
            screenFadeAlpha -= dt * screenFadeSpeed;
            if (screenFadeAlpha <= 0.0f) {
                screenFadeMode = 0;
                screenFadeAlpha = 0.0f;
                ended = true;
            }
        }
    } else if (screenFadeMode == 1 && screenFadeAlpha < 255.0f) {
        screenFadeAlpha += dt * screenFadeSpeed;
        if (screenFadeAlpha >= 255.0f) {
            screenFadeAlpha = 255.0f;
            ended = true;
        }
    }
    if (ended && fadeListener)
        fadeListener->CompleteEvent("fade");
}

void CInterface::OnKeyUp(int key)
{
}

void CInterface::OnChar(int character)
{
}

void CInterface::OnLeftButtonDown(int x, int y)
{
}

void CInterface::OnLeftButtonUp(int x, int y)
{
}

void CInterface::OnRightButtonDown(int x, int y)
{
}

void CInterface::OnRightButtonUp(int x, int y)
{
}

void CInterface::OnLostDevice()
{
    for (std::unique_ptr<CGameFont>& font : m_fonts) {
        if (font)
            font->OnLostDevice();
    }
}

void CInterface::OnResetDevice()
{
    for (std::unique_ptr<CGameFont>& font : m_fonts) {
        if (font)
            font->OnResetDevice();
    }
}

void CInterface::StartScreenFade(int16_t mode, CEventListener* listener, float speed)
{
    // A fade always restarts from its far end.
    screenFadeMode = mode;
    screenFadeSpeed = speed;
    screenFadeAlpha = mode == 1 ? 0.0f : 255.0f;
    fadeListener = listener ? listener : GameEventListener();
}

void CInterface::DrawShade(int alpha, const Rect* rect)
{
    if (alpha <= 0 || !Device)
        return;
    if (alpha > 255)
        alpha = 255;
    float left = -1.0f, top = -1.0f, right = 1025.0f, bottom = 769.0f;
    if (rect) {
        left = static_cast<float>(rect->left);
        right = static_cast<float>(rect->right);
        top = static_cast<float>(rect->top) + 1.0f;
        bottom = static_cast<float>(rect->bottom) + 1.0f;
    }
    gfx::FillRect(Device, left, top, right, bottom, static_cast<uint32_t>(alpha) << 24, gfx::Blend::Alpha);
}
