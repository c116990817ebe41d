#include "ui/dialogue.h"

CDialogue* g_Dialogue = nullptr;

CDialogue::CDialogue(int mode)
{
    if (!g_Dialogue && mode == 0)
        g_Dialogue = this;
}

CDialogue::~CDialogue()
{
    if (g_Dialogue == this)
        g_Dialogue = nullptr;
}

void CDialogue::Update(float dt)
{
}

void CDialogue::Render()
{
}

void CDialogue::OnLostDevice()
{
}

void CDialogue::OnResetDevice()
{
}

bool CDialogue::StartConversation(const char* name, int line)
{
    return false;
}

void CDialogue::OnMouseDown(int x, int y)
{
}
