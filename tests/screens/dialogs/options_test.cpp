// The sample's options popup, driven by the mouse and keys through the window
// procedure: the sliders snap to eleven positions while the mouse is captured, their
// volumes are heard at once in the offline mixer, the sound slider's release plays
// one preview, the full-screen box switches the device at once (or, on a desktop
// too small for a window, shows a message), the cursor box brings the system cursor
// back, and "Done", Esc or Enter save the options file, whose old bytes survive a
// failed save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/display.h"
#include "backend/sys/cursor.h"
#include "screens/dialogs/dialog_fixture.h"
#include "screens/dialogs/uioptions.h"
#include "script/node_fixture.h"
#include "sound/sound.h"

namespace {

using namespace dialog_test;
using node_fixture::QueueOf;

class OptionsScreen : public DialogFixture {
protected:
    void OpenOptions(int music = 5, int sound = 7)
    {
        testing_support::WriteFile(SlotPath(0), PlayerFile("Ada"));
        testing_support::WriteFile(OptionsPath(), OptionsFile(0, music, sound));
        StartAtMenu();
        ClickObject("menu_options");
        ASSERT_EQ(Current(), kOptionsScene);
        m_screen = ScreenOf<CUiOptions>();
        ASSERT_NE(m_screen, nullptr);
        ASSERT_EQ(m_screen->step, 30) << "the sample's track is 300 pixels wide";
        // From here on, an options file on disk means the popup wrote it.
        std::remove(OptionsPath().c_str());
    }
    const Rect& Track(bool music) const { return music ? m_screen->musicTrack : m_screen->soundTrack; }
    struct Point {
        int x, y;
    };
    // The square around a check box and its mark, as the next frame draws it.
    static constexpr int kAroundLeft = -10, kAroundTop = -15, kAroundSide = 60;
    std::vector<uint32_t> Around(const Rect& box)
    {
        Frame();
        const testing_support::BackBuffer frame = Look("options");
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kAroundSide; ++y)
            for (int x = 0; x < kAroundSide; ++x)
                pixels.push_back(frame.At(box.left + kAroundLeft + x, box.top + kAroundTop + y));
        return pixels;
    }
    // The points of the square that the next frame draws otherwise than the unmarked one:
    // the mark, wherever its picture puts it and whatever its colours.
    std::vector<Point> MarkAt(const Rect& box, const std::vector<uint32_t>& unmarked)
    {
        const std::vector<uint32_t> now = Around(box);
        std::vector<Point> mark;
        for (int i = 0; i < kAroundSide * kAroundSide; ++i) {
            if (!testing_support::ColourNear(now[i], unmarked[i], 24))
                mark.push_back({static_cast<int>(box.left) + kAroundLeft + i % kAroundSide,
                                static_cast<int>(box.top) + kAroundTop + i / kAroundSide});
        }
        return mark;
    }
    static int MiddleOf(const Rect& r) { return static_cast<int>((r.top + r.bottom) / 2); }
    // A press on the slider where it stands.
    void Grab(bool music)
    {
        const Rect& track = Track(music);
        const int volume = music ? g_GameState->options.musicVolume : g_GameState->options.soundVolume;
        Press(track.left + m_screen->step * volume, MiddleOf(track));
        ASSERT_EQ(m_screen->dragging, music ? kDragMusic : kDragSound);
    }
    // Grab, move to the track's left plus offset, let go.
    void Drag(bool music, int offset)
    {
        Grab(music);
        MoveTo(Track(music).left + offset, MiddleOf(Track(music)));
        Release();
        Frame();
    }
    // The loudest sample of the mix over the next second, the game running meanwhile.
    int Loudest()
    {
        int loudest = 0;
        std::vector<int16_t> block(2 * kMixBlock);
        for (int i = 0; i < 60; ++i) {
            g_SoundManager->GetDevice()->Render(block.data(), kMixBlock);
            for (int16_t sample : block)
                loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
            Frame();
        }
        return loudest;
    }

    CUiOptions* m_screen = nullptr;
};

TEST_F(OptionsScreen, SlidersSnapToElevenPositionsAndSetTheVolumesLive)
{
    OpenOptions();
    const struct {
        int offset; // the mouse from the track's left edge
        int value;
    } snaps[] = {{0, 0}, {15, 0}, {16, 1}, {45, 1}, {46, 2}, {150, 5}, {285, 9}, {286, 10}, {500, 10}, {-60, 0}};
    for (const bool music : {false, true}) {
        SCOPED_TRACE(music ? "music" : "sound");
        const int before = music ? g_GameState->options.soundVolume : g_GameState->options.musicVolume;
        Grab(music);
        EXPECT_EQ(sys::GetCapture(), GameWindow) << "the window follows the mouse off the track";
        for (const auto& snap : snaps) {
            SCOPED_TRACE(snap.offset);
            MoveTo(Track(music).left + snap.offset, MiddleOf(Track(music)) + 40);
            EXPECT_EQ(music ? g_GameState->options.musicVolume : g_GameState->options.soundVolume, snap.value);
            const float heard = static_cast<float>(snap.value) / 10.0f;
            for (const int group : music ? std::vector<int>{1} : std::vector<int>{0, 2, 3, 4})
                EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(group), heard) << "group " << group;
            EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(music ? 0 : 1), before / 10.0f) << "the other slider's";
        }
        MoveTo(Track(music).left + 150, MiddleOf(Track(music)));
        const int previews = g_SoundManager->GetGroupCount(0);
        Release();
        EXPECT_EQ(sys::GetCapture(), nullptr);
        EXPECT_EQ(m_screen->dragging, kDragNone);
        EXPECT_EQ(music ? g_GameState->options.musicVolume : g_GameState->options.soundVolume, 5);
        // The sound slider's release plays its preview once; the music slider's none.
        EXPECT_EQ(g_SoundManager->GetGroupCount(0), previews + (music ? 0 : 1));
        EXPECT_EQ(g_SoundManager->IsPlaying("sounds\\tutorial.ogg"), !music);
        g_SoundManager->StopByName("sounds\\tutorial.ogg");
    }
    EXPECT_FALSE(testing_support::PathExists(OptionsPath())) << "nothing is saved before the popup is left";

    // A press and release with no frame between leaves the slider where it stood.
    Grab(false);
    Release();
    EXPECT_EQ(g_GameState->options.soundVolume, 5);
}

// What the mixer plays follows the slider while it is held.
TEST_F(OptionsScreen, TheVolumesAreHeardWhileTheSliderMoves)
{
    OpenOptions();
    g_SoundManager->StopPlaylist(1);
    ASSERT_TRUE(g_SoundManager->Play("sounds\\hint.ogg", 0, false, true, false));
    ASSERT_TRUE(g_SoundManager->Play("sounds\\bell.ogg", 1, false, true, false));
    Drag(true, 0);
    Grab(false);
    MoveTo(Track(false).left, MiddleOf(Track(false)));
    EXPECT_EQ(Loudest(), 0) << "both at 0: silence";
    MoveTo(Track(false).left + 300, MiddleOf(Track(false)));
    const int full = Loudest();
    EXPECT_GT(full, 1000);
    MoveTo(Track(false).left + 150, MiddleOf(Track(false)));
    const int half = Loudest();
    // Half the factor is 12.5 decibels down (the volume scale runs over 25 of them).
    EXPECT_NEAR(static_cast<double>(half) / full, std::pow(10.0, -12.5 / 20.0), 0.03) << half << " of " << full;
    MoveTo(Track(false).left, MiddleOf(Track(false)));
    Release();
    g_SoundManager->StopByName("sounds\\tutorial.ogg");

    Grab(true);
    MoveTo(Track(true).left + 300, MiddleOf(Track(true)));
    EXPECT_GT(Loudest(), 1000) << "the music alone";
    Release();
}

// "Done", Esc and Enter save the options as the player left them; keys wait for an
// idle queue.
TEST_F(OptionsScreen, LeavingSavesTheOptions)
{
    for (const char* leave : {"click", "\x1b", "\r"}) {
        SCOPED_TRACE(leave[0] == 'c' ? "Done" : leave[0] == '\r' ? "Enter" : "Esc");
        OpenOptions();
        Drag(true, 60);
        Drag(false, 270);
        g_EventLoop->AddEvents("wait 1", nullptr);
        Frame();
        Type("\x1b\r");
        Settle();
        EXPECT_EQ(Current(), kOptionsScene) << "keys while a script runs do nothing";
        EXPECT_FALSE(testing_support::PathExists(OptionsPath()));

        if (leave[0] == 'c')
            ClickObject("button_done");
        else
            Type(leave);
        Settle();
        EXPECT_EQ(Current(), kMenuScene);
        EXPECT_EQ(testing_support::ReadFile(OptionsPath()), OptionsFile(0, 2, 9));
        ShellShutDown();
        m_started = false;
        testing_support::RemoveTree(SaveFolder());
    }
}

TEST_F(OptionsScreen, AFailedSaveIsToldAndTheOldFileStays)
{
    OpenOptions();
    testing_support::WriteFile(OptionsPath(), OptionsFile(0));
    // The temporary file cannot be made where a folder of its name stands.
    testing_support::MakeDirs(OptionsPath() + ".tmp");
    Drag(true, 300);
    testing::internal::CaptureStderr();
    ClickObject("button_done");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("options could not be saved"), std::string::npos) << told;
    EXPECT_EQ(testing_support::ReadFile(OptionsPath()), OptionsFile(0)) << "the old file is whole";
    EXPECT_EQ(Current(), kMenuScene);
    EXPECT_FLOAT_EQ(g_SoundManager->GetGroupVolume(1), 1.0f) << "the change stays in effect";
}

TEST_F(OptionsScreen, TheFullScreenBoxSwitchesAtOnce)
{
    OpenOptions();
    const Rect box = m_screen->fullScreenBox;
    const std::vector<uint32_t> unmarked = Around(box);
    const auto marked = [&] { return MarkAt(box, unmarked).size() > 30; };
    EXPECT_FALSE(marked());
    ClickObject("hs_fullscreen");
    EXPECT_EQ(g_GameState->options.fullScreen, 1);
    EXPECT_FALSE(PresentParams.windowed) << "the device is full screen now";
    EXPECT_TRUE(marked());
    ClickObject("hs_fullscreen");
    EXPECT_EQ(g_GameState->options.fullScreen, 0);
    EXPECT_TRUE(PresentParams.windowed);
    EXPECT_FALSE(marked());
    EXPECT_FALSE(testing_support::PathExists(OptionsPath())) << "switched, not saved";

    // Full screen on a desktop with no room for the window: a message, no switch.
    ClickObject("hs_fullscreen");
    const int32_t width = DesktopWidth;
    DesktopWidth = 1024;
    Click(box.left + 10, box.top + 10);
    DesktopWidth = width;
    EXPECT_EQ(QueueOf(*g_EventLoop), (std::vector<std::string>{"scene|open|ui_ok|resolution1"}));
    EXPECT_EQ(g_GameState->options.fullScreen, 1);
    EXPECT_FALSE(PresentParams.windowed);
}

// Each mark is centred over its box's picture.
TEST_F(OptionsScreen, TheMarksSitInTheMiddleOfTheirBoxes)
{
    OpenOptions();
    const Rect boxes[] = {m_screen->fullScreenBox, m_screen->cursorBox};
    std::vector<uint32_t> unmarked[2];
    g_GameState->options.customCursor = 0;
    for (int i = 0; i < 2; ++i)
        unmarked[i] = Around(boxes[i]);
    g_GameState->options.fullScreen = 1;
    g_GameState->options.customCursor = 1;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "full screen" : "cursor");
        const CGameObject* picture = g_CurrentScene->FindObject("checkbox", i, 0);
        ASSERT_NE(picture, nullptr);
        const std::vector<Point> mark = MarkAt(boxes[i], unmarked[i]);
        ASSERT_GT(mark.size(), 30u);
        double x = 0, y = 0;
        int left = 1024, right = 0, top = 768, bottom = 0;
        for (const Point& p : mark) {
            x += p.x, y += p.y;
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        const double centreX = picture->m_position.x + picture->m_width / 2.0;
        const double centreY = picture->m_position.y + picture->m_height / 2.0;
        // The mark's extent, and its weight, both about the picture's middle.
        EXPECT_NEAR((left + right + 1) / 2.0, centreX, 3.0);
        EXPECT_NEAR((top + bottom + 1) / 2.0, centreY, 3.0);
        EXPECT_NEAR(x / mark.size() + 0.5, centreX, 4.0);
        EXPECT_NEAR(y / mark.size() + 0.5, centreY, 4.0);
    }
}

TEST_F(OptionsScreen, TheCursorBoxSwitchesTheGameCursor)
{
    OpenOptions();
    MoveTo(512, 384);
    ASSERT_EQ(g_GameState->options.customCursor, 1);
    ClickObject("hs_cursor");
    EXPECT_EQ(g_GameState->options.customCursor, 0);
    EXPECT_TRUE(sys::IsSystemCursorShown()) << "the system cursor comes back at once";
    ClickObject("hs_cursor");
    EXPECT_EQ(g_GameState->options.customCursor, 1);
    EXPECT_FALSE(sys::IsSystemCursorShown());
}

} // namespace
