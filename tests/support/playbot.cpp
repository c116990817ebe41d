// The walkthrough's steps turned into input by looking at the live game (see playbot.h).
#include "support/playbot.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/shell.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/hog/puzzlehog.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace playthrough {

namespace {

constexpr int kWaitClickFrames = 30;       // a waiting player clicks on every half second
constexpr float kSkipWaitSeconds = 130.0f; // the skip button charges in two minutes
constexpr float kHintWaitSeconds = 50.0f;

int Middle(int low, int high)
{
    return (low + high) / 2;
}

// What holds the game until a click, and where a player clicks for it.
bool WaitsForClick(int* x, int* y)
{
    if (!g_EventLoop || !g_EventLoop->IsBusy())
        return false;
    if (g_EventLoop->IsCurrentEvent("conv") && g_Dialogue && g_Dialogue->line &&
        g_Dialogue->GetLineState() == kLineShown) {
        const Rect& box = g_Dialogue->GetTextBox();
        *x = Middle(box.left, box.right);
        *y = Middle(box.top, box.bottom);
        return true;
    }
    if (g_EventLoop->IsCurrentEvent("tutorial") && g_Tutorial && g_Tutorial->showing && g_Tutorial->step &&
        g_Tutorial->stepNumber >= 0) {
        *x = Middle(g_Tutorial->textBox.left, g_Tutorial->textBox.right);
        *y = Middle(g_Tutorial->textBox.top, g_Tutorial->textBox.bottom);
        return true;
    }
    if ((g_EventLoop->IsCurrentEvent("take") && g_InventoryBar && g_InventoryBar->takeItem) ||
        g_EventLoop->IsCurrentEvent("wait")) {
        *x = 512;
        *y = 300;
        return true;
    }
    return false;
}

// What holds the game, for a failure's message.
std::string Describe()
{
    std::string text = "top scene " + TopSceneName();
    if (g_EventLoop && g_EventLoop->GetCurrentEvent()) {
        const EventRecord* current = g_EventLoop->GetCurrentEvent();
        text += ", running \"" + current->command + " " + current->argument1 + "\"";
    }
    if (g_Interface && !g_Interface->IsInputAllowed())
        text += ", no input allowed";
    return text;
}

bool ParseNumber(const std::string& text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && *value >= 0.0 && *value < 100000.0;
}

} // namespace

void CPlayBot::Record(const std::string& kind, const std::vector<std::string>& args)
{
    Event event;
    event.frame = m_session.FrameNumber();
    event.kind = kind;
    event.args = args;
    if (kind != "stage" && kind != "expect" && kind != "quit" && kind != "restart" && !m_session.Give(event))
        m_failure = "the input " + FormatEvent(event) + " could not be given";
    m_events.push_back(std::move(event));
}

void CPlayBot::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
        m_session.Frame();
}

void CPlayBot::MoveTo(int x, int y)
{
    Record("move", {std::to_string(x), std::to_string(y)});
    Step();
}

void CPlayBot::Press(int x, int y)
{
    Record("down", {"L", std::to_string(x), std::to_string(y)});
    Step();
}

void CPlayBot::Release(int x, int y)
{
    Record("up", {"L", std::to_string(x), std::to_string(y)});
    Step();
}

void CPlayBot::Click(int x, int y)
{
    MoveTo(x, y);
    Press(x, y);
    Release(x, y);
}

bool CPlayBot::IsIdle()
{
    return g_Interface && g_Interface->IsInputAllowed() && g_EventLoop && !g_EventLoop->IsBusy() &&
           !(g_InventoryBar && g_InventoryBar->takeItem);
}

bool CPlayBot::Settle(float seconds)
{
    return WaitFor([] { return IsIdle(); }, seconds);
}

bool CPlayBot::WaitFor(const std::function<bool()>& test, float seconds)
{
    for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) {
        if (!m_session.IsRunning())
            return false;
        if (test())
            return true;
        int x = 0, y = 0;
        if (WaitsForClick(&x, &y) && m_session.FrameNumber() - m_lastClick >= kWaitClickFrames) {
            Click(x, y);
            m_lastClick = m_session.FrameNumber();
        } else {
            Step();
        }
    }
    return test();
}

bool CPlayBot::PointOn(CGameObject* object, int* x, int* y)
{
    if (!g_CurrentScene || !object)
        return false;
    const bool item = object->GetTypeTag() == kTagITEM;
    const auto picks = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= 1024 || py >= 768)
            return false;
        if (g_InventoryBar && g_CurrentScene->showsBar &&
            (g_InventoryBar->ButtonAt(px, py, false) >= 0 || g_InventoryBar->IsOverPanel(px, py)))
            return false;
        return (item ? g_CurrentScene->PickItem(px, py) : g_CurrentScene->PickObject(px, py, 0, false)) == object;
    };
    Rect area = object->m_hitRect;
    if (!object->m_polygon.empty())
        object->GetPolygonBounds(&area);
    if (area.right <= area.left || area.bottom <= area.top) {
        area.left = static_cast<int>(object->m_position.x);
        area.top = static_cast<int>(object->m_position.y);
        area.right = area.left + object->m_width;
        area.bottom = area.top + object->m_height;
    }
    const int cx = Middle(area.left, area.right), cy = Middle(area.top, area.bottom);
    if (picks(cx, cy)) {
        *x = cx;
        *y = cy;
        return true;
    }
    // Outwards from the middle, so the point found lies well inside the shape.
    for (int radius = 2; radius < 400; radius += 2) {
        for (int dy = -radius; dy <= radius; dy += 2) {
            for (int dx = -radius; dx <= radius; dx += 2) {
                if (std::abs(dx) != radius && std::abs(dy) != radius)
                    continue;
                if (cx + dx >= area.left && cx + dx < area.right && cy + dy >= area.top && cy + dy < area.bottom &&
                    picks(cx + dx, cy + dy)) {
                    *x = cx + dx;
                    *y = cy + dy;
                    return true;
                }
            }
        }
    }
    return false;
}

bool CPlayBot::ClickObject(CGameObject* object)
{
    int x = 0, y = 0;
    if (!PointOn(object, &x, &y)) {
        m_failure = std::string("no point picks ") + (object ? object->GetFileName() : "nothing");
        return false;
    }
    Click(x, y);
    return true;
}

CGameObject* CPlayBot::FindVisible(const std::string& name) const
{
    if (!g_CurrentScene)
        return nullptr;
    for (int i = 0;; ++i) {
        CGameObject* object = g_CurrentScene->FindObjectByName(name.c_str(), i);
        if (!object)
            break;
        if (object->IsVisible())
            return object;
    }
    for (int i = 0;; ++i) {
        CGameObject* object = g_CurrentScene->FindObject(name.c_str(), i, 0);
        if (!object)
            return nullptr;
        if (object->IsVisible() && !object->m_ignoreClicks)
            return object;
    }
}

bool CPlayBot::PressBarButton(int button, float seconds)
{
    // A charge that fills may bring a tip first, which takes the next click: the
    // press waits for the player to be free again.
    const auto usable = [&] { return g_InventoryBar && g_InventoryBar->IsButtonEnabled(button); };
    if (!RunUntil(usable, seconds) || !Settle() || !usable()) {
        m_failure = "the bar's button " + std::to_string(button) + " did not become usable (" + Describe() +
                    (g_InventoryBar && g_GameState
                         ? ", skip charge " + std::to_string(g_GameState->skipCharge) +
                               ", hint charge " + std::to_string(g_GameState->hintCharge) +
                               (g_InventoryBar->IsButtonVisible(button) ? "" : ", not shown")
                         : "") +
                    ")";
        return false;
    }
    const Rect& rect = g_InventoryBar->ButtonRect(button);
    Click(Middle(rect.left, rect.right), Middle(rect.top, rect.bottom));
    return true;
}

bool CPlayBot::Use(const std::string& itemName, const std::string& objectName)
{
    InventoryItem* item = g_InventoryBar ? g_InventoryBar->Model().FindItem(itemName.c_str()) : nullptr;
    if (!item || !CInventoryModel::IsInSlot(item)) {
        m_failure = "the item " + itemName + " is not in the bar";
        return false;
    }
    // The panel slides up while the mouse is on its handle.
    MoveTo(530, g_InventoryBar->panelClosedY + 30);
    if (!RunUntil([] { return g_InventoryBar->panelState == kPanelOpen; }, 5.0f)) {
        m_failure = "the bar's panel did not open";
        return false;
    }
    const Point16 corner = g_InventoryBar->CellCorner(item->state);
    Click(corner.x + 37, corner.y + 37);
    if (g_InventoryBar->Model().HeldItem() != item) {
        m_failure = "the item " + itemName + " was not taken up";
        return false;
    }
    CGameObject* object = FindVisible(objectName);
    if (!object) {
        m_failure = "no visible object " + objectName + " in " + TopSceneName();
        return false;
    }
    return ClickObject(object);
}

bool CPlayBot::Solve(const std::string& puzzle)
{
    CPuzzle* screen = g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
    if (!screen) {
        m_failure = "no puzzle is open in " + TopSceneName();
        return false;
    }
    if (!EqualsNoCase(screen->name, puzzle) && !EqualsNoCase(TopSceneName(), puzzle)) {
        m_failure = "the open screen is " + screen->name + " in " + TopSceneName();
        return false;
    }
    CScene* const scene = g_CurrentScene;
    bool known = false;
    const bool solved = SolveFromRules(*this, &known);
    if (!m_failure.empty())
        return false;
    // A screen the bot has no answer for (or none from this state) is skipped.
    if (!solved && g_CurrentScene == scene && !PressBarButton(kButtonSkip, kSkipWaitSeconds))
        return false;
    std::fprintf(stderr, "playbot: %s %s\n", puzzle.c_str(), solved ? "solved from its rules" : "skipped");
    // Solved when its scene has closed, or when its report has run (a list stays open).
    // A puzzle closes its close-up when solved; a find-the-objects list stays open
    // once its report has run.
    const bool list = screen->findTheObjects;
    const bool ended = WaitFor(
        [&] {
            if (g_CurrentScene != scene)
                return true;
            return list && IsIdle() && !screen->winHoldRunning && !screen->nameEventPending &&
                   static_cast<CPuzzleHog*>(screen)->List().IsComplete();
        },
        30.0f);
    if (!ended)
        m_failure = "the puzzle " + puzzle + " did not end (" + Describe() + ")";
    return ended && Settle();
}

bool CPlayBot::Quit()
{
    if (!PressBarButton(kButtonMenu, 1.0f) || !Settle())
        return false;
    CGameObject* quit = FindVisible("ingame_quit");
    if (!quit || !ClickObject(quit) || !Settle())
        return false;
    CGameObject* yes = FindVisible("button_yes");
    if (!yes || !ClickObject(yes))
        return false;
    if (!RunUntil([&] { return !m_session.IsRunning(); }, 10.0f)) {
        m_failure = "the game did not end";
        return false;
    }
    Record("quit", {});
    return true;
}

bool CPlayBot::PlayStep(const Line& step)
{
    const std::vector<std::string>& w = step.words;
    const std::string& verb = w[0];
    const size_t count = w.size();
    const bool settles = verb != "wait" && verb != "key" && verb != "type" && verb != "expect" &&
                         verb != "restart" && verb != "click" && verb != "stage";
    if (settles && !Settle()) {
        m_failure = "the game did not come to rest (" + Describe() + ")";
        return false;
    }
    if (verb == "stage" && count == 2) {
        // A stage waits as every step does, but a movie that has started since the
        // last stage is a moment of its own: the stage is taken while it plays.
        const auto playingMovie = []() -> const CMovie* {
            return g_CurrentScene && g_CurrentScene->movie ? g_CurrentScene->movie.get() : nullptr;
        };
        if (!WaitFor([&] { return IsIdle() || (playingMovie() && playingMovie() != m_stagedMovie); }, 60.0f)) {
            m_failure = "the game did not come to rest (" + Describe() + ")";
            return false;
        }
        m_stagedMovie = playingMovie();
        Record("stage", {w[1]});
        return true;
    }
    if (verb == "expect" && count >= 2) {
        std::vector<std::string> args(w.begin() + 1, w.end());
        Record("expect", args);
        m_failure = m_session.Check(args);
        return m_failure.empty();
    }
    if (verb == "click" && count == 4 && w[1] == "XY") {
        if (!Settle())
            return false;
        Click(std::atoi(w[2].c_str()), std::atoi(w[3].c_str()));
        return true;
    }
    if (verb == "click" && count == 2) {
        if (!Settle())
            return false;
        CGameObject* object = FindVisible(w[1]);
        if (!object) {
            m_failure = "no visible object " + w[1] + " in " + TopSceneName();
            return false;
        }
        return ClickObject(object);
    }
    if (verb == "use" && count == 3)
        return Use(w[1], w[2]);
    if (verb == "key" && count == 2) {
        if (!KeyOfName(w[1])) {
            m_failure = "no key " + w[1];
            return false;
        }
        Record("key", {w[1]});
        Step();
        return m_failure.empty();
    }
    if (verb == "type" && !step.rest.empty()) {
        for (const char c : step.rest) {
            Record("char", {c == ' ' ? std::string("space") : std::string(1, c)});
            Step();
        }
        return m_failure.empty();
    }
    if (verb == "wait" && count == 2) {
        double seconds = 0.0;
        if (!ParseNumber(w[1], &seconds)) {
            m_failure = "no time to wait";
            return false;
        }
        Step(static_cast<int>(seconds * kFramesPerSecond + 0.5));
        return true;
    }
    if (verb == "idle" && count == 1)
        return true;
    if (verb == "solve" && count == 2)
        return Solve(w[1]);
    if (verb == "skip" && count == 1)
        return PressBarButton(kButtonSkip, kSkipWaitSeconds);
    if (verb == "hint" && count == 1)
        return PressBarButton(kButtonHint, kHintWaitSeconds);
    if (verb == "quit" && count == 1)
        return Quit();
    if (verb == "restart" && count == 1) {
        Record("restart", {});
        m_session.Stop();
        if (!m_session.Start()) {
            m_failure = "the shell did not start again";
            return false;
        }
        return true;
    }
    m_failure = "no step \"" + verb + "\" of that form";
    return false;
}

bool CPlayBot::Play(const std::vector<Line>& steps, std::string* error)
{
    m_events.clear();
    m_failure.clear();
    if (!m_session.IsStarted() && !m_session.Start()) {
        *error = "the shell did not start";
        return false;
    }
    for (const Line& step : steps) {
        if (!PlayStep(step) || !m_failure.empty()) {
            *error = "line " + std::to_string(step.number) + " (" + step.words[0] + (step.rest.empty() ? "" : " ") +
                     step.rest + "), frame " + std::to_string(m_session.FrameNumber()) + ": " +
                     (m_failure.empty() ? "failed" : m_failure);
            return false;
        }
    }
    return true;
}

std::string CPlayBot::RecordingText() const
{
    std::string text =
        "# Made by build/bin/playbot from sample/playthrough/walkthrough.txt (make recording); do not edit.\n"
        "# One event a line, FRAME KIND ARGS, given before that frame runs; frames of 16 ms counted from\n"
        "# the first start, on across the restart. Kinds: move X Y, down L|R X Y, up L|R X Y (pixels of\n"
        "# the 1024x768 screen), key NAME, char C (space for a blank), stage NAME, expect ... (as the\n"
        "# walkthrough has it), quit (the game has ended by then), restart (it starts again on the same\n"
        "# save folder). The whole format: tests/support/playthrough.h.\n";
    for (const Event& event : m_events)
        text += FormatEvent(event) + "\n";
    return text;
}

} // namespace playthrough
