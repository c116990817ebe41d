// The sample game's ending on a real X server (Xvfb), in this process: the shell
// started windowed, the story's "end_game" event runs the closing movie through the
// shell's own update, render and present, its frames decoded by the two worker
// threads. The window, read back from the X server, shows the movie's frame; its
// subtitles are drawn at their times; its soundtrack is heard in the offline mixer at
// the sound volume; and the credits follow. A screenshot of the window is saved as
// screenshots/movie_outro.png in the build folder (or in $MARROWICK_SCREENSHOTS).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "backend/audio/output.h"
#include "backend/gfx/font.h"
#include "backend/sys/clock.h"
#include "backend/sys/sdlwindow.h"
#include "backend/video/videomanager.h"
#include "scene/movie.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/sound.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "scene/outro_frames.h"
#include "sound/sound_fixture.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
const char* const kFirstLine = "The hall is open again.";
const char* const kSecondLine = "And Quenbury wakes.";

std::vector<std::string> g_lines;

// A failed request shows as a missing or wrong picture, not as the end of the process.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

void RecordLine(const gfx::CFont*, int, int, uint32_t argb, std::string_view text)
{
    if ((argb & 0xFFFFFF) == 0xFFFFFF)
        g_lines.emplace_back(text);
}

bool Drawn(const char* text)
{
    for (const std::string& line : g_lines) {
        if (line == text)
            return true;
    }
    return false;
}

// The window's client area as the X server holds it, 0xRRGGBB per pixel.
class WindowImage {
public:
    explicit WindowImage(Display* display)
    {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        SDL_Window* window = sys::GetSdlWindow(GameWindow);
        if (!window || !SDL_GetWindowWMInfo(window, &wm))
            return;
        // The screen's pixels where the client area lies, as a screenshot takes them.
        XSync(display, False);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, wm.info.x11.window, &attributes) || attributes.map_state != IsViewable ||
            attributes.width != 1024 || attributes.height != 768)
            return;
        int x0 = 0, y0 = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(display);
        XTranslateCoordinates(display, wm.info.x11.window, root, 0, 0, &x0, &y0, &child);
        XImage* image = XGetImage(display, root, x0, y0, 1024, 768, AllPlanes, ZPixmap);
        if (!image)
            return;
        m_pixels.resize(1024 * 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                m_pixels[size_t(y) * 1024 + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
    }
    bool Valid() const { return !m_pixels.empty(); }
    uint32_t At(int x, int y) const { return m_pixels[size_t(y) * 1024 + x]; }
    bool Save(const std::string& file) const
    {
        std::vector<uint32_t> argb(m_pixels.size());
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = 0xFF000000u | m_pixels[i];
        return testing_support::SavePng(file, 1024, 768, argb, false);
    }

private:
    std::vector<uint32_t> m_pixels;
};

class MovieOnScreen : public shell_fixture::ShellTest {
protected:
    void SetUp() override
    {
        unsetenv("SDL_VIDEODRIVER");
        audio::SetOfflineMode(true);
        ShellTest::SetUp();
        sys::SetDesktopSize(0, 0); // the X server's own, so the window lies on it
        g_lines.clear();
        gfx::SetTextDrawObserver(RecordLine);
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under xvfb-run";
        XSetErrorHandler(IgnoreXErrors);
        // Profile 0, music 5, sound 7, windowed, gamma 5, the system cursor (the game's
        // own would lie over the probes, where the mouse rests).
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        ASSERT_NE(dataHome, nullptr);
        testing_support::WriteFile(std::string(dataHome) + "/Quenbury/" + shell_fixture::SampleText("title") +
                                       "/options.slm",
                                   std::string("\x00\x05\x07\x00\x05\x00", 6) + std::string(10, '\0'));
        sys::SetFakeClock(10000);
    }
    void TearDown() override
    {
        FreeNodeData();
        ShellTest::TearDown();
        if (m_display)
            XCloseDisplay(m_display);
        gfx::SetTextDrawObserver(nullptr);
        audio::SetOfflineMode(false);
    }

    // One frame as the frame loop runs it; its sound is mixed, and the workers have
    // decoded what is due before the next frame.
    void Frame()
    {
        const int frames = static_cast<int>(std::lround(kStep * audio::kDefaultMixRate));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        g_SoundManager->GetDevice()->Render(out.data(), frames);
        m_heard.insert(m_heard.end(), out.begin(), out.end());
        sys::AdvanceFakeClock(33);
        AppUpdate(kStep);
        g_lines.clear();
        AppRender();
        Device->Present();
        VideoManager->WaitForDecoding();
        m_time += kStep;
    }
    void RunUntil(float time)
    {
        while (m_time + kStep / 2 < time)
            Frame();
    }
    double Rms(long from, long to) const { return sound_test::Rms(m_heard, from, to); }

    Display* m_display = nullptr;
    std::vector<int16_t> m_heard;
    float m_time = 0.0f;
};

} // namespace

TEST_F(MovieOnScreen, TheClosingMoviePlaysWithSoundAndSubtitlesAndTheCreditsFollow)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(VideoManager, nullptr);
    ASSERT_EQ(VideoManager->GetWorkerThreads(), 2);
    const std::vector<outro_frames::Probes> reference = outro_frames::ReferenceProbes();
    ASSERT_EQ(reference.size(), 98u);

    // The story's ending, as the amulet set in its niche starts it.
    LoadNodeData();
    g_EventLoop->ClearEvents();
    g_EventLoop->AddEvents("event end_game", nullptr);
    Frame();
    m_time = 0.0f; // the movie started in that frame
    ASSERT_NE(g_CurrentScene, nullptr);
    ASSERT_NE(g_CurrentScene->movie, nullptr);
    ASSERT_TRUE(g_CurrentScene->movie->IsStarted());

    RunUntil(1.5f);
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("waitfor", "movie"));
    EXPECT_TRUE(Drawn(kFirstLine));
    const WindowImage shot(m_display);
    ASSERT_TRUE(shot.Valid());
    const char* folder = std::getenv("MARROWICK_SCREENSHOTS");
    const std::string saved = std::string(folder && *folder ? folder : MARROWICK_BIN_DIR "/../screenshots") +
                              "/movie_outro.png";
    testing_support::MakeDirs(saved.substr(0, saved.rfind('/')));
    EXPECT_TRUE(shot.Save(saved)) << saved;
    std::printf("screenshot: %s\n", saved.c_str());
    EXPECT_GE(outro_frames::FrameShown(shot, reference, m_time), 0) << "the window shows the movie's frame; its middle is "
                                                      << testing_support::Hex(shot.At(512, 384));
    // The subtitle's text lies in the bottom band, brighter than the shaded picture.
    int bright = 0;
    for (int y = 706; y < 768; ++y)
        for (int x = 100; x < 924; ++x)
            bright += ((shot.At(x, y) >> 8) & 0xFF) > 150 ? 1 : 0;
    EXPECT_GT(bright, 200) << "the subtitle is on the window";

    RunUntil(4.5f);
    EXPECT_TRUE(Drawn(kSecondLine));
    EXPECT_FALSE(Drawn(kFirstLine));
    const WindowImage later(m_display);
    EXPECT_GE(outro_frames::FrameShown(later, reference, m_time), 0);

    // The soundtrack at the sound volume (7 of 10), against the file decoded apart.
    int channels = 0;
    const std::vector<int16_t> track = sound_test::DecodeAll("movies/outro.ogg", &channels);
    ASSERT_EQ(channels, 2);
    const double gain = std::pow(10.0, CSound::VolumeFromFactor(0.7f) / 2000.0);
    const long rate = audio::kDefaultMixRate;
    const long trackRate = 22050; // the soundtrack's own rate; the mix runs at the output's
    const double expected = sound_test::Rms(track, trackRate, 4 * trackRate) * gain;
    ASSERT_GT(expected, 100.0);
    EXPECT_NEAR(Rms(rate, 4 * rate), expected, expected * 0.1) << "heard between 1 and 4 seconds";

    // At its end the wait is over, the screen fades out and the credits come in.
    RunUntil(9.0f);
    ASSERT_NE(g_CurrentScene, nullptr);
    EXPECT_NE(g_CurrentScene->identifier.find("menu_credits"), std::string::npos) << g_CurrentScene->identifier;
    EXPECT_EQ(g_SoundManager->GetGroupCount(2), 0) << "the soundtrack has gone with the movie";
}
