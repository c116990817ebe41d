// The recording's lines, the session over the real shell, the stage checks and the
// replay (see playthrough.h).
#include "support/playthrough.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/display.h"
#include "app/shell.h"
#include "backend/audio/output.h"
#include "backend/gfx/device.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "backend/video/videomanager.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/support.h"
#include "ui/inventorybar.h"

namespace playthrough {

namespace {

// At 16 ms a frame this gives 352.8 sound frames, not a whole number, so CSession::Frame works out
// the amount from the running total.
constexpr int kMixRate = 22050;
// Set once in a session, at its first Start; a restart does not go back to it.
constexpr uint32_t kClockStart = 1000;

// The stream skips runs of whitespace, so repeated blanks or tabs yield no empty words and a blank
// line yields an empty list.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Takes a whole decimal number and nothing after it: "12" passes, "12x" fails. On failure *value
// keeps what it held.
bool ParseInt(const std::string& text, int* value)
{
    // strtol on an empty text stops at the terminator at once, so the test of *end below would let
    // it through as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The bounds lie inside the range of int, so the cast cannot lose anything. A number too long
    // for strtol comes back as the largest or smallest long; where long is 64 bits the bounds turn
    // that away too.
    if (*end != '\0' || parsed < -1000000000L || parsed > 1000000000L)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Names matched without regard to case. Letters, digits and function keys are not listed because
// KeyOfName works them out.
const struct {
    const char* name;
    sys::WPARAM key;
} kKeyNames[] = {
    {"space", sys::VK_SPACE}, {"return", sys::VK_RETURN}, {"escape", sys::VK_ESCAPE},
    {"backspace", sys::VK_BACK}, {"tab", sys::VK_TAB},     {"left", sys::VK_LEFT},
    {"right", sys::VK_RIGHT}, {"up", sys::VK_UP},         {"down", sys::VK_DOWN},
};

// How many arguments each kind takes (-1: any).
int ArgumentCount(const std::string& kind)
{
    static const struct {
        const char* kind;
        int count;
    } kKinds[] = {
        {"move", 2}, {"down", 3}, {"up", 3},     {"key", 1},      {"char", 1},
        {"stage", 1}, {"expect", -1}, {"quit", 0}, {"restart", 0},
    };
    for (const auto& entry : kKinds) {
        if (kind == entry.kind)
            return entry.count;
    }
    // An unknown kind gets its own value, apart from the -1 of "expect", so that ParseRecording
    // can refuse it.
    return -2;
}

std::string Joined(const std::vector<std::string>& words, size_t from = 0)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// Finds the slot that the profile's tag array is indexed by; -1 when no tag has the name, which
// callers must test before indexing.
int TagSlot(const std::string& name)
{
    for (const std::unique_ptr<NodeTag>& tag : g_NodeData.tags) {
        if (EqualsNoCase(tag->name, name))
            return tag->slot;
    }
    return -1;
}

// Gives -1 both for an unknown item and when there is no inventory bar yet.
int ItemIndex(const std::string& name)
{
    InventoryItem* item = g_InventoryBar ? g_InventoryBar->Model().FindItem(name.c_str()) : nullptr;
    return item ? item->index : -1;
}

// The checks on the profile saved on disk, read back through the save code.
std::string CheckProfile(const std::vector<std::string>& words)
{
    if (!g_GameState)
        return "no game state";
    const ProfileRecord* live = g_GameState->CurrentRecord();
    const std::string path = g_GameState->GetSlotPath(g_GameState->options.currentProfile);
    // The file is loaded into a second state object, so the disk's record can be held against the
    // live one.
    CGameState reader;
    reader.options.currentProfile = 0;
    const int result = reader.LoadProfileFile(path);
    if (result != kLoadOk)
        return "the saved profile " + path + " could not be read" +
               (result == kLoadInvalid ? ": " + reader.GetLoadFault() : std::string());
    const ProfileRecord* saved = reader.CurrentRecord();
    if (!saved || !live)
        return "no current profile";
    const std::string what = words.size() > 1 ? words[1] : "";
    // The fields have a fixed size; strnlen stops at its end even when the text fills it and
    // leaves no terminator.
    const std::string location(saved->lastLocation, strnlen(saved->lastLocation, kProfileTextSize));
    const std::string name(saved->name, strnlen(saved->name, kProfileTextSize));
    // The words still begin with "profile" itself, so one word means a bare "expect profile" line.
    if (words.size() == 1) {
        // The whole progress: what the game holds now is what the disk holds.
        for (int slot = 0; slot < kTagSlots; ++slot) {
            // The first difference ends the check, and only that one is reported.
            if (saved->tags[slot] != live->tags[slot])
                return "tag slot " + std::to_string(slot) + " is " + std::to_string(saved->tags[slot]) +
                       " on disk, " + std::to_string(live->tags[slot]) + " in the game";
        }
        for (int index = 0; index < kItemSlots; ++index) {
            if (saved->items[index] != live->items[index])
                return "item " + std::to_string(index) + " is " + std::to_string(saved->items[index]) +
                       " on disk, " + std::to_string(live->items[index]) + " in the game";
        }
        // Case counts in this comparison, while the "location" form below ignores it.
        if (location != g_GameState->GetLastLocation())
            return "the location on disk is " + location + ", in the game " + g_GameState->GetLastLocation();
        return "";
    }
    if (what == "location" && words.size() == 3)
        return EqualsNoCase(location, words[2]) ? "" : "the saved location is \"" + location + "\"";
    if (what == "tag" && words.size() == 4) {
        const int slot = TagSlot(words[2]);
        int value = 0;
        if (slot < 0 || !ParseInt(words[3], &value))
            return "no tag " + words[2];
        // Only the low byte of the expected value is compared: an expected -1 is looked for as
        // 255, and 300 as 44.
        return saved->tags[slot] == (value & 0xFF) ? "" : "the saved tag is " + std::to_string(saved->tags[slot]);
    }
    if ((what == "has" || what == "hasnot") && words.size() == 3) {
        const int index = ItemIndex(words[2]);
        // The index comes from the inventory and not from the profile, so it is held to the
        // record's array size before use.
        if (index < 0 || index >= kItemSlots)
            return "no item " + words[2];
        const bool owned = saved->items[index] != 0;
        return owned == (what == "has") ? "" : "the saved item state is " + std::to_string(saved->items[index]);
    }
    // Two words are "profile NAME". The forms above need three or four, so a player called "tag"
    // is still compared as a name.
    if (words.size() == 2)
        return EqualsNoCase(name, words[1]) ? "" : "the saved player is \"" + name + "\"";
    return "an expect profile line of an unknown form";
}

} // namespace

void ResetShellVariables()
{
    // The middle of the 1024x768 screen.
    MouseX = 512.0f;
    MouseY = 384.0f;
    IsAppRunning = true;
    IsAppActive = false;
    IsAppPaused = false;
    IsCursorOutside = false;
    IsDeviceLost = false;
    TotalTime = 0.0f;
}

std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::istringstream stream(text);
    std::string raw;
    int number = 0;
    while (std::getline(stream, raw)) {
        // Counted before any line is skipped, so the number matches the line in the text file with
        // its blanks and comments.
        ++number;
        // getline takes off only the newline. A carriage return left by a CRLF file would end up
        // in rest, whose trimming covers just blanks and tabs.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line line;
        line.number = number;
        line.words = Words(raw);
        if (line.words.empty() || line.words[0][0] == '#')
            continue;
        // Only whitespace can stand before the first word, so find hits that word itself. For "
        // say  hi there " start is 5, first is 7 and the last letter is at 14, which makes rest
        // the 8 characters "hi there".
        const size_t start = raw.find(line.words[0]) + line.words[0].size();
        const size_t first = raw.find_first_not_of(" \t", start);
        if (first != std::string::npos)
            line.rest = raw.substr(first, raw.find_last_not_of(" \t") + 1 - first);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Writes the event back in the recording's form, such as "120 down L 10 20", which ParseRecording
// reads as the same event, since arguments hold no blanks.
std::string FormatEvent(const Event& event)
{
    std::string text = std::to_string(event.frame) + " " + event.kind;
    for (const std::string& arg : event.args)
        text += " " + arg;
    return text;
}

// Stops at the first bad line; *events then holds the events before it.
bool ParseRecording(const std::string& text, std::vector<Event>* events, std::string* error)
{
    events->clear();
    // Starting from 0 also refuses negative frame numbers.
    int last = 0;
    for (const Line& line : SplitLines(text)) {
        Event event;
        const std::string where = "line " + std::to_string(line.number) + ": ";
        // Several events may share a frame: 5, 5, 7 passes, while 5, 4 is refused.
        if (line.words.size() < 2 || !ParseInt(line.words[0], &event.frame) || event.frame < last) {
            *error = where + "no frame, or one before the last";
            return false;
        }
        event.kind = line.words[1];
        event.args.assign(line.words.begin() + 2, line.words.end());
        const int count = ArgumentCount(event.kind);
        // Only the number of arguments is checked here. "move a b" gets through and is refused
        // later by CSession::Give.
        if (count == -2 || (count >= 0 && static_cast<int>(event.args.size()) != count)) {
            *error = where + "\"" + event.kind + "\" is no event, or has the wrong arguments";
            return false;
        }
        last = event.frame;
        events->push_back(std::move(event));
    }
    return true;
}

sys::WPARAM KeyOfName(const std::string& name)
{
    // The virtual keys of letters and digits are their upper-case ASCII codes, so "a" gives 0x41.
    // The cast is needed because isalnum is undefined for a negative char. A lone "f" ends here as
    // the letter.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<sys::WPARAM>(std::toupper(static_cast<unsigned char>(name[0])));
    for (const auto& entry : kKeyNames) {
        if (EqualsNoCase(name, entry.name))
            return entry.key;
    }
    if (name.size() >= 2 && (name[0] == 'f' || name[0] == 'F')) {
        int number = 0;
        // The function keys have consecutive codes, so "f5" is VK_F1 + 4. "f0" and "f13" fall
        // through to 0.
        if (ParseInt(name.substr(1), &number) && number >= 1 && number <= 12)
            return sys::VK_F1 + static_cast<sys::WPARAM>(number - 1);
    }
    return 0;
}

std::string TopSceneName()
{
    if (!g_CurrentScene)
        return "";
    std::string name = g_CurrentScene->identifier;
    // Either kind of slash may part the folders. "scenes\town_square.x" is cut to "town_square.x"
    // here and loses its extension below.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // Only the last dot counts, so a name with dots in it keeps the earlier ones.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

CSession::CSession(bool realWindow) : m_realWindow(realWindow) {}

CSession::~CSession()
{
    // The shell shuts down while the fake clock still runs; the real one comes back after that,
    // and only if this session replaced it.
    Stop();
    if (m_clockSet)
        sys::UseRealClock();
}

bool CSession::Start()
{
    if (m_started)
        return true;
    if (!m_clockSet) {
        // The same clock at every first start: the game's random generator is seeded from it.
        sys::SetFakeClock(kClockStart);
        m_clockSet = true;
    }
    // Held until Stop, which releases it after the shell has shut down.
    m_folder = std::make_unique<testing_support::ScopedGameFolder>(testing_support::GameDir());
    if (!m_realWindow)
        sys::SetDesktopSize(1920, 1080); // the dummy driver's desktop is too small for a window
    // An inactive game's wait for a message gives up, so a frame never blocks.
    sys::SetMessageWaitLimit(0);
    // Drops messages still waiting, so the new shell does not take input meant for an earlier one.
    sys::FlushMessages();
    audio::SetOfflineMode(true, kMixRate);
    VideoWorkerThreads = 0;
    ResetShellVariables();
    int status = 0;
    m_started = ShellStartUp(&status);
    // With m_started false, Stop leaves out the shell's shutdown but still takes back the settings
    // and the folder.
    if (!m_started)
        Stop();
    return m_started;
}

// May be called again, or after a failed start, since m_started guards the shutdown. The frame
// count, the mixed sound and the fake clock are left alone, so that a restart goes on from them.
void CSession::Stop()
{
    if (m_started)
        ShellShutDown();
    m_started = false;
    sys::FlushMessages();
    sys::SetDesktopSize(0, 0);
    sys::SetMessageWaitLimit(-1);
    audio::SetOfflineMode(false);
    VideoWorkerThreads = 2;
    m_folder.reset();
}

bool CSession::IsRunning() const
{
    // IsAppRunning alone would not do: ResetShellVariables sets it before the shell has started,
    // and a failed start can leave it set.
    return m_started && IsAppRunning;
}

void CSession::Frame()
{
    // The clock moves before the loop runs, so the frame sees its new time. Clock and count also
    // move while the shell is stopped.
    sys::AdvanceFakeClock(kFrameMilliseconds);
    if (m_started) {
        RunFrameLoop(1);
        // The video workers catch up with the fake clock: a movie ends after the same
        // frames however busy the machine is.
        if (VideoManager)
            VideoManager->WaitForDecoding();
    }
    ++m_frame;
    // The mix moves on with the game's time, so sounds end when they should.
    const int64_t due = static_cast<int64_t>(m_frame) * kMixRate * kFrameMilliseconds / 1000;
    if (m_started && g_SoundManager && g_SoundManager->GetDevice() && due > m_mixed) {
        // Two 16-bit samples for each sound frame, while Render is told the number of sound
        // frames.
        std::vector<int16_t> block(static_cast<size_t>(due - m_mixed) * 2);
        g_SoundManager->GetDevice()->Render(block.data(), static_cast<int>(due - m_mixed));
    }
    // Moves on even when nothing was rendered, so a stretch without a sound device is not made up
    // later in one long block.
    m_mixed = due;
}

// Only puts the input in the queue; the game takes it when Frame next runs the loop.
bool CSession::Give(const Event& event)
{
    int x = 0, y = 0;
    if (event.kind == "move")
        return event.args.size() == 2 && ParseInt(event.args[0], &x) && ParseInt(event.args[1], &y) &&
               sys::InjectMouseMove(x, y);
    if (event.kind == "down" || event.kind == "up") {
        if (event.args.size() != 3 || !ParseInt(event.args[1], &x) || !ParseInt(event.args[2], &y))
            return false;
        const bool left = event.args[0] == "L";
        if (!left && event.args[0] != "R")
            return false;
        return sys::InjectMouseButton(left ? sys::MouseButton::kLeft : sys::MouseButton::kRight,
                                      event.kind == "down", x, y);
    }
    if (event.kind == "key") {
        const sys::WPARAM key = event.args.size() == 1 ? KeyOfName(event.args[0]) : 0;
        // A name KeyOfName does not know gives 0 and is refused before anything is sent.
        return key && sys::InjectKey(key, true) && sys::InjectKey(key, false);
    }
    if (event.kind == "char") {
        if (event.args.size() != 1)
            return false;
        // Recording lines are split at blanks, so a blank can only be given by name.
        const std::string text = event.args[0] == "space" ? " " : event.args[0];
        // One byte only: a character that takes several in UTF-8 is refused.
        return text.size() == 1 && sys::InjectText(text.c_str());
    }
    return false;
}

// Each form is known by its first word and its number of words; one with too many or too few falls
// to the last return and counts as failed.
std::string CSession::Check(const std::vector<std::string>& words) const
{
    if (words.empty())
        return "an empty expect line";
    const std::string& what = words[0];
    if (what == "scene" && words.size() == 2) {
        const std::string top = TopSceneName();
        return EqualsNoCase(top, words[1]) ? "" : "the top scene is \"" + top + "\"";
    }
    if (what == "tag" && words.size() == 3) {
        int value = 0;
        // An unknown tag fails by name here, before any value is compared.
        if (TagSlot(words[1]) < 0 || !ParseInt(words[2], &value))
            return "no tag " + words[1];
        // The live tag is compared with the whole expected value, unlike the saved one in
        // CheckProfile.
        const int actual = GetNodeTag(words[1].c_str());
        return actual == value ? "" : "the tag is " + std::to_string(actual);
    }
    if ((what == "has" || what == "hasnot") && words.size() == 2) {
        // Comes before the condition so that a misspelt name in a "hasnot" line cannot pass as an
        // item not had.
        if (ItemIndex(words[1]) < 0)
            return "no item " + words[1];
        // Asks through the script's own condition, so the check and the game's scripts share one
        // meaning of "has".
        const bool has = EvaluateCondition(("has " + words[1]).c_str());
        return has == (what == "has") ? "" : std::string(has ? "the item is had" : "the item is not had");
    }
    if ((what == "shown" || what == "hidden") && words.size() == 2) {
        // The object by its name on the top scene, failing that by a part of its file name.
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObjectByName(words[1].c_str(), 0) : nullptr;
        if (!object && g_CurrentScene)
            object = g_CurrentScene->FindObject(words[1].c_str(), 0, 0);
        if (!object)
            return "no object " + words[1] + " in " + TopSceneName();
        return object->IsVisible() == (what == "shown") ? "" : std::string(object->IsVisible() ? "it shows" : "it is hidden");
    }
    if (what == "profile")
        return CheckProfile(words);
    return "an expect line of an unknown form: " + Joined(words);
}

bool CSession::SaveScreenshot(const std::string& folder, const std::string& name) const
{
    std::vector<uint32_t> pixels;
    // The PNG is written with a fixed width and height, so the buffer must hold exactly that many
    // pixels, 786432.
    if (!Device || !Device->ReadBackBuffer(&pixels) || pixels.size() != 1024u * 768u)
        return false;
    testing_support::MakeDirs(folder);
    return testing_support::SavePng(folder + "/" + name + ".png", 1024, 768, pixels, false);
}

bool Replay(const std::vector<Event>& events, CSession& session, CStageVisitor& visitor, std::string* error)
{
    // A session that is already started is played on from its present frame.
    if (!session.IsStarted() && !session.Start()) {
        *error = "the shell did not start";
        return false;
    }
    for (const Event& event : events) {
        // An event of frame 3 is given once three frames have run, and the next Frame call takes
        // it. Events of the same frame go in one after another. No frame runs after the last
        // event, so input given there stays queued until the caller runs one.
        while (session.FrameNumber() < event.frame)
            session.Frame();
        const std::string where = "frame " + std::to_string(event.frame) + " (" + FormatEvent(event) + "): ";
        if (event.kind == "stage") {
            // Relies on the one argument that ParseRecording demands of a "stage" line; events
            // built in another way must have it too.
            visitor.OnStage(event.args[0], session);
        } else if (event.kind == "expect") {
            // A failed check goes to the visitor and the replay carries on.
            visitor.OnExpect(Joined(event.args), session.Check(event.args));
        } else if (event.kind == "quit") {
            // Sends nothing itself: earlier input must already have ended the loop.
            if (session.IsRunning()) {
                *error = where + "the game still runs";
                return false;
            }
        } else if (event.kind == "restart") {
            // The frame count goes on across the two calls, so later events keep counting from the
            // first start. Start also sets IsAppRunning again after a quit.
            session.Stop();
            if (!session.Start()) {
                *error = where + "the shell did not start again";
                return false;
            }
        } else if (!session.Give(event)) {
            *error = where + "the input could not be given";
            return false;
        }
    }
    return true;
}

} // namespace playthrough
