#include "ui/interface.h"

#include "script/eventloop.h"

CInterface* g_Interface = nullptr;

CInterface::CInterface()
{
    g_Interface = this;
    LoadFonts();
}

CInterface::~CInterface()
{
    if (g_Interface == this)
        g_Interface = nullptr;
}

void CInterface::Update(float dt)
{
}

void CInterface::Render()
{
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

void CInterface::StartScreenFade(int16_t mode, CEventLoop* listener, float speed)
{
    // A fade always restarts from its far end.
    screenFadeMode = mode;
    screenFadeSpeed = speed;
    screenFadeAlpha = mode == 1 ? 0.0f : 255.0f;
    fadeListener = listener ? listener : g_EventLoop;
}
