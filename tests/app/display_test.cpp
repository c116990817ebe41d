// The display: gamma ramps, the device-loss recovery and its fan-out order, and the
// full-screen toggle there and back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/cursor.h"
#include "backend/sys/sdlwindow.h"
#include "backend/sys/window.h"
#include "shell_fixture.h"
#include "state/gamestate.h"

namespace {

using shell_fixture::ShellTest;
using Lines = std::vector<std::string>;

// Both fan-outs reach the same five parts in the same order, and the tests compare whole lists, so
// a swapped, absent or repeated call fails them. A part added to the recovery has to be added to
// both lists.
const Lines kLost = {"InventoryBar.OnLostDevice", "Interface.OnLostDevice", "SceneManager.OnLostDevice",
                     "Dialogue.OnLostDevice", "Tutorial.OnLostDevice"};
const Lines kReset = {"InventoryBar.OnResetDevice", "Interface.OnResetDevice", "SceneManager.OnResetDevice",
                      "Dialogue.OnResetDevice", "Tutorial.OnResetDevice"};
// A frame's calls around the recovery, which is the last step of the update.
const Lines kUpdate = {"SceneManager.Update", "Dialogue.Update",  "Tutorial.Update",    "EventLoop.Update",
                       "Interface.Update",    "VideoManager.Update", "SoundManager.Update"};
const Lines kRender = {"SceneManager.Render", "Interface.Render"};

// Joins the lists end to end, so that the expected calls of one or more frames form one flat
// sequence to compare with the recorded one.
Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One level and the ramp entries expected from it. Entry 1 is the level's factor itself, and
// entries 145 and 146 lie on either side of the point where the highest level tested meets the
// 16-bit limit.
struct GammaCase {
    int level;
    uint16_t at1;
    uint16_t at128;
    uint16_t at145;
    uint16_t at146;
    uint16_t at255;
};

class GammaLevels : public ShellTest, public ::testing::WithParamInterface<GammaCase> {};

TEST_P(GammaLevels, FullScreenRampIsTheLevelsLinearFactorCapped)
{
    const GammaCase& c = GetParam();
    ASSERT_TRUE(Start());
    SetGammaLevel(c.level);
    gfx::GammaRamp ramp;
    Device->GetGammaRamp(&ramp);
    // The entries are read from different channels, so the one factor is seen to reach red, green
    // and blue.
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[1], c.at1);
    EXPECT_EQ(ramp.green[128], c.at128);
    EXPECT_EQ(ramp.blue[145], c.at145);
    EXPECT_EQ(ramp.blue[146], c.at146);
    EXPECT_EQ(ramp.red[255], c.at255);
}

// The factors are 97, 257 and 449, which is 97 plus 32 for each level. Level 5 reaches 257 * 255 =
// 65535 exactly at the last entry. Level 11 gives 449 * 145 = 65105, but 449 * 146 = 65554 is over
// the limit and is held at 65535.
INSTANTIATE_TEST_SUITE_P(Levels, GammaLevels,
                         ::testing::Values(GammaCase{0, 97, 12416, 14065, 14162, 24735},
                                           GammaCase{5, 257, 32896, 37265, 37522, 65535},
                                           GammaCase{11, 449, 57472, 65105, 65535, 65535}),
                         [](const ::testing::TestParamInfo<GammaCase>& info) {
                             // The test framework accepts only letters, digits and underscores
                             // here and needs a different name for each case, so the level number
                             // is enough.
                             return "level" + std::to_string(info.param.level);
                         });

TEST_F(ShellTest, GammaIsLeftAloneInAWindowAndWithoutTheCap)
{
    ASSERT_TRUE(Start());
    gfx::GammaRamp before;
    Device->GetGammaRamp(&before);
    // Only the option is changed, without a toggle, so the device is not reset and a changed ramp
    // could come only from SetGammaLevel. The last entry is compared because the levels lie
    // furthest apart there; level 0 would make it 24735.
    g_GameState->options.fullScreen = 0;
    SetGammaLevel(0);
    gfx::GammaRamp after;
    Device->GetGammaRamp(&after);
    EXPECT_EQ(after.red[255], before.red[255]);

    g_GameState->options.fullScreen = 1;
    gfx::SetFullScreenGammaCap(false);
    SetGammaLevel(0);
    // The cap is a setting outside the device, so it is put back before the checks and later tests
    // in the process find it on.
    gfx::SetFullScreenGammaCap(true);
    Device->GetGammaRamp(&after);
    EXPECT_EQ(after.red[255], before.red[255]);
}

using DeviceLoss = ShellTest;

TEST_F(DeviceLoss, RecoveryFansOutInOrderOnlyWhenResettableAndRetriesFailedResets)
{
    ASSERT_TRUE(Start());
    // Present notices the loss; one more update finds it still lost; then the first
    // reset fails and the next succeeds.
    Device->SimulateLoss(1, 1, false);

    RunFrameLoop(1);
    EXPECT_TRUE(IsDeviceLost) << "Present reported the loss";
    // The loss shows up only in Present, after this frame's update has passed its recovery step,
    // so the first fan-out can come in a later frame at the earliest.
    EXPECT_EQ(Calls(), Concat({kUpdate, kRender}));

    shell_test::Calls().clear();
    RunFrameLoop(1);
    EXPECT_EQ(Calls(), Concat({kUpdate, kRender})) << "no fan-out while the device is still lost";

    shell_test::Calls().clear();
    RunFrameLoop(1);
    // The parts release before the reset is tried and restore only after it succeeds. Rendering
    // still follows a failed reset, so a part's Render can be called between its release and its
    // restore.
    EXPECT_EQ(Calls(), Concat({kUpdate, kLost, kRender})) << "released, then the reset failed";
    EXPECT_TRUE(IsDeviceLost);

    shell_test::Calls().clear();
    RunFrameLoop(1);
    // The retry starts again from the release, so OnLostDevice reaches each part twice with no
    // OnResetDevice between and must bear being repeated.
    EXPECT_EQ(Calls(), Concat({kUpdate, kLost, kReset, kRender})) << "released again (harmless), reset, restored";
    EXPECT_FALSE(IsDeviceLost);

    shell_test::Calls().clear();
    gfx::ResetPresentCount();
    RunFrameLoop(2);
    EXPECT_EQ(Calls(), Concat({kUpdate, kRender, kUpdate, kRender}));
    EXPECT_EQ(gfx::GetPresentCount(), 2);
}

TEST_F(DeviceLoss, AnSdlDeviceResetIsRecoveredByTheNextUpdate)
{
    ASSERT_TRUE(Start());
    SDL_Event reset = {};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    RunFrameLoop(2);
    // The pushed event leaves the first frame's calls as usual; the release and restore come at
    // the end of the second frame's update.
    EXPECT_EQ(Calls(), Concat({kUpdate, kRender, kUpdate, kLost, kReset, kRender}));
    EXPECT_FALSE(IsDeviceLost);
    EXPECT_NE(Device->GetRenderer(), nullptr);
}

using FullScreenToggle = ShellTest;

// The brightness, 0 to 255, at which a white screen is presented. White is drawn over a rendered
// frame and read back after Present, so the result includes the gamma, which the ramp alone would
// not prove.
uint32_t PresentedWhite()
{
    AppRender();
    SDL_Renderer* renderer = Device->GetRenderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderFillRect(renderer, nullptr);
    gfx::CapturePresentedFrames(true);
    Device->Present();
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    EXPECT_TRUE(gfx::GetPresentedFrame(&frame, &width, &height));
    // White darkened by equal factors stays grey, so one channel's byte stands for all three. A
    // failed capture gives 0 rather than an index into an empty frame.
    return frame.empty() ? 0 : frame[static_cast<size_t>(height / 2) * width + width / 2] & 0xFF;
}

TEST_F(FullScreenToggle, TwiceReturnsToTheCentredWindowWithGammaOnlyInFullScreen)
{
    ASSERT_TRUE(Start());
    g_GameState->options.gammaLevel = 0;
    SetGammaLevel(0);
    // Level 0 ends its ramp at 24735, and 24735 / 257 is about 96 on the 8-bit scale; the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(static_cast<int>(PresentedWhite()), 96, 1) << "level 0 darkens full screen";

    struct Expected {
        bool windowed;
        gfx::SwapEffect swap;
        gfx::PresentInterval interval;
    };
    const Expected window = {true, gfx::SwapEffect::Discard, gfx::PresentInterval::Default};
    const Expected full = {false, gfx::SwapEffect::Flip, gfx::PresentInterval::Immediate};
    sys::RECT placements[2];
    for (int round = 0; round < 2; ++round) {
        // The game starts in full screen, so each round's first toggle must lead to the window and
        // its second back again; the order of this list matters.
        for (const Expected& expected : {window, full}) {
            shell_test::Calls().clear();
            ToggleFullscreen();
            // The toggle resets the device at once, outside the frame loop, so no update or render
            // calls surround the fan-out.
            EXPECT_EQ(Calls(), Concat({kLost, kReset}));
            EXPECT_EQ(g_GameState->options.fullScreen, expected.windowed ? 0 : 1);
            EXPECT_EQ(PresentParams.windowed, expected.windowed);
            EXPECT_EQ(PresentParams.swapEffect, expected.swap);
            EXPECT_EQ(PresentParams.presentationInterval, expected.interval);
            EXPECT_EQ(PresentParams.fullScreenRefreshRateInHz, 0u);
            EXPECT_EQ(PresentParams.backBufferWidth, 1024u);
            // SDL's desktop full-screen flag contains this bit too, so the test holds for either
            // kind of full screen.
            const bool sdlFullScreen = (SDL_GetWindowFlags(sys::GetSdlWindow(GameWindow)) & SDL_WINDOW_FULLSCREEN) != 0;
            EXPECT_EQ(sdlFullScreen, !expected.windowed);
            EXPECT_NEAR(static_cast<int>(PresentedWhite()), expected.windowed ? 255 : 96, 1);
            if (expected.windowed)
                sys::GetWindowRect(GameWindow, &placements[round]);
        }
    }
    // Both rounds must give the same place, left 448 and top 156, so the window neither drifts nor
    // changes size after a visit to full screen.
    for (const sys::RECT& placement : placements) {
        EXPECT_EQ(placement.left, (1920 - 1024) / 2);
        EXPECT_EQ(placement.top, (1080 - 768) / 2);
        EXPECT_EQ(placement.right - placement.left, 1024);
        EXPECT_EQ(placement.bottom - placement.top, 768);
    }
    EXPECT_TRUE(IsAppRunning);
}

// The SDL mouse rectangle in window pixels, when there is one. The dummy display is
// 1024x768, so the full-screen window shows the screen at 1:1.
bool MouseRect(SDL_Rect* rect)
{
    // The rectangle belongs to SDL, so it is copied out. Without one, the caller's is left
    // unwritten and must not be read.
    const SDL_Rect* area = SDL_GetWindowMouseRect(sys::GetSdlWindow(GameWindow));
    if (area)
        *rect = *area;
    return area != nullptr;
}

TEST_F(FullScreenToggle, ConfinesTheCursorInFullScreenAndFreesItInAWindowAfterEveryToggle)
{
    ASSERT_TRUE(Start());
    SDL_Rect rect;
    ASSERT_TRUE(MouseRect(&rect)) << "a full-screen start confines the cursor";
    for (int round = 0; round < 2; ++round) {
        sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13); // Alt+Enter
        ASSERT_EQ(g_GameState->options.fullScreen, 0);
        EXPECT_FALSE(MouseRect(&rect)) << "a window must not trap the cursor";
        EXPECT_FALSE(sys::GetClipRect(nullptr));

        sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13);
        ASSERT_EQ(g_GameState->options.fullScreen, 1);
        ASSERT_TRUE(MouseRect(&rect)) << "full screen must keep the cursor out of the edges";
        // A margin of 2 pixels on every side leaves 1024 - 4 = 1020 by 768 - 4 = 764.
        EXPECT_EQ(rect.x, 2);
        EXPECT_EQ(rect.y, 2);
        EXPECT_EQ(rect.w, 1020);
        EXPECT_EQ(rect.h, 764);
    }
}

// The options box's choice is saved when the box closes; Alt+Enter's is kept the
// same way, so the next start opens as the player left it.
TEST_F(FullScreenToggle, AltEnterIsKeptForTheNextStart)
{
    ASSERT_TRUE(Start());
    const std::string options = g_GameState->GetOptionsPath();
    // Three toggles from full screen end in a window, the opposite of the first start, so the
    // second start can open windowed only by reading the saved choice.
    for (const int fullScreen : {0, 1, 0}) {
        sys::SendMessage(GameWindow, sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13); // Alt+Enter
        ASSERT_EQ(g_GameState->options.fullScreen, fullScreen);
        const std::string saved = testing_support::ReadFile(options);
        // The file is the options block byte for byte, so the field's offset in the struct finds
        // it in the file. The size is asserted first to keep that index within the string.
        ASSERT_EQ(saved.size(), sizeof(OptionsBlock));
        EXPECT_EQ(saved[offsetof(OptionsBlock, fullScreen)], fullScreen) << "the file says what the game shows";
    }
    ShellShutDown();
    // The shell was shut down here by hand, so the fixture's flag is cleared to match before it
    // starts again.
    m_started = false;
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_GameState->options.fullScreen, 0);
    EXPECT_EQ(SDL_GetWindowFlags(sys::GetSdlWindow(GameWindow)) & SDL_WINDOW_FULLSCREEN, 0u) << "started windowed";
}

TEST_F(FullScreenToggle, AFailedResetEndsTheGame)
{
    ASSERT_TRUE(Start());
    Device->FailNextResets(1);
    ToggleFullscreen();
    EXPECT_FALSE(IsAppRunning);
    EXPECT_FALSE(IsAppActive);
    // Unlike a loss met in the frame loop, a reset that fails during a toggle is not retried: the
    // parts stay released and the game stops.
    EXPECT_EQ(Calls(), kLost);
    gfx::ResetPresentCount();
    RunFrameLoop(5);
    EXPECT_EQ(gfx::GetPresentCount(), 0) << "the loop ends at its next test";
}

TEST_F(ShellTest, ViewportHelpersRoundTripAndTheFrameStartsWithTheWholeScreen)
{
    ASSERT_TRUE(Start());
    const gfx::Viewport board = {100, 50, 300, 200, 0.0f, 1.0f};
    SetScreenViewport(&board);
    gfx::Viewport read;
    GetScreenViewport(&read);
    EXPECT_EQ(read.x, 100u);
    EXPECT_EQ(read.height, 200u);
    AppRender(); // a screen left its viewport narrowed: the next frame is not clipped
    std::vector<uint32_t> pixels;
    SDL_Renderer* renderer = Device->GetRenderer();
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderFillRect(renderer, nullptr);
    ASSERT_TRUE(Device->ReadBackBuffer(&pixels));
    // Pixel 0 is the top left corner, outside the board at (100, 50), so it turns red only if
    // AppRender widened the viewport again.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    ResetScreenViewport();
    GetScreenViewport(&read);
    EXPECT_EQ(read.x, 0u);
    EXPECT_EQ(read.width, 1024u);
    EXPECT_EQ(read.height, 768u);
    EXPECT_EQ(read.maxZ, 1.0f);
}

} // namespace
