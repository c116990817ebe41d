// Tutorial tips on the sample game's square, started by the script's "tutorial" and
// clicked through the event loop's click hook: the steps with their fades and places,
// read back from the frame; the skip button switching tips off in the profile; which
// clicks pass to the game; the arrows around the bar; a tip replacing another; device
// reset.
#include <gtest/gtest.h>

#include "objects/objsprite.h"
#include "screens/journal_fixture.h"

using namespace journal_fixture;
using testing_support::BackBuffer;

namespace {

constexpr uint32_t kBarEdge = 0xFFC0A070;   // the sample's tip bar's border
constexpr uint32_t kArrowColour = 0xFFF0D060;
constexpr int kBarWidth = 504, kBarHeight = 165;
constexpr int kDefaultX = (1024 - kBarWidth) / 2;

class Tips : public ::testing::Test, protected JournalGame {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Play("scene change town_square"));
        m_state.SetTutorialsOff(0);
    }
    void Mouse(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
    }
    // A click as the window procedure hands it on: the stored mouse, then the hook.
    void Click(int x, int y)
    {
        Mouse(x, y);
        m_loop.OnMouseDown(x, y);
    }
    // Starts a tip by script and lets its first step fade in.
    void StartTip(const char* tag)
    {
        m_loop.AddEvents((std::string("tutorial ") + tag).c_str(), nullptr);
        Step();
        ASSERT_TRUE(m_tutorial.showing) << tag;
        RunFor(0.4f);
    }
    // Seconds until the script is idle again.
    float SecondsToIdle()
    {
        float t = 0.0f;
        while (m_loop.IsBusy() && t < 5.0f) {
            Step();
            t += kStep;
        }
        return t;
    }
    void AddTip(const char* tag, int16_t arrow, int16_t x, int16_t y)
    {
        g_NodeData.tutorial.push_back(std::make_unique<TutorialRow>(TutorialRow{tag, arrow, x, y, "A tip"}));
    }
};

} // namespace

// The sample's welcome tip: three steps, the first at its row's place fading in over
// about a third of a second, each click the next step, the last click the fade-out,
// and "tutorial" complete about 0.34 s later. A tip whose row names no place stands at
// the default place, which goes into its row.
TEST_F(Tips, StepsFadeInFollowClicksAndFadeOut)
{
    constexpr int kFirstX = 480, kFirstY = 40; // the welcome tip's first place, clear of the keeper
    m_loop.AddEvents("tutorial welcome", nullptr);
    Step();
    ASSERT_TRUE(m_tutorial.showing);
    EXPECT_TRUE(m_sound->IsPlaying("sounds\\tips.ogg"));
    EXPECT_EQ(m_tutorial.stepNumber, 0);
    EXPECT_EQ(m_tutorial.textBox, (Rect{kFirstX + 32, kFirstY + 36, kFirstX + 472, kFirstY + 112}));
    RunFor(0.3f);
    EXPECT_LT(m_tutorial.alpha, 255.0f);
    RunFor(0.05f);
    EXPECT_EQ(m_tutorial.alpha, 255.0f);

    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), kFirstX + 1, kFirstY + 1, kBarEdge));
    ASSERT_EQ(m_tutorial.Texts().Items().size(), 1u);
    const TextItem& text = *m_tutorial.Texts().Items()[0];
    EXPECT_EQ(text.text, "Welcome to Quenbury. Click on places and people to look around.");
    EXPECT_EQ(text.font, kTipTextFont);
    EXPECT_EQ(text.colour, kTipTextColour);
    EXPECT_EQ(text.alpha, kTipTextAlpha);
    EXPECT_EQ(text.box, m_tutorial.textBox);

    struct Next {
        int x, y;       // the bar's corner
        int arrowX, arrowY; // a pixel of the arrow
    };
    const Next steps[] = {
        {480, 420, 480 + kBarWidth / 2 - 48 / 2 + 24, 420 + kBarHeight + 10}, // 4: down, below the middle
        {20, 150, 20 - 7 + 43, 150 + kBarHeight - 48 - 14 + 4},               // 5: down-left
    };
    for (const Next& next : steps) {
        Click(700, 300);
        RunFor(0.05f);
        g_Interface->pulse = 1.0f; // the arrow at its own size
        Frame();
        BackBuffer frame(Device);
        EXPECT_TRUE(Shows(frame, next.x + 1, next.y + 1, kBarEdge)) << next.x;
        EXPECT_TRUE(Shows(frame, next.arrowX, next.arrowY, kArrowColour)) << next.x;
        EXPECT_TRUE(m_loop.IsCurrentEvent("tutorial", "welcome"));
    }
    EXPECT_EQ(m_tutorial.stepNumber, 2);
    Click(700, 300);
    EXPECT_EQ(m_tutorial.stepNumber, -1);
    EXPECT_EQ(m_tutorial.alpha, 255.0f);
    EXPECT_NEAR(SecondsToIdle(), 255.0f / kTipFadeRate, 0.02f);
    EXPECT_FALSE(m_tutorial.showing);
    EXPECT_EQ(m_tutorial.Bar(), nullptr) << "the pictures go with the tip";

    StartTip("map");
    const TutorialRow* map = m_tutorial.step;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->x, kDefaultX) << "the default place goes into the row";
    EXPECT_EQ(map->y, 384);
    EXPECT_EQ(m_tutorial.textBox, (Rect{kDefaultX + 32, 384 + 36, kDefaultX + 472, 384 + 112}));
}

// A click while the tip fades out is not one more step: the tip does not come back.
TEST_F(Tips, AClickDuringTheFadeOutDoesNotRestartTheTip)
{
    StartTip("map");
    Click(700, 150); // its only step: the fade-out begins
    RunFor(0.1f);
    Click(700, 150);
    EXPECT_EQ(m_tutorial.stepNumber, -1);
    EXPECT_LT(m_tutorial.alpha, 255.0f) << "the fade-out runs on";
    EXPECT_LT(SecondsToIdle(), 0.3f);
    EXPECT_FALSE(m_tutorial.showing);
}

// The skip button switches tips off in the profile and closes the tip; the click on
// it stays the tip's own, even on the button's lower half below the text's guard;
// later tips complete at once.
TEST_F(Tips, SkipSwitchesTipsOffForTheProfile)
{
    StartTip("welcome");
    const Rect skip = m_tutorial.skipBox;
    EXPECT_EQ(skip, (Rect{480 + 189, 40 + 129, 480 + 324, 40 + 160})) << "at the first step's place";
    const int x = (skip.left + skip.right) / 2, y = skip.bottom - 5; // below the grown text box
    Mouse(x, y);
    EXPECT_FALSE(m_tutorial.AllowsInput());
    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), x, skip.top + 2, 0xFFFFE0A0)) << "the lit skip button";

    Click(x, y);
    EXPECT_EQ(m_tutorial.stepNumber, -1);
    EXPECT_EQ(m_state.GetTutorialsOff(), 1);
    EXPECT_FALSE(m_tutorial.AllowsInput()) << "the skipping click does not reach the scene";
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(Byte(SavedProfile(), kTipsOffAt), 1);

    m_loop.AddEvents("tutorial hint", nullptr);
    Step();
    EXPECT_FALSE(m_loop.IsBusy()) << "tips off: the command completes at once";
    EXPECT_FALSE(m_tutorial.showing);
}

// Which clicks pass to the game while the "tutorial" command runs.
TEST_F(Tips, ClicksPassOnlyOutsideTheLastStep)
{
    StartTip("welcome");
    const Rect text = m_tutorial.textBox;
    struct Probe {
        const char* what;
        int x, y;
        bool click; // clicked there first
        bool allowed;
    };
    const Probe first[] = {
        {"outside, a step follows", 100, 100, false, false},
        {"on the text", text.left + 10, text.top + 10, false, false},
        {"beside the text, within the guard", text.left - 20, text.top, false, false},
    };
    for (const Probe& p : first) {
        Mouse(p.x, p.y);
        EXPECT_EQ(m_tutorial.AllowsInput(), p.allowed) << p.what;
    }
    Click(100, 100);
    Click(100, 100); // the last step shows now
    ASSERT_EQ(m_tutorial.stepNumber, 2);
    EXPECT_FALSE(m_tutorial.AllowsInput()) << "the click that opened the last step";
    EXPECT_TRUE(m_tutorial.AllowsInput()) << "the same point asked again";
    Mouse(300, 100);
    EXPECT_TRUE(m_tutorial.AllowsInput()) << "elsewhere on the last step";
    Mouse(m_tutorial.textBox.left + 5, m_tutorial.textBox.top + 5);
    EXPECT_FALSE(m_tutorial.AllowsInput()) << "on the last step's text";
    Click(300, 100);
    EXPECT_EQ(m_tutorial.stepNumber, -1);
    EXPECT_TRUE(m_tutorial.AllowsInput()) << "the click that closes the tip acts on the scene too";
    Mouse(m_tutorial.textBox.left + 5, m_tutorial.textBox.top + 5);
    EXPECT_FALSE(m_tutorial.AllowsInput()) << "but not one on the tip itself";
}

// Through the interface's click road: on the last step a click on the scene closes
// the tip and acts on the scene as well; a click on the tip's text only closes it.
TEST_F(Tips, OnTheLastStepAClickOnTheSceneAlsoActsThere)
{
    StartTip("map"); // one step, the last
    Mouse(400, 350); // on the keeper, above the tip
    m_interface.OnLeftButtonDown(400, 350);
    EXPECT_EQ(m_tutorial.stepNumber, -1) << "the tip closes";
    const std::vector<std::string> queue = Queue();
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.front(), "conv|keeper") << "the keeper's action runs in place of the tip's command";
    m_loop.ClearEvents();
    RunFor(0.5f);
    EXPECT_FALSE(m_tutorial.showing);

    StartTip("map");
    const int x = m_tutorial.textBox.left + 5, y = m_tutorial.textBox.top + 5;
    Mouse(x, y);
    m_interface.OnLeftButtonDown(x, y);
    EXPECT_EQ(m_tutorial.stepNumber, -1);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"tutorial|map"})) << "nothing under the tip was clicked";
    EXPECT_NEAR(SecondsToIdle(), 255.0f / kTipFadeRate, 0.02f);
}

// The arrow hangs in its direction's place, pulsing about its centre with the
// interface's pulse; -1 draws none, and a direction outside 0 to 7 is refused.
TEST_F(Tips, ArrowsPulseInTheirPlaceAndBadOnesAreRefused)
{
    // Placed so that arrow 4, centred under the bar, lies on the square's well.
    AddTip("below", 4, kDefaultX, 230);
    AddTip("plain", -1, kDefaultX, 230);
    AddTip("wrong", 9, kDefaultX, 230);
    // The well's roof under the arrow's shaft, and its winch under the point below the
    // arrow's picture that the pulse's 1.25 reaches.
    const uint32_t wellRoof = 0xFF8D4C31, wellWinch = 0xFF946745;
    // The arrow's shaft, and that point.
    const int ax = kDefaultX + kBarWidth / 2 - 24, ay = 230 + kBarHeight;
    const int shaftX = ax + 24, shaftY = ay + 10, tipY = ay + 51;

    StartTip("below");
    g_Interface->pulse = 1.0f;
    Frame();
    {
        BackBuffer frame(Device);
        EXPECT_TRUE(Shows(frame, shaftX, shaftY, kArrowColour));
        EXPECT_TRUE(Shows(frame, shaftX, tipY, wellWinch)) << "at pulse 1.0";
    }
    g_Interface->pulse = 1.25f;
    Frame();
    EXPECT_TRUE(Shows(BackBuffer(Device), shaftX, tipY, kArrowColour)) << "at pulse 1.25";
    Click(700, 150);
    ASSERT_TRUE(RunToIdle());

    for (const char* tag : {"plain", "wrong"}) {
        testing::internal::CaptureStderr();
        StartTip(tag);
        Frame();
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Shows(BackBuffer(Device), shaftX, shaftY, wellRoof)) << tag;
        EXPECT_EQ(warnings.find("arrow 9") != std::string::npos, std::string(tag) == "wrong") << warnings;
        Click(700, 150);
        ASSERT_TRUE(RunToIdle());
    }
}

// A tip started while another shows takes its place; the old one never reports, so
// the new command waits for its own tip.
TEST_F(Tips, ANewTipTakesTheOldOnesPlace)
{
    StartTip("welcome");
    m_loop.ClearEvents(); // as a click on the scene does before it runs an object's action
    m_loop.AddEvents("tutorial map", nullptr);
    Step();
    EXPECT_EQ(m_tutorial.tag, "map");
    EXPECT_EQ(m_tutorial.stepNumber, 0);
    EXPECT_NE(m_tutorial.Bar(), nullptr);
    RunFor(0.5f);
    EXPECT_TRUE(m_loop.IsCurrentEvent("tutorial", "map"));
    Click(700, 150);
    EXPECT_NEAR(SecondsToIdle(), 255.0f / kTipFadeRate, 0.02f);
}

// A click that closes the tip and runs an action with "node" reloads the tables while
// the tip still fades out: the tip ends there, holding no row of the old tables, and
// the next frames draw without it.
TEST_F(Tips, ANodeJumpDuringTheFadeOutEndsTheTip)
{
    StartTip("map");
    Click(700, 150); // its only step: the fade-out begins, clicks reach the game
    ASSERT_TRUE(m_tutorial.showing);
    m_loop.ClearEvents(); // as the clicked object's action does
    m_loop.AddEvents("node 1", nullptr);
    Step();
    EXPECT_FALSE(m_tutorial.showing);
    EXPECT_EQ(m_tutorial.step, nullptr) << "the rows it showed are gone";
    EXPECT_EQ(m_tutorial.Bar(), nullptr);
    Frame();
    RunFor(0.5f);
    m_loop.ClearEvents();
}

// After a device reset the tip draws as before: it let go of its pictures (the device
// cannot be reset while they hold textures) and restored them.
TEST_F(Tips, TheTipDrawsAgainAfterDeviceReset)
{
    StartTip("welcome");
    Click(700, 150); // the step with an arrow
    RunFor(0.1f);
    auto draw = [&] {
        Frame();
        std::vector<uint32_t> pixels;
        Device->ReadBackBuffer(&pixels);
        return pixels;
    };
    const std::vector<uint32_t> before = draw();
    Device->SimulateLoss(0, 0, true);
    m_bar->OnLostDevice();
    m_interface.OnLostDevice();
    m_scenes->OnLostDevice();
    EXPECT_NE(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok) << "the tip holds its pictures";
    m_tutorial.OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    m_bar->OnResetDevice();
    m_interface.OnResetDevice();
    m_scenes->OnResetDevice();
    m_tutorial.OnResetDevice();
    EXPECT_TRUE(before == draw());
}
