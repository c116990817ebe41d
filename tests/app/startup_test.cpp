// Start-up: the paths that go on and the ones that end with a box, the desktop
// check, the title and error texts from the interface table, and a second copy of
// the real program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

#include "app/shell.h"
#include "backend/sys/cursor.h"
#include "backend/sys/instance.h"
#include "backend/sys/memory.h"
#include "backend/video/videomanager.h"
#include "files/filecache.h"
#include "files/packer.h"
#include "files/random.h"
#include "private_game.h"
#include "scene/scenemanager.h"
#include "screens/screentable.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace {

using shell_fixture::SampleText;
using shell_fixture::ShellTest;

using StartUpTest = ShellTest;

// Runs the whole start-up once on the sample and reads back the globals it leaves. No frame is run
// afterwards, so the fade, the queued script and the cursor message are seen just as the start-up
// left them.
TEST_F(StartUpTest, ANormalStartCreatesEverythingAndQueuesTheSplash)
{
    // Checked before the start-up runs: the mouse begins in the middle of the 1024 by 768 screen,
    // 1024 / 2 = 512 and 768 / 2 = 384.
    EXPECT_EQ(MouseX, 512.0f);
    EXPECT_EQ(MouseY, 384.0f);
    // A known tick count makes the seed known, so the random numbers can be compared with a second
    // run of the generator below.
    sys::SetFakeClock(4242);
    // SetScreenTable returns the table it replaces. The member's initializer thus clears the table
    // and keeps the old one, and the destructor puts it back even when a failed ASSERT leaves the
    // test early. Clearing it first matters: otherwise a table set by earlier code could pass for
    // the one the start-up has to install.
    struct Restore {
        ScreenTable game = CSceneManager::SetScreenTable(nullptr);
        ~Restore() { CSceneManager::SetScreenTable(game); }
    } restore;
    m_started = ShellStartUp(&m_status);
    ASSERT_TRUE(m_started);
    // Setting the value that is expected to be there already reads the table without changing it.
    EXPECT_EQ(CSceneManager::SetScreenTable(&CreateScreenForWord), &CreateScreenForWord)
        << "the scene manager has the game's screen table";
    // These four numbers have to be drawn before the reseeding below. They match the four drawn
    // after it only if the start-up seeded with 4242 and took no number from the generator
    // afterwards.
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(GameRandom());
    SeedGameRandom(4242);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(drawn[i], GameRandom()) << "the generator is seeded with the tick count";
    EXPECT_EQ(m_status, 0);
    EXPECT_TRUE(testing_support::RecordedMessageBoxes().empty());
    EXPECT_STREQ(WindowTitle, "Marrowick");
    EXPECT_EQ(DesktopWidth, 1920);
    EXPECT_EQ(DesktopHeight, 1080);
    EXPECT_TRUE(sys::IsWindow(GameWindow));
    EXPECT_NE(Device, nullptr);
    EXPECT_NE(InstanceMapping, nullptr);
    EXPECT_NE(g_FileCache, nullptr);
    EXPECT_NE(g_GameState, nullptr);
    EXPECT_NE(g_InventoryBar, nullptr);
    EXPECT_NE(g_Interface, nullptr);
    EXPECT_NE(g_SceneManager, nullptr);
    EXPECT_NE(g_Dialogue, nullptr);
    EXPECT_NE(g_Tutorial, nullptr);
    EXPECT_NE(g_EventLoop, nullptr);
    EXPECT_NE(VideoManager, nullptr);
    EXPECT_NE(g_SoundManager, nullptr);
    EXPECT_GE(MaxTextureWidth, 2048u) << "taken from the device";
    // An alpha of 255 is a fully black screen. The queued script opens the splash scene behind it,
    // and its "fade in" then starts from this black.
    EXPECT_EQ(g_Interface->screenFadeMode, ScreenFade::ToBlack);
    EXPECT_EQ(g_Interface->screenFadeAlpha, 255.0f);
    // The whole list is compared, so a second recorded call, or the same script queued twice,
    // fails here too.
    EXPECT_EQ(shell_test::Calls(), std::vector<std::string>{"EventLoop.AddEvents scene open menu_splash, fade in"});
    EXPECT_TRUE(IsAppActive) << "the window's first activation";
    EXPECT_FALSE(IsAppPaused);
    sys::RECT clip;
    ASSERT_TRUE(sys::GetClipRect(&clip)) << "full screen confines the cursor";
    // The cursor is kept two pixels inside each edge of the 1024 by 768 screen: 1024 - 2 = 1022 on
    // the right and 768 - 2 = 766 at the bottom.
    EXPECT_EQ(clip.left, 2);
    EXPECT_EQ(clip.top, 2);
    EXPECT_EQ(clip.right, 1022);
    EXPECT_EQ(clip.bottom, 766);

    // The cursor shape is set at once: the start posts WM_SETCURSOR.
    sys::MSG message;
    ASSERT_TRUE(sys::PeekMessage(&message));
    EXPECT_EQ(message.message, sys::WM_SETCURSOR);
}

// One way for the start-up to fail. The flags choose what the test sets up beforehand, and the
// keys name the interface table rows whose texts the box must show. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct FailureCase {
    const char* name;
    bool anotherCopy;
    bool noMemory;
    bool noDevice;
    const char* captionKey; // null: the table is missing, the fixed texts show
    const char* textKey;
};

class StartUpFailure : public ShellTest, public ::testing::WithParamInterface<FailureCase> {};

// Sets up one failure, runs the real start-up and expects a false result, a non-zero status and
// exactly one box. The globals are read straight after the return, without a shut-down call from
// the test, so null pointers show that the failing start-up released its own objects.
TEST_P(StartUpFailure, ShowsItsBoxEndsNonZeroAndLeavesNothingBehind)
{
    const FailureCase& c = GetParam();
    std::string caption = "Error";
    std::string text = "Invalid error message";
    if (c.captionKey) {
        // The expected wording is read from the sample's table, so a changed text there needs no
        // change here.
        caption = SampleText(c.captionKey);
        text = SampleText(c.textKey);
    }
    // The test takes the guard itself, under the title the start-up will read from the sample. To
    // the start-up this looks like another running copy.
    sys::HANDLE otherCopy = nullptr;
    if (c.anotherCopy) {
        bool exists = false;
        otherCopy = sys::CreateInstanceGuard("Marrowick", &exists);
        ASSERT_NE(otherCopy, nullptr);
    }
    // Three figures are set to one, so the refusal has to come from a figure left at its default.
    sys::MEMORYSTATUS empty;
    empty.totalPageFile = 1;
    empty.totalVirtual = 1;
    empty.availVirtual = 1; // one figure of zero is enough
    if (c.noMemory)
        sys::SetMemoryStatus(&empty);
    if (c.noDevice)
        gfx::SetCreateDeviceResult(gfx::Result::NotAvailable);

    ::testing::internal::CaptureStderr();
    // The box is also printed to standard error as "caption: text", so the output is captured
    // around this one call and searched below.
    const bool started = ShellStartUp(&m_status);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Given back before the checks, because a failed ASSERT returns at once and would leave the
    // guard held for later tests in this process. In the cases without another copy the handle is
    // null here.
    sys::CloseInstanceGuard(otherCopy);

    EXPECT_FALSE(started);
    EXPECT_NE(m_status, 0);
    ASSERT_EQ(testing_support::RecordedMessageBoxes().size(), 1u);
    const sys::RecordedBox& box = testing_support::RecordedMessageBoxes()[0];
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_FALSE(box.windowOpen) << "no window is left when the box comes up";
    EXPECT_NE(printed.find(caption + ": " + text), std::string::npos) << printed;
    EXPECT_EQ(GameWindow, nullptr);
    EXPECT_EQ(Device, nullptr);
    EXPECT_EQ(InstanceMapping, nullptr);
    EXPECT_EQ(g_GameState, nullptr);
    EXPECT_EQ(g_FileCache, nullptr);
    EXPECT_EQ(g_Interface, nullptr);
}

// Each row switches on one cause alone, so the box can be traced to it. The rows share the caption
// key and differ in the text key.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpFailure,
    ::testing::Values(FailureCase{"SecondCopy", true, false, false, "error1", "error2"},
                      FailureCase{"NoMemory", false, true, false, "error1", "error5"},
                      FailureCase{"NoDevice", false, false, true, "error1", "error6"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// No interface table: the title is empty (so there is no guard) and the boxes
// read "Error" / "Invalid error message".
class StartUpWithoutData : public ShellTest {
protected:
    // An empty temporary folder serves as the game folder, so no interface table can be found
    // there.
    std::string GameFolder() override { return m_empty.Path(); }
    testing_support::TempDir m_empty;
};

TEST_F(StartUpWithoutData, BoxesShowTheFixedTexts)
{
    // The memory failure is only the means here: some check has to fail for a box to come up, and
    // this one needs no game data.
    sys::MEMORYSTATUS empty;
    sys::SetMemoryStatus(&empty);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ShellStartUp(&m_status));
    ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(WindowTitle, "");
    ASSERT_EQ(testing_support::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].text, "Invalid error message");
}

struct DesktopCase {
    int width;
    int height;
    bool tooSmall;
};

class DesktopCheck : public ShellTest, public ::testing::WithParamInterface<DesktopCase> {};

// Calls the check alone instead of the whole start-up, so the test first builds what the check
// reads. The order counts: the title comes from the table through the file cache, and the options
// lie in a folder named after the title.
TEST_P(DesktopCheck, AWindowOnASmallDesktopBecomesFullScreen)
{
    const DesktopCase& c = GetParam();
    g_FileCache = new CFileCache;
    ReadWindowTitle(WindowTitle);
    g_GameState = new CGameState;
    g_GameState->LoadOptions(); // a first start: the save folder is made, no file yet
    // Set after the loading, so the case starts windowed whatever LoadOptions left in the options.
    g_GameState->options.fullScreen = 0;
    sys::SetDesktopSize(c.width, c.height);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(CheckStartUp()) << "start-up goes on";
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(DesktopWidth, c.width);
    EXPECT_EQ(DesktopHeight, c.height);
    EXPECT_EQ(g_GameState->options.fullScreen, c.tooSmall ? 1 : 0);
    if (c.tooSmall) {
        ASSERT_EQ(testing_support::RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].text, SampleText("resolution2"));
        EXPECT_EQ(testing_support::RecordedMessageBoxes()[0].text,
                  "The desktop is 1024 by 768 pixels or smaller, so the game will run in full screen.")
            << "the third column replaces the second";
        const std::string saved = testing_support::ReadFile(g_GameState->GetOptionsPath());
        EXPECT_EQ(saved.size(), sizeof(OptionsBlock)) << "the forced full screen is saved";
        // Byte 3 of the options file is the full-screen flag. The size test lets a file that is
        // too short compare as 0 and fail, instead of being read past its end.
        EXPECT_EQ(saved.size() > 3 ? saved[3] : 0, 1);
    } else {
        EXPECT_TRUE(testing_support::RecordedMessageBoxes().empty());
        EXPECT_FALSE(testing_support::PathExists(g_GameState->GetOptionsPath())) << "nothing to save";
    }
    AppShutDown();
}

// One side at or under the limit is enough: 1280x768 is too small by its height alone and
// 1024x1024 by its width alone. 1025x769, one pixel over on both sides, is the smallest desktop
// that keeps the window.
INSTANTIATE_TEST_SUITE_P(Sizes, DesktopCheck,
                         ::testing::Values(DesktopCase{1024, 768, true}, DesktopCase{1280, 768, true},
                                           DesktopCase{1024, 1024, true}, DesktopCase{1025, 769, false},
                                           DesktopCase{1920, 1080, false}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Interface tables of the tests' own, packed by the project's packer.
class InterfaceTexts : public ::testing::Test {
protected:
    // Writes the table as source text, packs it, and only then enters the folder for the test and
    // creates the cache, so the cache finds finished archives. The recorded boxes are cleared
    // last, so the list holds only those the test itself brings up.
    void Use(const std::string& table)
    {
        testing_support::WriteFile(m_root / "text/interface.txt", table);
        {
            // This inner scope ends before m_here is made, so the two changes of folder follow
            // each other and do not nest.
            testing_support::ScopedGameFolder here(m_root.Path());
            ASSERT_TRUE(PackArchives());
        }
        m_here = std::make_unique<testing_support::ScopedGameFolder>(m_root.Path());
        m_cache = testing_support::MakeInstalled<CFileCache>();
        testing_support::RecordedMessageBoxes().clear();
    }
    // Undoes Use in reverse: first the cache, then the change of folder. m_root is declared first
    // and so is destroyed last, which means the temporary folder goes only after the process has
    // left it.
    void TearDown() override
    {
        m_cache.reset();
        m_here.reset();
    }
    // The result refers into the list of recorded boxes. Read it before the next call, since
    // adding another box may move the elements.
    const sys::RecordedBox& Box(const char* captionKey, const char* textKey)
    {
        ::testing::internal::CaptureStderr();
        ShowErrorBox(captionKey, textKey);
        ::testing::internal::GetCapturedStderr();
        return testing_support::RecordedMessageBoxes().back();
    }
    testing_support::TempDir m_root;
    std::unique_ptr<testing_support::ScopedGameFolder> m_here;
    std::unique_ptr<CFileCache> m_cache;
};

// The same table is read by two rules. For the title, "TITLE" matches and its row comes first,
// giving "First title". For a box the later row wins, so error1 gives "New caption". A longer
// third cell replaces the second, as in error3, while the single "x" of error2 does not.
TEST_F(InterfaceTexts, TheTitleTakesTheFirstRowAndBoxesTheLast)
{
    Use("key\ttext\n"
        "TITLE\tFirst title\n"
        "title\tSecond title\n"
        "error1\tOld caption\n"
        "error1\tNew caption\n"
        "error2\t\"Quoted \"\"text\"\"\"\tx\n"
        "error3\tshort\tReplaced text\n");
    char title[256];
    ReadWindowTitle(title);
    EXPECT_STREQ(title, "First title") << "keys compare without regard to case; the first row wins";

    const sys::RecordedBox& box = Box("error1", "error2");
    EXPECT_EQ(box.caption, "New caption");
    EXPECT_EQ(box.text, "Quoted \"text\"") << "a one-character third cell does not replace";
    EXPECT_EQ(Box("error1", "error3").text, "Replaced text");
    // The two fallbacks differ: an unknown caption key gives the fixed "Error", an unknown text
    // key gives the key.
    const sys::RecordedBox& missing = Box("nocaption", "notext");
    EXPECT_EQ(missing.caption, "Error");
    EXPECT_EQ(missing.text, "notext") << "a key the table lacks shows as itself";
}

// The title buffer holds 256 characters with the closing null, so at most 255 of the 300 remain,
// and a box text keeps at most 259 of 400. The exact cut is left open. Comparing with the start of
// the long text shows that only the end is lost.
TEST_F(InterfaceTexts, LongTextsAreCutToTheirBuffers)
{
    const std::string longTitle(300, 't');
    const std::string longText(400, 'x');
    Use("key\ttext\ntitle\t" + longTitle + "\nerror1\t" + longText + "\nerror2\t" + longText + "\n");
    char title[256];
    ReadWindowTitle(title);
    const std::string read = title;
    EXPECT_GT(read.size(), 200u);
    EXPECT_LE(read.size(), 255u);
    EXPECT_EQ(read, longTitle.substr(0, read.size()));
    const sys::RecordedBox& box = Box("error1", "error2");
    EXPECT_LE(box.caption.size(), 259u);
    EXPECT_LE(box.text.size(), 259u);
    EXPECT_EQ(box.text, longText.substr(0, box.text.size()));
}

// --- A second copy of the real program ---

// The guard's name as the kernel lists it: the game holds it once it has passed
// that check, without this test having to take it.
bool GuardIsHeld(const std::string& title)
{
    std::ifstream sockets("/proc/net/unix");
    std::ostringstream name;
    // The user id, then the 64-bit FNV-1a hash of the title's bytes.
    uint64_t hash = 14695981039346656037ull;
    // The bytes are taken as unsigned, since a negative char would also flip the upper bits of the
    // hash. The XOR has to come before the multiplication; the other order gives a different hash.
    for (const unsigned char byte : title) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    // The user id is written before std::hex, which stays in force and would turn it to
    // hexadecimal too. The width of 16 with zero fill keeps a hash's leading zeros.
    name << "@Quenbury-" << getuid() << "-" << std::hex << std::setfill('0') << std::setw(16) << hash;
    std::string line;
    while (std::getline(sockets, line)) {
        // The name stands at the end of its line, so only the end is compared. The length test
        // comes first because the subtraction below would wrap around on a shorter line.
        if (line.size() >= name.str().size() &&
            line.compare(line.size() - name.str().size(), std::string::npos, name.str()) == 0)
            return true;
    }
    return false;
}

TEST(StartUpProcesses, ASecondCopyEndsWithItsBoxAndTheFirstGoesOn)
{
    // A title of this run's own: the guard then meets no game started elsewhere.
    private_game::CPrivateGame game;
    ASSERT_TRUE(game.IsReady());
    const std::string binary = testing_support::BinPath("marrowick");
    ASSERT_FALSE(GuardIsHeld(game.Title())) << "another copy of the game runs already";
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    // The child becomes the game. _exit is reached only if that did not happen, and it ends the
    // child without running the test program's exit handlers a second time.
    if (first == 0) {
        testing_support::ExecInFolder(game.Path(), binary);
        _exit(127);
    }
    // Waits up to 200 times 25 ms, five seconds, for the first copy to take the guard. Starting
    // the second copy sooner could let it win the guard and run on.
    for (int i = 0; i < 200 && !GuardIsHeld(game.Title()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(GuardIsHeld(game.Title())) << "the first copy did not start";

    std::string output;
    const int status = testing_support::RunCommand("cd '" + game.Path() + "' && '" + binary + "' 2>&1", &output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("Marrowick Error: The game is already running. Only one copy can run at a time."),
              std::string::npos)
        << output;

    int firstStatus = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its process id once it has
    // ended.
    EXPECT_EQ(waitpid(first, &firstStatus, WNOHANG), 0) << "the first copy goes on";
    kill(first, SIGTERM);
    ASSERT_EQ(waitpid(first, &firstStatus, 0), first);
    ASSERT_TRUE(WIFEXITED(firstStatus)) << "SIGTERM closes the window instead of killing the game";
    EXPECT_EQ(WEXITSTATUS(firstStatus), 0);
}

// Without a display the desktop reads 0 by 0. That is no small desktop: nothing may
// force full screen and save it for the next start on a real one, before the
// window fails and the game ends.
TEST(StartUpProcesses, WithoutADisplayNoForcedFullScreenIsSaved)
{
    private_game::CPrivateGame game;
    ASSERT_TRUE(game.IsReady());
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    // Has to be the path the game builds for itself, or it would not read the options planted
    // here.
    const std::string options = std::string(dataHome) + "/Quenbury/" + game.Title() + "/options.slm";
    // Profile 0, music 5, sound 7, windowed, gamma 5, own cursor.
    const std::string windowed = std::string("\x00\x05\x07\x00\x05\x01", 6) + std::string(10, '\0');
    // Six bytes with meaning and ten zeros, 16 in all; the fourth is 0, for a window. The literal
    // needs its explicit length because it begins with a null byte.
    testing_support::WriteFile(options, windowed);

    std::string output;
    // SDL_VIDEODRIVER=x11 makes SDL use the X11 driver alone, so the window fails when there is no
    // X display to reach.
    const int status = testing_support::RunCommand("cd '" + game.Path() + "' && SDL_VIDEODRIVER=x11 '" +
                                                       testing_support::BinPath("marrowick") + "' 2>&1",
                                                   &output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("Unable to open window."), std::string::npos) << output;
    EXPECT_EQ(output.find("so the game will run in full screen"), std::string::npos) << output;
    EXPECT_EQ(testing_support::ReadFile(options), windowed) << "the options still ask for a window";
}

// The debug notes are off unless MARROWICK_DEBUG asks for them; on or off, they go to
// standard error and no debug log is written or removed in the game folder.
TEST(StartUpProcesses, DebugNotesComeOnlyWhenAskedAndLeaveNoLog)
{
    private_game::CPrivateGame game;
    ASSERT_TRUE(game.IsReady());
    const std::string oldLog = game.Path() + "/debug.log";
    testing_support::WriteFile(oldLog, "a log of long ago\n");
    struct Case {
        const char* environment;
        bool notes;
    };
    // An unset variable and "0" both keep the notes off, "app" asks for the notes checked below,
    // and "sound" names another group, so the app line must stay away. "env -u" removes a value
    // inherited from the test's own environment.
    const Case cases[] = {{"env -u MARROWICK_DEBUG", false}, {"MARROWICK_DEBUG=0", false},
                          {"MARROWICK_DEBUG=app", true}, {"MARROWICK_DEBUG=sound", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        std::string output;
        // Without a display the window fails: the start-up runs as far as that.
        const int status = testing_support::RunCommand("cd '" + game.Path() + "' && " + c.environment +
                                                           " SDL_VIDEODRIVER=x11 '" +
                                                           testing_support::BinPath("marrowick") + "' 2>&1",
                                                       &output);
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find("Unable to open window."), std::string::npos) << output;
        // Compares found with expected, so a missing note and an unwanted one both fail.
        EXPECT_EQ(output.find("debug: app: start-up begins\n") != std::string::npos, c.notes) << output;
        if (!c.notes) {
            EXPECT_EQ(output.find("debug:"), std::string::npos) << output;
        }
        EXPECT_EQ(testing_support::ReadFile(oldLog), "a log of long ago\n");
    }
}

} // namespace
