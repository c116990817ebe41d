// The interface's drawing and timing on the software renderer: the cursor's shape
// per object and per held item with its pulse, the hotspot markers and their fade,
// the screen fade's timing and its "fade" report to the real event loop, the pause
// notice, the interface texts, and the cursors again after a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "interface_fixture.h"
#include "objects/objsprite.h"
#include "scene/puzzle.h"

using namespace interface_test;

namespace {

// A grey room of hot spots with their own cursors; the pictures draw nothing over the
// background, so only the interface's drawing shows.
const char kRoom[] = R"(scene "scenes\test\test_room.slm"
object 2DOB
  file "scenes\test\test_back.png"
  position 0 0 -5000
end
object SPOT
  file ""
  name "door"
  rect 100 100 200 300
  action "sound door"
  cursor 3
end
object SPOT
  file ""
  name "sign"
  rect 300 100 400 200
  cursor 1
end
object SPOT
  file ""
  name "odd"
  rect 500 100 600 200
  action "sound odd"
  cursor 20
end
object SPOT
  file ""
  name "exit"
  rect 700 400 800 500
  action "sound exit"
  cursor 4
end
object SPOT
  file ""
  name "arch"
  polygon 700 100 800 100 800 200 700 200
  action "sound arch"
  cursor 4
end
object SPOT
  file ""
  name "lock"
  rect 500 300 600 400
  action "sound lock"
  when "using key" "use key"
  cursor 9
end
object SPOT
  file ""
  name "floor"
  rect 0 620 1024 768
  action "sound floor"
  cursor 12
end
object SPOT
  file ""
  name "hidden"
  rect 100 500 200 600
  action "sound hidden"
  cursor 2
  visible "0"
end
done
)";

class Interface : public InterfaceFixture {
protected:
    ~Interface() override
    {
        MouseX = 512.0f;
        MouseY = 384.0f;
        IsCursorOutside = false;
        IsAppPaused = false;
    }
    void SetUp() override
    {
        Build({{"test_room", kRoom}});
        m_room = Enter("test_room");
    }
    void MouseAt(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
    }

    CScene* m_room = nullptr;
    std::string m_log;
};

enum class Setup { None, Busy, CustomCursorOff, Outside, ScreenHides };

struct CursorCase {
    const char* name;
    int x, y;
    Setup setup;
    int shape; // the cursor drawn at the point, -1 for none
};

void PrintTo(const CursorCase& c, std::ostream* out)
{
    *out << c.name;
}

class CursorShape : public Interface, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorShape, FollowsTheObjectUnderTheMouse)
{
    const CursorCase& c = GetParam();
    switch (c.setup) {
    case Setup::Busy: m_loop->AddEvents("wait 5", nullptr); break;
    case Setup::CustomCursorOff: m_state->options.customCursor = 0; break;
    case Setup::Outside: IsCursorOutside = true; break;
    case Setup::ScreenHides: m_room->screen = std::make_unique<CNotingScreen>(&m_log, true); break;
    case Setup::None: break;
    }
    MouseAt(c.x, c.y);
    Step(0.0f);
    const testing_support::BackBuffer frame = Draw();
    const uint32_t expected = c.shape < 0 ? kBackground : kCursorColours[c.shape];
    // The middle of the 20-pixel picture whose top-left is the mouse.
    EXPECT_TRUE(ColourIs(frame.At(c.x + 10, c.y + 10), expected));
    EXPECT_TRUE(ColourIs(frame.At(c.x + 25, c.y + 10), kBackground)) << "one cursor, of its own size";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorShape,
    ::testing::Values(CursorCase{"OverAnObjectWithAnAction", 150, 200, Setup::None, 3},
                      CursorCase{"OverAPolygon", 750, 150, Setup::None, 4},
                      CursorCase{"OverAnObjectWithoutAction", 350, 150, Setup::None, 0},
                      CursorCase{"OverAShapeNoPictureStandsFor", 550, 150, Setup::None, 0},
                      CursorCase{"OverAHiddenObject", 150, 550, Setup::None, 0},
                      CursorCase{"OverNothing", 900, 560, Setup::None, 0},
                      CursorCase{"OverTheBarsButtonAboveAnObject", 40, 720, Setup::None, 0},
                      CursorCase{"BesideTheBarOverThatObject", 300, 640, Setup::None, 12},
                      CursorCase{"WhileAScriptRuns", 150, 200, Setup::Busy, 0},
                      CursorCase{"SystemCursorOption", 150, 200, Setup::CustomCursorOff, -1},
                      CursorCase{"MouseOutsideTheWindow", 150, 200, Setup::Outside, -1},
                      CursorCase{"ScreenThatHidesIt", 150, 200, Setup::ScreenHides, -1}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST_F(Interface, NoSceneNoCursor)
{
    g_CurrentScene = nullptr;
    MouseAt(150, 200);
    Step(0.0f);
    EXPECT_TRUE(ColourIs(Draw().At(160, 210), kBackground));
}

// A held item is drawn in the cursor's place, centred on the mouse, and swells with
// the pulse over an object that has a use for it.
TEST_F(Interface, AHeldItemTakesTheCursorsPlaceAndSwellsWhereItCanBeUsed)
{
    const uint32_t icon = kItemIcons[0].second;
    Hold(Item("key"));
    m_ui->pulse = kPulseHigh;

    MouseAt(350, 150); // the sign: no use for the key
    Step(0.0f);
    testing_support::BackBuffer frame = Draw();
    EXPECT_TRUE(ColourIs(frame.At(360, 160), icon)) << "no cursor of its own";
    EXPECT_TRUE(ColourIs(frame.At(350 - 37, 150), icon)) << "75 pixels about the mouse";
    EXPECT_TRUE(ColourIs(frame.At(350 - 40, 150), kBackground));

    MouseAt(550, 350); // the lock takes the key
    Step(0.0f);
    frame = Draw();
    EXPECT_TRUE(ColourIs(frame.At(550 - 40, 350), icon)) << "a quarter larger";
    EXPECT_TRUE(ColourIs(frame.At(550 + 40, 350), icon));

    m_state->options.customCursor = 0;
    EXPECT_TRUE(ColourIs(Draw().At(550, 350), kBackground)) << "with the system's cursor nothing is drawn";
}

// The pulse swells every shape but the default one about its middle.
TEST_F(Interface, ShapesPulseTheDefaultArrowDoesNot)
{
    MouseAt(150, 200);
    Step(0.25f);
    ASSERT_FLOAT_EQ(m_ui->pulse, 1.25f);
    testing_support::BackBuffer frame = Draw();
    EXPECT_TRUE(ColourIs(frame.At(149, 210), kCursorColours[3])) << "25 pixels wide about the middle";
    EXPECT_TRUE(ColourIs(frame.At(170, 221), kCursorColours[3]));

    MouseAt(900, 560);
    Step(0.0f);
    frame = Draw();
    EXPECT_TRUE(ColourIs(frame.At(899, 570), kBackground));
    EXPECT_TRUE(ColourIs(frame.At(900, 570), kCursorColours[0]));
    EXPECT_TRUE(ColourIs(frame.At(920, 570), kBackground));
}

TEST_F(Interface, BlinkAndPulseTimers)
{
    struct Tick {
        float dt;
        float pulse;
        bool blink;
    };
    // Up to 1.25 at one unit a second, back down to 1.0, up again; the blink flag turns
    // every 0.33 seconds.
    const Tick ticks[] = {{0.2f, 1.2f, false}, {0.1f, 1.25f, false}, {0.1f, 1.15f, true},
                          {0.2f, 1.0f, true},  {0.1f, 1.1f, true},   {0.1f, 1.2f, false}};
    for (const Tick& t : ticks) {
        Step(t.dt);
        EXPECT_NEAR(m_ui->pulse, t.pulse, 1e-4);
        EXPECT_EQ(m_ui->blinkFlag, t.blink);
    }
}

// Every visible object with a shape above 0 shows its marker over its middle: pickable
// or not, with an action or not; the "back" shape hangs from the top of a rectangle.
TEST_F(Interface, MarkersShowEveryObjectsShapeAtItsMiddle)
{
    MouseAt(900, 650);
    m_ui->OnRightButtonDown(900, 650);
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);
    Step(0.5f);
    const testing_support::BackBuffer frame = Draw();
    struct Mark {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Mark marks[] = {
        {"the door's, centred", 141, 191, kCursorColours[3]},
        {"the door's, its size", 158, 208, kCursorColours[3]},
        {"nothing beside it", 138, 200, kBackground},
        {"the sign's, though it has no action", 345, 145, kCursorColours[1]},
        {"the arch's back marker, centred on its polygon", 750, 150, kCursorColours[4]},
        {"the exit's back marker, hanging from its top", 750, 402, kCursorColours[4]},
        {"not at the exit's middle", 750, 450, kBackground},
        {"none for a shape without picture", 550, 150, kBackground},
        {"none for a hidden object", 150, 550, kBackground},
    };
    for (const Mark& m : marks)
        EXPECT_TRUE(ColourIs(frame.At(m.x, m.y), m.colour)) << m.what;
}

TEST_F(Interface, MarkersHoldThenFadeAfterTheRelease)
{
    const int x = 150, y = 200; // the door's marker
    m_ui->OnRightButtonDown(0, 0);
    Step(5.0f);
    EXPECT_TRUE(ColourIs(Draw().At(x, y), kCursorColours[3])) << "held as long as the button is";
    m_ui->OnRightButtonUp(0, 0);
    EXPECT_FLOAT_EQ(m_ui->markerTimer, kMarkersReleased);
    Step(0.99f);
    EXPECT_TRUE(ColourIs(Draw().At(x, y), kCursorColours[3])) << "full strength for 0.99 s";
    Step(0.5f);
    EXPECT_TRUE(ColourIs(Draw().At(x, y), Over(kCursorColours[3], 127), 4)) << "half way through the fade";
    Step(0.6f);
    EXPECT_EQ(m_ui->markerTimer, 0.0f);
    EXPECT_TRUE(ColourIs(Draw().At(x, y), kBackground));

    // Pressed again at any time they are back at once; a left click ends them at once.
    m_ui->OnRightButtonDown(0, 0);
    m_ui->OnRightButtonUp(0, 0);
    Step(1.5f);
    m_ui->OnRightButtonDown(0, 0);
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);
    m_ui->OnLeftButtonDown(900, 650);
    EXPECT_EQ(m_ui->markerTimer, 0.0f);
    EXPECT_TRUE(ColourIs(Draw().At(x, y), kBackground));
}

TEST_F(Interface, SpaceStartsMarkersOnlyFromOffAndAnyKeyReleasesThem)
{
    m_ui->OnChar(' ');
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);
    m_ui->OnKeyUp('A');
    EXPECT_FLOAT_EQ(m_ui->markerTimer, kMarkersReleased);
    Step(1.0f);
    m_ui->OnChar(' ');
    EXPECT_NEAR(m_ui->markerTimer, 0.99f, 1e-5) << "still fading: Space leaves them";
    Step(1.0f);
    m_ui->OnChar('x');
    EXPECT_EQ(m_ui->markerTimer, 0.0f);
    m_ui->OnChar(' ');
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);

    // Neither Space nor the right button shows them while the player may not act.
    m_ui->markerTimer = 0.0f;
    m_loop->AddEvents("wait 5", nullptr);
    m_ui->OnChar(' ');
    m_ui->OnRightButtonDown(0, 0);
    EXPECT_EQ(m_ui->markerTimer, 0.0f);
}

// "fade out" runs the screen to black at 1000 alpha units a second, reports "fade"
// when there and holds it black (the player blocked) until "fade in" has ended.
TEST_F(Interface, ScreenFadeTimingAndItsReport)
{
    m_loop->AddEvents("fade out", nullptr);
    int frames = 0;
    while (m_loop->IsBusy() && frames < 100) {
        Step(0.016f);
        ++frames;
        if (frames == 8) {
            // 128 of 255 after 8 frames of 16 ms.
            EXPECT_TRUE(ColourIs(Draw().At(900, 700), Over(0xFF000000u, 128), 2));
        }
    }
    EXPECT_EQ(frames, 16) << "255 units in 16 steps of 16";
    EXPECT_EQ(m_ui->screenFadeMode, ScreenFade::ToBlack);
    EXPECT_EQ(m_ui->screenFadeAlpha, 255.0f);
    EXPECT_TRUE(ColourIs(Draw().At(900, 700), 0xFF000000u));
    Step(1.0f);
    EXPECT_FALSE(m_ui->IsInputAllowed()) << "the screen stays black";
    EXPECT_FALSE(m_ui->IsScreenFadeIdle());

    m_loop->AddEvents("fade in", nullptr);
    frames = 0;
    while (m_loop->IsBusy() && frames < 100) {
        Step(0.016f);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_TRUE(m_ui->IsScreenFadeIdle());
    EXPECT_TRUE(m_ui->IsInputAllowed());
    EXPECT_TRUE(ColourIs(Draw().At(900, 700), kBackground));
}

// A fade the script puts at its target as it starts ("fade out null 255") must still
// end and report, or the queue would wait for ever.
TEST_F(Interface, AFadeStartedAtItsTargetStillEnds)
{
    struct Case {
        const char* script;
        ScreenFade modeAfter;
    };
    for (const Case& c : {Case{"fade out null 255", ScreenFade::ToBlack}, Case{"fade in null 0", ScreenFade::Idle}}) {
        m_loop->AddEvents(c.script, nullptr);
        Step(0.016f);
        EXPECT_FALSE(m_loop->IsBusy()) << c.script;
        EXPECT_EQ(m_ui->screenFadeMode, c.modeAfter) << c.script;
    }
}

TEST_F(Interface, CursorsDrawAgainAfterADeviceReset)
{
    MouseAt(150, 200);
    Step(0.0f);
    ASSERT_TRUE(ColourIs(Draw().At(160, 210), kCursorColours[3]));
    m_scenes.clear(); // only the interface's resources here
    g_CurrentScene = nullptr;
    Device->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    m_bar->OnLostDevice();
    EXPECT_NE(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok) << "the cursors hold the device";
    // The shell's fan-out: the bar, then the interface, then the rest.
    AppLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok) << "the cursors let the device go";
    AppResetDevice();
    Enter("test_room");
    Step(0.0f);
    EXPECT_TRUE(ColourIs(Draw().At(160, 210), kCursorColours[3]));
}

// The pause notice: a dark shade over everything, the cursor under it, and its two
// lines of text.
class PauseNotice : public InterfaceFixture {
protected:
    ~PauseNotice() override { IsAppPaused = false; }
};

TEST_F(PauseNotice, DarkensThePictureAndShowsItsTwoLines)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    testing_support::WriteFile(m_tree.HostPath("interface\\fonts\\dejavusans.ttf"), testing_support::ReadFile(dejavu));
    std::string fonts = "face\tsize\tstyle\teffects\n";
    for (int i = 0; i < kFontCount; ++i)
        fonts += "DejaVu Sans\t24\tregular\tnone\n";
    testing_support::WriteFile(m_tree.HostPath("text\\font.txt"), fonts);
    testing_support::WriteFile(m_tree.HostPath("text\\interface.txt"),
                               "key\ttext\npause1\tPAUSED\npause2\tClick to go on\n");
    Build({{"test_room", kRoom}});
    Enter("test_room");
    IsAppPaused = true;
    MouseX = 150.0f;
    MouseY = 200.0f;
    Step(0.0f);
    const testing_support::BackBuffer frame = Draw();
    EXPECT_TRUE(ColourIs(frame.At(900, 100), Over(0xFF000000u, 224), 2)) << "the room under the shade";
    EXPECT_TRUE(ColourIs(frame.At(160, 210), Over(0xFF000000u, 224, kCursorColours[3]), 2)) << "and the cursor";
    // Bright text at the bottom of the upper half, and at the top of the lower half.
    auto lit = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 300; x < 724; ++x)
                count += (frame.At(x, y) & 0xFF) > 0xA0 ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(lit(340, 384), 50) << "\"pause1\" above the middle, at the bottom of its box";
    EXPECT_GT(lit(384, 420), 50) << "\"pause2\" below it";
    EXPECT_EQ(lit(0, 300) + lit(440, 768), 0);
}

// The interface texts: the header is skipped, a third cell longer than one character
// and not "0" replaces the text, a short line ends the table; a lookup never writes past
// the caller's buffer.
class InterfaceTexts : public ::testing::Test {};

TEST_F(InterfaceTexts, RowsLookupsAndBoundedCopies)
{
    testing_support::TempDir dir;
    const std::string longKey(40, 'k');
    testing_support::WriteFile(dir / "text/interface.txt",
                               "key\ttext\toverride\n"
                               "Title\tMarrowick\n"
                               "kept0\tsecond\t0\n"
                               "kept1\tsecond\tx\n"
                               "replaced\tsecond\tthird cell\n"
                               "quoted\t\"say \"\"hi\"\"\"\n"
                               "emptytext\n"
                               "title\tthe second title row\n" +
                                   longKey + "\tlong key\n" +
                                   "end\n"
                                   "after\tnever read\n");
    testing_support::ScopedGameFolder here(dir.Path());
    ASSERT_TRUE(PackFolder("text"));
    testing_support::Installed<CFileCache> cache;
    testing_support::Installed<CInterface> ui;

    struct Lookup {
        std::string key;
        bool found;
        const char* text;
    };
    const Lookup lookups[] = {
        {"TITLE", true, "Marrowick"}, // the first row of a key, its case ignored
        {"kept0", true, "second"},
        {"kept1", true, "second"},
        {"replaced", true, "third cell"},
        {"quoted", true, "say \"hi\""},
        {"emptytext", true, ""},
        {std::string(31, 'k'), true, "long key"}, // the key is kept to 31 characters
        {"after", false, kTextNotFound},
        {"missing", false, kTextNotFound},
    };
    for (const Lookup& l : lookups) {
        std::string text = "old";
        EXPECT_EQ(ui.GetInterfaceText(l.key.c_str(), &text), l.found) << l.key;
        EXPECT_EQ(text, l.text) << l.key;
    }

    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_TRUE(ui.GetInterfaceText("replaced", buffer, 6));
    EXPECT_STREQ(buffer, "third");
    EXPECT_EQ(buffer[6], '#') << "nothing past the size given";
    EXPECT_FALSE(ui.GetInterfaceText("missing", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Interfa");
}

TEST_F(InterfaceTexts, AMissingTableGivesNoTexts)
{
    testing_support::TempDir dir;
    testing_support::ScopedGameFolder here(dir.Path());
    testing_support::Installed<CFileCache> cache;
    testing_support::Installed<CInterface> ui;
    EXPECT_TRUE(ui.InterfaceTexts().empty());
    char buffer[64];
    EXPECT_FALSE(ui.GetInterfaceText("pause1", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, kTextNotFound);
}

} // namespace
