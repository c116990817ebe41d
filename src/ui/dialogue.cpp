#include "ui/dialogue.h"

CDialogue* g_Dialogue = nullptr;

CDialogue::CDialogue(int mode)
{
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
