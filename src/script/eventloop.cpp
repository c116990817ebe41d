// The event loop. Reports may arrive from inside a command's own call (a scene that
// opens while the screen is black reports at once), so a command is run from a copy of
// its record, "completes at once" only if that very command still runs, and the
// chaining of "fade"/"waitfor" after a completion is a loop, so that the journal unlock
// and the save of an emptied queue happen once. Command words reach their handlers
// through one table, which data-lint reads as well, so the two never disagree.
#include "script/eventloop.h"

#include <cstdio>

#include "base/shellcalls.h"
#include "base/shellstate.h"
#include "base/timer.h"
#include "base/warning.h"
#include "objects/gameobject.h"
#include "objects/objanim.h"
#include "objects/objbink.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/nodedata.h"
#include "script/numbers.h"
#include "script/scriptwarnings.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

CEventLoop* g_EventLoop = nullptr;

namespace {

// "event NAME" expands named scripts in place. An event that expands itself (directly or
// through others) would never end, and names used several times at each level would
// branch exponentially; expansion stops at a cycle, a depth and a total.
constexpr int kMaxExpansionDepth = 32;
constexpr int kMaxExpansions = 1024;
// A scene's start script that runs "event scene" again would keep the queue busy, and
// input blocked, for ever; runs of it in a row (the queue never empty between) stop here.
constexpr int kMaxSceneEvents = 64;
// Likewise a start script that changes to its own scene, or opens it over itself: each
// start queues the next, so the queue never empties (and the stack may grow without
// end). Scenes opened in a row beyond this bound are refused.
constexpr int kMaxSceneStarts = 16;
constexpr float kScreenFadeSpeed = 1000.0f;
constexpr float kMovieSkipDelay = 0.25f;
constexpr int kMaxSceneName = 31;

bool Is(const std::string& word, const char* expected)
{
    return EqualsNoCase(word, expected);
}

// The command as a script gives it: its word and every argument it has.
std::string RecordText(const EventRecord& record)
{
    std::string text = record.command;
    for (const std::string* argument : {&record.argument1, &record.argument2, &record.argument3, &record.argument4}) {
        if (!argument->empty())
            text.append(" ").append(*argument);
    }
    return text;
}

// Decision for the whole project: a command whose part starts nothing ends at once
// and says so once on stderr, instead of holding the queue (and input) for ever. The
// whole command is named, since what it lacks may be any argument ("fade out door").
void WarnAtOnce(const EventRecord& record, const char* why)
{
    Warn(WarnArea::kScript, "script \"%s\": %s; completed at once", RecordText(record).c_str(), why);
}

// The words of "sound" that make its sound loop, and the sound group each plays in.
struct LoopingSound {
    const char* word;
    int group;
};
constexpr LoopingSound kLoopingSounds[] = {{"loop", 0}, {"music", 1}, {"ambient", 4}};

const LoopingSound* FindLoopingSound(std::string_view word)
{
    for (const LoopingSound& sound : kLoopingSounds) {
        if (EqualsNoCase(word, sound.word))
            return &sound;
    }
    return nullptr;
}

CGameObject* FindNamedObject(const std::string& name, int index)
{
    if (!g_CurrentScene)
        return nullptr;
    return g_CurrentScene->FindObject(name.c_str(), index, 0);
}

CPuzzle* CurrentScreen()
{
    return g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
}

// "pause" and "resume" act on a video object only; other objects are left alone.
void PauseVideo(const EventRecord& record, bool pause)
{
    CGameObject* object = FindNamedObject(record.argument1, 0);
    if (!object) {
        WarnAtOnce(record, "no such object");
    } else if (CObjBink* video = dynamic_cast<CObjBink*>(object)) {
        if (pause)
            video->Pause();
        else
            video->Resume();
    }
}

} // namespace

bool IsLoopingSoundWord(std::string_view word)
{
    return FindLoopingSound(word) != nullptr;
}

CEventLoop::CEventLoop()
{
}

CEventLoop::~CEventLoop()
{
    ClearEvents();
    if (g_EventLoop == this)
        g_EventLoop = nullptr;
}

// ---- adding ------------------------------------------------------------------------

void SplitCommandList(const char* commands, std::vector<ScriptPiece>& pieces)
{
    pieces.clear();
    const std::string text = commands ? commands : "";
    bool collecting = false;
    std::string condition;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ',')
            ++i;
        if (i == text.size())
            break;
        size_t end = text.find(',', i);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(i, end - i);
        i = end;

        if (collecting) {
            condition += ',';
            condition += item;
        } else if (const size_t open = item.find('('); open != std::string::npos) {
            condition = item.substr(open + 1);
            collecting = true;
        } else {
            pieces.push_back({false, true, item});
            continue;
        }
        const size_t close = condition.find(')');
        if (close != std::string::npos) {
            condition.resize(close);
            pieces.push_back({true, true, condition});
            collecting = false;
        }
    }
    if (collecting)
        pieces.push_back({true, false, condition});
}

bool CommandListHas(const std::string& text, const char* word, const char* argument1)
{
    std::vector<ScriptPiece> pieces;
    SplitCommandList(text.c_str(), pieces);
    for (const ScriptPiece& piece : pieces) {
        std::string command, first;
        SplitTokens(piece.text.c_str(), " ", &command, &first);
        if (!piece.isCondition && EqualsNoCase(command, word) && EqualsNoCase(first, argument1))
            return true;
    }
    return false;
}

void CEventLoop::AddEvents(const char* commands, CGameObject* object)
{
    m_this = object;
    const CScriptText script("script", commands ? commands : "");
    // Each condition is decided now, not when the commands run, and opens or closes
    // the gate for the items after it until the next condition.
    std::vector<ScriptPiece> pieces;
    SplitCommandList(commands, pieces);
    bool gate = true;
    for (const ScriptPiece& piece : pieces) {
        if (!piece.isCondition) {
            if (gate)
                AddEvent(piece.text.c_str());
        } else if (piece.isClosed) {
            gate = EvaluateCondition(piece.text.c_str());
        } else {
            WarnInScript("the condition \"(" + piece.text + "\" is never closed; the commands after it are dropped");
        }
    }
}

void CEventLoop::AddEvent(const char* item)
{
    std::string command, argument1, argument2, argument3, argument4;
    SplitTokens(item ? item : "", " ", &command, &argument1, &argument2, &argument3, &argument4);
    DebugNote(WarnArea::kScript, "queued: %s %s", command.c_str(), argument1.c_str());
    if (command.empty())
        return;
    if (!FindCommand(command))
        WarnInScript("unknown command \"" + command + "\"; it does nothing");
    if (Is(command, "event") && !Is(argument1, "scene")) {
        AddNamedEvent(argument1.c_str());
        return;
    }
    QueueEvent(command.c_str(), argument1.c_str(), argument2.c_str(), argument3.c_str(),
               argument4.c_str());
}

void CEventLoop::AddNamedEvent(const char* name)
{
    const std::string event = name ? name : "";
    if (m_expanding.empty())
        m_expansions = 0;
    const char* refusal = nullptr;
    if (m_expanding.size() >= kMaxExpansionDepth)
        refusal = "events nest too deep";
    else if (++m_expansions > kMaxExpansions)
        refusal = "too many events expanded";
    for (const std::string& open : m_expanding) {
        if (EqualsNoCase(open, event))
            refusal = "the event expands itself";
    }
    if (refusal) {
        Warn(WarnArea::kScript, "script \"event %s\": %s, not expanded", event.c_str(), refusal);
        m_this = nullptr; // as the expansion would have set it
        return;
    }
    const std::string script = GetNodeEvent(event.c_str());
    m_expanding.push_back(event);
    AddEvents(script.c_str(), nullptr);
    m_expanding.pop_back();
}

void CEventLoop::QueueEvent(const char* command, const char* argument1, const char* argument2,
                            const char* argument3, const char* argument4)
{
    EventRecord record;
    record.command = command ? command : "";
    record.argument1 = argument1 ? argument1 : "";
    record.argument2 = argument2 ? argument2 : "";
    record.argument3 = argument3 ? argument3 : "";
    record.argument4 = argument4 ? argument4 : "";
    // The game as it stands before a script changes anything: what a game ended in the
    // middle of the script keeps.
    if (!IsBusy() && g_GameState)
        g_GameState->KeepRestingProfile();
    m_queue.push_back(std::move(record));
}

void CEventLoop::ClearEvents()
{
    m_queue.clear();
    m_current = nullptr;
    m_awaited = nullptr;
    m_awaitedGone = false;
    m_waitTimer = 0.0f;
    m_sceneEvents = 0;
    m_sceneStarts = 0;
}

// ---- state -------------------------------------------------------------------------

bool CEventLoop::IsBusy() const
{
    return m_current || !m_queue.empty();
}

bool CEventLoop::IsCurrentEvent(const char* command, const char* argument1) const
{
    if (!m_current || !command || !EqualsNoCase(m_current->command, command))
        return false;
    return !argument1 || EqualsNoCase(m_current->argument1, argument1);
}

// ---- running -----------------------------------------------------------------------

void CEventLoop::Update(float dt)
{
    if (!m_current) {
        if (!m_queue.empty())
            SpawnNextEvent();
        return;
    }
    if (m_awaitedGone) {
        m_awaitedGone = false;
        const EventRecord record = *m_current;
        WarnAtOnce(record, "the object it waits for was deleted");
        Complete(record.command.c_str(), nullptr);
        return;
    }
    if (m_waitTimer > 0.0f) {
        m_waitTimer -= dt;
        if (m_waitTimer <= 0.0f) {
            m_waitTimer = 0.0f;
            const std::string command = m_current->command;
            const std::string argument1 = m_current->argument1;
            CompleteEvent(command.c_str(), argument1.c_str());
        }
    }
}

void CEventLoop::SpawnNextEvent()
{
    if (m_queue.empty())
        return;
    m_current = &m_queue.front();
    const uint32_t serial = ++m_serial;
    // The parts called below may complete, clear or extend the queue; work on a copy.
    const EventRecord record = *m_current;
    DebugNote(WarnArea::kScript, "runs: %s %s %s %s %s", record.command.c_str(), record.argument1.c_str(),
              record.argument2.c_str(), record.argument3.c_str(), record.argument4.c_str());
    // What the command finds missing ("tag" of a tag the table lacks) is told as of it.
    const std::string text = RecordText(record);
    const CScriptText script("script", text);
    if (RunCommand(record))
        CompleteAtOnce(serial, record.command);
}

void CEventLoop::CompleteAtOnce(uint32_t serial, const std::string& command)
{
    if (m_current && m_serial == serial)
        CompleteEvent(command.c_str(), nullptr);
}

void CEventLoop::CompleteEvent(const char* command, const char* argument1)
{
    // The screen fade's end, say, must not end a fade of an object that goes on.
    if (m_awaited)
        return;
    Complete(command, argument1);
}

void CEventLoop::CompleteEventFrom(const void* source, const char* command)
{
    // An animation, sound or fade started earlier (by "playa", "sounda" or "fadea", by
    // an object, or by a script that a click cleared) still reports its end: only the
    // object, sound or screen fade the command waits for ends it.
    if (!source || source != m_awaited)
        return;
    Complete(command, nullptr);
}

void CEventLoop::ForgetObject(const void* object)
{
    if (m_this == object)
        m_this = nullptr;
    // Completed later, not here: the deletion may be part of a scene's teardown, where
    // starting the next commands would act on a half-closed scene.
    if (m_awaited && m_awaited == object) {
        m_awaited = nullptr;
        m_awaitedGone = true;
    }
}

void CEventLoop::Complete(const char* command, const char* argument1)
{
    if (!IsCurrentEvent(command, argument1))
        return;
    DebugNote(WarnArea::kScript, "done: %s (the running command: %s)", command, m_current->command.c_str());
    FinishCurrent();
    if (m_completing)
        return; // a chained command ended at once; the loop below goes on

    m_completing = true;
    while (!m_current && !m_queue.empty()) {
        const std::string& next = m_queue.front().command;
        if (!Is(next, "fade") && !Is(next, "waitfor"))
            break;
        SpawnNextEvent();
    }
    m_completing = false;
    if (!m_current && m_queue.empty())
        OnQueueEmptied();
}

void CEventLoop::FinishCurrent()
{
    if (Is(m_current->command, "scene"))
        m_this = nullptr;
    m_queue.pop_front();
    m_current = nullptr;
    m_awaited = nullptr;
    m_awaitedGone = false;
    // A wait left over (a skipped movie that also ended by itself) must not end the
    // next command.
    m_waitTimer = 0.0f;
}

void CEventLoop::OnQueueEmptied()
{
    m_sceneEvents = 0;
    m_sceneStarts = 0;
    if (UnlockJournalEntries() && g_InventoryBar)
        g_InventoryBar->journalNotice = 5.0f;
    if (g_GameState)
        g_GameState->SaveProfile();
}

// ---- hooks -------------------------------------------------------------------------

void CEventLoop::StartMovieSkip()
{
    m_waitTimer = kMovieSkipDelay;
    if (g_SceneManager)
        g_SceneManager->restartMusic = 1;
}

void CEventLoop::OnMouseDown(int x, int y)
{
    if (!m_current)
        return;
    if (g_Dialogue && g_Dialogue->showing && g_Dialogue->line)
        g_Dialogue->OnMouseDown(x, y);
    if (g_Tutorial && g_Tutorial->showing && g_Tutorial->step)
        g_Tutorial->OnMouseDown(static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (IsCurrentEvent("waitfor", "movie") && m_waitTimer == 0.0f && g_CurrentScene) {
        const CMovie* movie = g_CurrentScene->movie.get();
        const int mouseX = static_cast<int>(MouseX);
        const int mouseY = static_cast<int>(MouseY);
        if (movie && movie->subtitles && movie->skipRect.Contains(mouseX, mouseY))
            StartMovieSkip();
    }
    if (IsCurrentEvent("take") && g_InventoryBar)
        g_InventoryBar->SkipTakeHold();
    if (IsCurrentEvent("wait") && Is(m_current->argument2, "click"))
        m_waitTimer = 0.001f;
}

void CEventLoop::OnChar(int character)
{
    if ((character == 27 || character == 32) && IsCurrentEvent("waitfor", "movie") && m_waitTimer == 0.0f)
        StartMovieSkip();
}

// ---- the command table -------------------------------------------------------------

std::span<const ScriptCommand> CEventLoop::Commands()
{
    using L = CEventLoop;
    using A = CommandArguments;
    static constexpr ScriptCommand kTable[] = {
        {"action", &L::RunAction, false, A::Free},
        {"clear", &L::RunClear, false, A::Free},
        {"conv", &L::RunConv, true, A::Conversation},
        {"event", &L::RunEvent, false, A::Event},
        {"fade", &L::RunFade, true, A::Free},
        {"fadea", &L::RunFade, false, A::Free},
        {"gamma", &L::RunGamma, false, A::Free},
        {"hide", &L::RunHide, false, A::Free},
        {"hint", &L::RunHint, false, A::Free},
        {"movie", &L::RunMovie, false, A::Movie},
        {"node", &L::RunNode, false, A::Node},
        {"pause", &L::RunPause, false, A::Free},
        {"resume", &L::RunResume, false, A::Free},
        {"play", &L::RunPlay, true, A::Free},
        {"playa", &L::RunPlay, false, A::Free},
        {"quit", &L::RunQuit, false, A::Free},
        {"reset", &L::RunReset, false, A::Free},
        {"scene", &L::RunScene, true, A::Scene},
        {"show", &L::RunShow, false, A::Free},
        {"skip", &L::RunSkip, false, A::Free},
        {"sound", &L::RunSound, true, A::Sound},
        {"sounda", &L::RunSound, false, A::Sound},
        {"stop", &L::RunStop, false, A::Free},
        {"tag", &L::RunTag, false, A::Tag},
        {"take", &L::RunTake, true, A::Item},
        {"tutorial", &L::RunTutorial, true, A::Tip},
        {"update", &L::RunUpdate, false, A::Free},
        {"use", &L::RunUse, false, A::ItemOrThis},
        {"wait", &L::RunWait, true, A::Wait},
        {"waitfor", &L::RunWaitFor, true, A::WaitFor},
        {"win", &L::RunWin, true, A::Free},
        {"zoom", &L::RunZoom, true, A::Free},
        {"zooma", &L::RunZoom, false, A::Free},
    };
    return kTable;
}

const ScriptCommand* CEventLoop::FindCommand(std::string_view word)
{
    for (const ScriptCommand& command : Commands()) {
        if (EqualsNoCase(word, command.word))
            return &command;
    }
    return nullptr;
}

bool CEventLoop::RunCommand(const EventRecord& record)
{
    const ScriptCommand* command = FindCommand(record.command);
    if (!command)
        return true;
    const bool atOnce = (this->*command->run)(record, command->waits);
    return atOnce || !command->waits;
}

bool CEventLoop::RunAction(const EventRecord& record, bool)
{
    if (CPuzzle* screen = CurrentScreen())
        screen->OnAction(record.argument1.c_str(), record.argument2.c_str());
    else
        WarnAtOnce(record, "no current screen");
    return true;
}

bool CEventLoop::RunClear(const EventRecord&, bool)
{
    if (g_InventoryBar)
        g_InventoryBar->Model().DropHeldItem();
    return true;
}

bool CEventLoop::RunConv(const EventRecord& record, bool)
{
    const std::string& b = record.argument2;
    const int line = b.empty() ? -1 : ReadInteger(b);
    if (g_Dialogue && g_Dialogue->StartConversation(record.argument1.c_str(), line))
        return false;
    WarnAtOnce(record, "no such conversation line");
    return true;
}

bool CEventLoop::RunEvent(const EventRecord& record, bool)
{
    // "event NAME" was expanded when it was added; only "event scene" is queued.
    if (!Is(record.argument1, "scene"))
        return true;
    if (!g_CurrentScene) {
        WarnAtOnce(record, "no current scene");
    } else if (++m_sceneEvents > kMaxSceneEvents) {
        if (m_sceneEvents == kMaxSceneEvents + 1)
            Warn(WarnArea::kScript, "script \"%s\": the scene's script runs itself without end; not run again",
                 RecordText(record).c_str());
    } else {
        g_CurrentScene->RunEvent();
    }
    return true;
}

bool CEventLoop::RunGamma(const EventRecord&, bool)
{
    if (g_GameState)
        SetGammaLevel(g_GameState->options.gammaLevel);
    return true;
}

bool CEventLoop::RunHide(const EventRecord& record, bool)
{
    CGameObject* object =
        Is(record.argument1, "this") ? m_this : FindNamedObject(record.argument1, ReadInteger(record.argument2));
    if (object)
        object->Hide();
    else
        WarnAtOnce(record, "no such object");
    return true;
}

bool CEventLoop::RunPause(const EventRecord& record, bool)
{
    PauseVideo(record, true);
    return true;
}

bool CEventLoop::RunResume(const EventRecord& record, bool)
{
    PauseVideo(record, false);
    return true;
}

bool CEventLoop::RunQuit(const EventRecord&, bool)
{
    DestroyGameWindow();
    return true;
}

bool CEventLoop::RunReset(const EventRecord&, bool)
{
    if (g_GameState)
        g_GameState->ResetProfile();
    return true;
}

bool CEventLoop::RunShow(const EventRecord& record, bool)
{
    if (CGameObject* object = FindNamedObject(record.argument1, ReadInteger(record.argument2)))
        object->Show();
    else
        WarnAtOnce(record, "no such object");
    return true;
}

bool CEventLoop::RunSkip(const EventRecord&, bool)
{
    if (g_CurrentScene)
        g_CurrentScene->Skip();
    if (g_GameState)
        g_GameState->skipCharge = 0.0f;
    return true;
}

bool CEventLoop::RunStop(const EventRecord& record, bool)
{
    if (g_SoundManager)
        g_SoundManager->StopByName(record.argument1.c_str());
    return true;
}

bool CEventLoop::RunTutorial(const EventRecord& record, bool)
{
    if (!g_Tutorial || (g_GameState && g_GameState->GetTutorialsOff() != 0))
        return true;
    if (g_Tutorial->Start(record.argument1.c_str()))
        return false;
    WarnAtOnce(record, "no such tip");
    return true;
}

bool CEventLoop::RunUpdate(const EventRecord&, bool)
{
    if (g_CurrentScene)
        g_CurrentScene->RefreshObjects();
    return true;
}

bool CEventLoop::RunUse(const EventRecord& record, bool)
{
    if (!g_InventoryBar)
        return true;
    // No name, or "this", is the held item; a name the table lacks is a slip in the data.
    const std::string& name = record.argument1;
    if (!name.empty() && !Is(name, "this") && !g_InventoryBar->Model().FindItem(name.c_str())) {
        WarnAtOnce(record, "no such item");
        return true;
    }
    g_InventoryBar->Model().UseItem(name.c_str());
    return true;
}

bool CEventLoop::RunWin(const EventRecord& record, bool)
{
    if (CPuzzle* screen = CurrentScreen()) {
        screen->StartWinHold();
        return false;
    }
    WarnAtOnce(record, "no current screen");
    return true;
}

bool CEventLoop::RunFade(const EventRecord& record, bool waits)
{
    const bool fadeIn = Is(record.argument1, "in");
    const std::string& target = record.argument2;
    if (!target.empty() && !Is(target, "null")) {
        CGameObject* object = (Is(target, "this") && m_this) ? m_this : FindNamedObject(target, 0);
        if (!object) {
            WarnAtOnce(record, "no such object");
            return true;
        }
        if (waits)
            Await(object);
        if (fadeIn)
            object->FadeIn(waits ? this : nullptr);
        else
            object->FadeOut(waits ? this : nullptr);
        return !waits;
    }

    if (!g_Interface) {
        WarnAtOnce(record, "no interface for the screen fade");
        return true;
    }
    // "null" forces the fade; otherwise nothing runs when the screen already stands
    // at the target (a fade from black that has just begun still counts as black).
    const bool forced = Is(target, "null");
    bool started = false;
    if (!fadeIn) {
        if (g_Interface->screenFadeMode == ScreenFade::Idle || g_Interface->screenFadeAlpha != 255.0f || forced) {
            g_Interface->StartScreenFade(ScreenFade::ToBlack, this, kScreenFadeSpeed);
            started = true;
        }
    } else if (g_Interface->screenFadeMode != ScreenFade::Idle || forced) {
        g_Interface->StartScreenFade(ScreenFade::FromBlack, this, kScreenFadeSpeed);
        started = true;
    }
    // Only the screen fade's own end ends the wait, not an object's fade ending meanwhile.
    if (waits && started)
        Await(g_Interface);
    if (!record.argument3.empty()) {
        // Beyond the shade's range the fade would take years, or never move a float
        // that large.
        const int alpha = ReadInteger(record.argument3);
        const int shade = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        if (shade != alpha)
            Warn(WarnArea::kScript, "script \"%s\": a shade outside 0 to 255; starts at %d", RecordText(record).c_str(),
                 shade);
        g_Interface->screenFadeAlpha = static_cast<float>(shade);
    }
    return !waits || !started;
}

bool CEventLoop::RunScene(const EventRecord& record, bool)
{
    if (!g_SceneManager) {
        WarnAtOnce(record, "no scene manager");
        return true;
    }
    const std::string& word = record.argument1;
    std::string name = record.argument2;
    const bool lastLocation = Is(name, "last_location");
    if (lastLocation) {
        name = g_GameState ? g_GameState->GetLastLocation() : std::string();
        if (name.size() > kMaxSceneName)
            name.resize(kMaxSceneName);
    }
    if (Is(word, "close")) {
        if (!g_CurrentScene) {
            WarnAtOnce(record, "no current scene");
            return true;
        }
        // The only scene stays open: the scene manager has said so.
        return !g_SceneManager->CloseTop();
    }
    if (!Is(word, "open") && !Is(word, "change")) {
        WarnAtOnce(record, "not close, open or change");
        return true;
    }
    if (name.empty()) {
        WarnAtOnce(record, "no scene name");
        return true;
    }
    if (m_sceneStarts >= kMaxSceneStarts) {
        WarnAtOnce(record, "scenes opened in a row without end (a start script that opens its own scene?); not opened");
        return true;
    }
    const char* param = record.argument3.c_str();
    // The profile's last location is entered only when it is a location: a close-up
    // entered alone would have nothing below it to close to.
    const bool started = Is(word, "open") ? g_SceneManager->Open(name.c_str(), param)
                                          : g_SceneManager->Change(name.c_str(), param, lastLocation);
    if (started)
        ++m_sceneStarts;
    // A scene file the archives lack, or a last location that is no location
    // (CScene::WhyNotALocation): the scene manager has said so, and nothing would
    // ever report "scene".
    return !started;
}

bool CEventLoop::RunSound(const EventRecord& record, bool waits)
{
    if (!g_SoundManager) {
        WarnAtOnce(record, "no sound manager");
        return true;
    }
    // Any other word plays the sound once in group 0.
    const LoopingSound* looping = FindLoopingSound(record.argument2);
    const int group = looping ? looping->group : 0;
    const std::string path = "sounds\\" + record.argument1 + ".ogg";
    const CSound* played = nullptr;
    if (!g_SoundManager->Play(path.c_str(), group, false, looping != nullptr, false, &played)) {
        // A file that cannot be played has been named by the sound manager already.
        if (!g_SoundManager->IsToldUnplayable(path))
            WarnAtOnce(record, "the sound did not start");
        return true;
    }
    if (waits && looping) {
        WarnAtOnce(record, kLoopingSoundNeverEnds);
        return true;
    }
    // The end of another sound (an object's, the interface's, an earlier "sounda") is
    // not the end of this one.
    if (waits)
        Await(played);
    return !waits;
}

bool CEventLoop::RunTag(const EventRecord& record, bool)
{
    const std::string& name = record.argument1;
    const std::string& change = record.argument2;
    // Wide enough for any change; the tag keeps the low 16 bits.
    long long value = GetNodeTag(name.c_str());
    if (change.empty())
        value = 1;
    else if (change[0] == '-')
        value -= ReadInteger(std::string_view(change).substr(1));
    else if (change[0] == '+')
        value += ReadInteger(std::string_view(change).substr(1));
    else
        value = ReadInteger(change);
    SetNodeTag(name.c_str(), static_cast<int16_t>(value & 0xFFFF));
    return true;
}

bool CEventLoop::RunTake(const EventRecord& record, bool)
{
    const char* name = record.argument1.c_str();
    if (!g_InventoryBar) {
        WarnAtOnce(record, "no inventory bar");
        return true;
    }
    if (g_InventoryBar->Model().HasItem(name))
        return true;
    if (!g_InventoryBar->Model().FindItem(name)) {
        WarnAtOnce(record, "no such item");
        return true;
    }
    const bool show = !Is(record.argument2, "noshow");
    int16_t x = 512;
    int16_t y = 384;
    if (m_this)
        m_this->GetCenter(&x, &y);
    if (show && !g_InventoryBar->CanPresent())
        WarnAtOnce(record, "no current scene shows the inventory bar; taken without its presentation");
    // Without a presentation (none asked for, none that can run, an item the consumption
    // just ended used up) nothing will report.
    return !g_InventoryBar->TakeItem(name, this, show, x, y, 0, true);
}

bool CEventLoop::RunNode(const EventRecord& record, bool)
{
    if (!g_GameState) {
        WarnAtOnce(record, "no game state");
        return true;
    }
    // A node number the profile cannot hold (or no number, which would read as 0 and
    // wipe the progress) is refused.
    const bool set = Is(record.argument1, "set");
    const std::string& text = set ? record.argument2 : record.argument1;
    if (!set && text.empty()) {
        GoToNode(-1);
        return true;
    }
    int node = 0;
    if (!ParseWholeNumber(text, &node) || node < 0 || node > kMaxNode) {
        WarnAtOnce(record, "node number outside 0 to 5, refused");
        return true;
    }
    if (set) {
        g_GameState->SetNode(node);
        g_GameState->ClearProgress();
    } else {
        GoToNode(static_cast<int16_t>(node));
    }
    return true;
}

bool CEventLoop::RunWait(const EventRecord& record, bool)
{
    const bool click = Is(record.argument2, "click");
    m_waitTimer = ReadFloat(record.argument1);
    // Longer waits would never count down: they are cut to the longest that does.
    if (m_waitTimer > kLongestTimer) {
        Warn(WarnArea::kScript, "script \"wait %s\": a timer that long would never count down; waits %g seconds",
             record.argument1.c_str(), static_cast<double>(kLongestTimer));
        m_waitTimer = kLongestTimer;
    }
    if (m_waitTimer > 0.0f || click) {
        if (m_waitTimer < 0.0f)
            m_waitTimer = 0.0f; // waits for the click alone
        return false;
    }
    m_waitTimer = 0.0f;
    WarnAtOnce(record, "no time to wait");
    return true;
}

bool CEventLoop::RunWaitFor(const EventRecord& record, bool)
{
    const std::string& what = record.argument1;
    if (Is(what, "take"))
        return true;
    if (Is(what, "movie")) {
        const CMovie* movie = g_CurrentScene ? g_CurrentScene->movie.get() : nullptr;
        if (!movie) {
            WarnAtOnce(record, "no movie plays");
            return true;
        }
        // A movie that could not start has said why; nothing is waited for.
        return movie->HasFailed();
    }
    if (Is(what, "bink")) {
        for (int i = 0; g_CurrentScene; ++i) {
            const CGameObject* object = g_CurrentScene->FindObjectByType(kTagBINK, i);
            if (!object)
                break;
            if (static_cast<const CObjBink*>(object)->CanReport())
                return false;
        }
        WarnAtOnce(record, "no video object in the current scene will report its end");
        return true;
    }
    if (Is(what, "tutorial")) {
        // Nothing reports to a "waitfor tutorial"; with tips on it would wait for ever.
        if (g_GameState && g_GameState->GetTutorialsOff() == 0)
            WarnAtOnce(record, "nothing reports the end of a tip to it");
        return true;
    }
    WarnAtOnce(record, "nothing to wait for");
    return true;
}

bool CEventLoop::RunPlay(const EventRecord& record, bool waits)
{
    CGameObject* object = record.argument1.empty() ? m_this : FindNamedObject(record.argument1, 0);
    CObjAnim* animation = dynamic_cast<CObjAnim*>(object);
    if (!animation) {
        WarnAtOnce(record, "no such animation");
        return true;
    }
    if (waits)
        Await(animation);
    animation->Start();
    // Both forms: the end of a "playa" still completes a "play" of the same animation.
    animation->m_playWaiter = this;
    return !waits;
}

bool CEventLoop::RunZoom(const EventRecord& record, bool waits)
{
    CGameObject* object =
        record.argument2.empty() ? nullptr : FindNamedObject(record.argument2, 0);
    if (!object) {
        WarnAtOnce(record, "no such object");
        return true;
    }
    if (waits)
        Await(object);
    object->StartZoom(Is(record.argument1, "in"), waits ? this : nullptr);
    return !waits;
}

bool CEventLoop::HintGivesNothing(const char* commands) const
{
    std::vector<ScriptPiece> pieces;
    SplitCommandList(commands ? commands : "", pieces);
    if (pieces.size() != 1 || pieces[0].isCondition)
        return false;
    std::string command, name;
    SplitTokens(pieces[0].text.c_str(), " ", &command, &name);
    if (!Is(command, "hint"))
        return false;
    if (Is(name, "hog")) {
        CPuzzle* screen = CurrentScreen();
        return !screen || !screen->HasHintObject();
    }
    return !FindNamedObject(name, 0);
}

bool CEventLoop::RunsOnlyNothingAnswer() const
{
    // The running command is the queue's first record.
    return IsCurrentEvent("conv", "gen_nothing") && m_queue.size() == 1;
}

bool CEventLoop::RunHint(const EventRecord& record, bool)
{
    CGameObject* object = nullptr;
    if (Is(record.argument1, "hog")) {
        if (CPuzzle* screen = CurrentScreen())
            object = screen->GetHintObject();
    } else {
        object = FindNamedObject(record.argument1, 0);
    }
    if (object && g_CurrentScene)
        g_CurrentScene->ShowHint(object, record.argument2.c_str());
    else
        AddEvents("conv gen_nothing", nullptr);
    return true;
}

bool CEventLoop::RunMovie(const EventRecord& record, bool)
{
    if (!g_SceneManager) {
        WarnAtOnce(record, "no scene manager");
        return true;
    }
    g_SceneManager->Change(nullptr, "");
    if (g_CurrentScene)
        g_CurrentScene->PlayMovie(record.argument1.c_str());
    else
        WarnAtOnce(record, "no scene to play the movie in");
    return true;
}
