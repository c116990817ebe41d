// The screen base (see puzzle.h).
#include "scene/puzzle.h"

#include "backend/gfx/screen.h"
#include "base/eventlistener.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "script/numbers.h"

namespace {

constexpr size_t kMaxScreenName = 31;

} // namespace

CPuzzle::CPuzzle()
{
}

CPuzzle::~CPuzzle()
{
    ResetScreenViewport();
}

bool CPuzzle::SceneIsCurrent() const
{
    return scene && scene == g_CurrentScene;
}

void CPuzzle::StepFrame(float dt)
{
    if (SceneIsCurrent() && winHoldRunning) {
        winHoldTimer += dt;
        if (winHoldTimer >= kWinHoldSeconds) {
            winHoldRunning = false;
            if (CEventListener* listener = GameEventListener())
                listener->CompleteEvent("win");
        }
    }
    Update(dt);
}

void CPuzzle::Update(float)
{
    if (SceneIsCurrent() && nameEventPending)
        PostNameEvent();
}

void CPuzzle::DrawOver()
{
}

void CPuzzle::DrawAtOverlayDepth()
{
}

void CPuzzle::DrawCompletion()
{
}

void CPuzzle::OnMouseDown(int16_t, int16_t)
{
}

bool CPuzzle::IgnorePoint(int16_t, int16_t)
{
    return false;
}

void CPuzzle::OnMouseUp(int16_t, int16_t)
{
}

void CPuzzle::OnChar(int)
{
}

void CPuzzle::OnLostDevice()
{
}

void CPuzzle::OnResetDevice()
{
}

void CPuzzle::OnAction(const char* word, const char*)
{
    if (word && EqualsNoCase(word, "win"))
        StartWinHold();
}

bool CPuzzle::TestAction(const char*, const char*)
{
    return false;
}

void CPuzzle::Open(const char* screenName, CScene* owner)
{
    scene = owner;
    name = screenName ? screenName : "";
    if (name.size() > kMaxScreenName)
        name.resize(kMaxScreenName);
    // The save slot is the fourth column of the screen's puzzles row; a screen
    // without a row (menus, dialogs, the journal) gets 0 and does not use it.
    std::string column4;
    GetNodeEvent(name.c_str(), nullptr, nullptr, &column4, nullptr);
    const int slot = ReadInteger(column4);
    saveSlot = 0;
    if (slot < 0 || slot >= kPuzzleSaveSlots) {
        // The profile holds sixteen blocks; a slot past them would write outside it.
        Warn(WarnArea::kScene, "screen \"%s\": save slot %d is outside 0 to 15; slot 0 is used",
             name.c_str(), slot);
    } else {
        saveSlot = static_cast<int16_t>(slot);
    }
}

CGameObject* CPuzzle::GetHintObject()
{
    return nullptr;
}

bool CPuzzle::HasHintObject()
{
    return false;
}

void CPuzzle::DrawUnder()
{
}

bool CPuzzle::ClipTo(int32_t x, int32_t y, int32_t width, int32_t height)
{
    viewportSaved = false;
    if (!Device || x < 0 || y < 0 || width <= 0 || height <= 0)
        return false;
    GetScreenViewport(&savedViewport);
    viewportSaved = true;
    const gfx::Viewport board = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                 static_cast<uint32_t>(height), 0.0f, 1.0f};
    SetScreenViewport(&board);
    return true;
}

void CPuzzle::EndClip()
{
    if (!viewportSaved)
        return;
    SetScreenViewport(&savedViewport);
    viewportSaved = false;
}

bool CPuzzle::SkipBlocked()
{
    return false;
}

bool CPuzzle::HidesCursor()
{
    return false;
}

void CPuzzle::Reload()
{
}

void CPuzzle::StartWinHold()
{
    winHoldRunning = true;
    winHoldTimer = 0.0f;
}

void CPuzzle::PostNameEvent()
{
    if (!g_EventLoop)
        return;
    // A solve found while a script runs would otherwise never be reported, and the
    // screen, already in its solved state, would not try again.
    if (g_EventLoop->IsBusy()) {
        nameEventPending = true;
        return;
    }
    nameEventPending = false;
    g_EventLoop->AddEvents(("event " + name).c_str(), nullptr);
}
