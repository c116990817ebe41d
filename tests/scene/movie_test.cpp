// The movie player in the game's own loop over the sample game (with a few movies of
// the test's own beside its closing movie): "movie" and "waitfor movie" run by the
// real event loop, frames read back from the renderer in their true colours under the
// two bands, the skip button and its hover picture, the subtitles at their times, the
// soundtrack heard in the offline mixer, skips by key and by button through the event
// loop's hooks, the end that keeps the last frame and restarts the music at the next
// scene change, a looping movie, a device reset, and files that give no movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/audio/output.h"
#include "backend/gfx/font.h"
#include "backend/gfx/fontfile.h"
#include "backend/gfx/screen.h"
#include "backend/video/videomanager.h"
#include "base/shellstate.h"
#include "files/filecache.h"
#include "scene/movie.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/sound.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"
#include "outro_frames.h"
#include "sound/sound_fixture.h"

using namespace testing_support;
using outro_frames::Probes;

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr uint32_t kSolid = 0xFF2060C0u; // red and blue apart, so a swap shows
constexpr uint32_t kSkipColour = 0xFF3A4A6Au;
constexpr uint32_t kSkipHoverColour = 0xFF6A7AA0u;
const char* const kFirstLine = "The hall is open again.";
const char* const kSecondLine = "And Quenbury wakes.";

std::vector<std::string> g_lines;

// The texts drawn in the text colour (the shadows are black).
void RecordLine(const gfx::CFont*, int, int, uint32_t argb, std::string_view text)
{
    if ((argb & 0xFFFFFF) == 0xFFFFFF)
        g_lines.emplace_back(text);
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    if (ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

// A colour under a black shade of alpha 192.
uint32_t Shaded(uint32_t colour)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((colour >> shift) & 0xFF) * 63 / 255) << shift;
    return out;
}

// The sample game, its movies folder replaced by one holding the closing movie and the
// test's own: "solid" (a second of one colour), "tone" (two seconds with a Vorbis
// tone), "short" (two seconds of picture, a shorter soundtrack that starts with a tone),
// "small" (not the screen's size), "text" (no video) and "cut" (cut short).
class MovieGame {
public:
    MovieGame()
    {
        namespace fs = std::filesystem;
        const fs::path sample = GameDir();
        const fs::path root = m_dir.Path();
        for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
            if (entry.path().filename() != "movies")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        }
        fs::create_directories(root / "movies");
        fs::create_symlink(sample / "movies" / "outro.ogg", root / "movies" / "outro.ogg");
        Make("solid", "size=1024x768 fps=10 frames=10 pattern=solid:2060C0");
        Make("tone", "size=64x48 fps=10 frames=20 audio=1");
        // Two seconds of picture over a soundtrack of one and a half: half a second of
        // the tone, then silence.
        Make("short", "size=64x48 fps=10 frames=20 audio=1 audiolength=1.5 tone=0.5");
        Make("small", "size=320x240 fps=10 frames=10 pattern=solid:2060C0");
        WriteFile(m_dir / "movies/text.ogg", "this is no video\n");
        const std::string tone = ReadFile(m_dir / "movies/tone.ogg");
        WriteFile(m_dir / "movies/cut.ogg", tone.substr(0, tone.size() / 4));
    }
    const std::string& Path() const { return m_dir.Path(); }

private:
    void Make(const std::string& name, const std::string& keys)
    {
        const int status = RunCommand(BinPath("video-gen") + " clip '" + (m_dir / ("movies/" + name + ".ogg")) +
                                      "' " + keys);
        EXPECT_EQ(status, 0) << keys;
    }
    TempDir m_dir;
};

class MoviePlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_game = new MovieGame();
        ScopedGameFolder here(s_game->Path());
        s_reference = new std::vector<Probes>(outro_frames::ReferenceProbes());
    }
    static void TearDownTestSuite()
    {
        delete s_reference;
        delete s_game;
    }

    void SetUp() override
    {
        audio::SetOfflineMode(true);
        gfx::ClearRegisteredFonts();
        g_lines.clear();
        gfx::SetTextDrawObserver(RecordLine);
        m_folder = std::make_unique<ScopedGameFolder>(s_game->Path());
        m_headless = std::make_unique<CHeadlessDevice>();
        Device = m_headless->Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        m_cache = MakeInstalled<CFileCache>();
        m_state = MakeInstalled<CGameState>();
        m_state->options.customCursor = 0; // the probes look where the mouse rests
        m_ui = MakeInstalled<CInterface>();
        m_sound = MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
        m_videos = std::make_unique<video::CVideoManager>(0);
        m_loop = MakeInstalled<CEventLoop>();
        m_scenes = MakeInstalled<CSceneManager>();
        MouseX = 512.0f;
        MouseY = 384.0f;
    }
    void TearDown() override
    {
        m_scenes.reset();
        m_loop.reset();
        m_videos.reset();
        m_sound.reset();
        m_ui.reset();
        m_state.reset();
        m_cache.reset();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
        m_headless.reset();
        m_folder.reset();
        gfx::SetTextDrawObserver(nullptr);
        gfx::ClearRegisteredFonts();
        audio::SetOfflineMode(false);
        MouseX = 512.0f;
        MouseY = 384.0f;
    }

    // One game frame in the shell's order: the mix of the frame is heard, the parts
    // are updated, and the frame is drawn.
    void Frame(float dt = kStep)
    {
        const int frames = static_cast<int>(std::lround(dt * audio::kDefaultMixRate));
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_sound->GetDevice()->Render(out.data(), frames);
        m_heard.insert(m_heard.end(), out.begin(), out.end());
        m_scenes->Update(dt);
        m_loop->Update(dt);
        m_ui->Update(dt);
        m_videos->Update(dt);
        m_sound->Update();
        g_lines.clear();
        Device->Clear(0xFF000000);
        m_scenes->Render();
        m_ui->Render();
        m_time += dt;
    }
    void RunUntil(float time)
    {
        while (m_time + kStep / 2 < time)
            Frame();
    }
    // Queues the script and runs the frame that starts it.
    void Run(const char* script)
    {
        m_loop->AddEvents(script, nullptr);
        Frame();
        m_time = 0.0f; // the movie starts in this frame
    }
    CMovie* Movie() const { return g_CurrentScene ? g_CurrentScene->movie.get() : nullptr; }
    bool Showing(const char* text) const { return std::count(g_lines.begin(), g_lines.end(), text) > 0; }
    ::testing::AssertionResult ShowsTheOutroFrame() const
    {
        const BackBuffer frame(Device);
        if (outro_frames::FrameShown(frame, *s_reference, m_time) >= 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no frame of the movie near " << m_time << " s; the middle is "
                                             << Hex(frame.At(512, 384));
    }
    double Rms(long from, long to) const { return sound_test::Rms(m_heard, from, to); }

    static MovieGame* s_game;
    static std::vector<Probes>* s_reference;
    std::unique_ptr<ScopedGameFolder> m_folder;
    std::unique_ptr<CHeadlessDevice> m_headless;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CGameState> m_state;
    std::unique_ptr<CInterface> m_ui;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<video::CVideoManager> m_videos;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CSceneManager> m_scenes;
    std::vector<int16_t> m_heard; // interleaved stereo, every frame's mix
    float m_time = 0.0f;
};

MovieGame* MoviePlayer::s_game = nullptr;
std::vector<Probes>* MoviePlayer::s_reference = nullptr;

} // namespace

TEST_F(MoviePlayer, TheClosingMoviePlaysUnderItsBandsWithItsSubtitlesAtTheirTimes)
{
    ASSERT_EQ(s_reference->size(), 98u) << "6.5 seconds at 15 frames a second";
    Run("movie outro, waitfor movie");
    CMovie* movie = Movie();
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->IsStarted());
    ASSERT_NE(movie->subtitles, nullptr);
    EXPECT_TRUE(m_loop->IsCurrentEvent("waitfor", "movie"));
    EXPECT_EQ(movie->skipRect, (Rect{894, 12, 1014, 52})) << "120 x 40, 10 from the right, centred in the band";

    struct Moment {
        float time;
        const char* shown; // null: no subtitle
    };
    const Moment moments[] = {{0.3f, nullptr}, {1.5f, kFirstLine}, {2.8f, kFirstLine}, {3.45f, nullptr},
                              {4.5f, kSecondLine}, {6.4f, nullptr}};
    for (const Moment& moment : moments) {
        RunUntil(moment.time);
        SCOPED_TRACE(m_time);
        EXPECT_TRUE(ShowsTheOutroFrame());
        EXPECT_EQ(Showing(kFirstLine), moment.shown == kFirstLine);
        EXPECT_EQ(Showing(kSecondLine), moment.shown == kSecondLine);
        EXPECT_TRUE(m_loop->IsCurrentEvent("waitfor", "movie"));
    }

    // The button sits in the top band, lit under the mouse.
    BackBuffer plain(Device);
    EXPECT_TRUE(Near(plain.At(902, 20), kSkipColour, 3));
    MouseX = 950.0f;
    MouseY = 32.0f;
    Frame();
    EXPECT_TRUE(Near(BackBuffer(Device).At(902, 20), kSkipHoverColour, 3));
}

TEST_F(MoviePlayer, TheBandsShadeTheFrameAndItsColoursAreTrue)
{
    // "solid" has no subtitle table: no bands, no button.
    Run("movie solid, waitfor movie");
    ASSERT_NE(Movie(), nullptr);
    EXPECT_EQ(Movie()->subtitles, nullptr);
    RunUntil(0.5f);
    BackBuffer frame(Device);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{512, 384}, {2, 2}, {950, 32}, {1021, 765}})
        EXPECT_TRUE(Near(frame.At(x, y), kSolid, 6)) << x << "," << y;

    // The closing movie's bands: alpha 192 of black over the picture.
    m_loop->ClearEvents();
    Run("movie outro, waitfor movie");
    RunUntil(1.0f);
    std::vector<uint32_t> shaded;
    Device->ReadBackBuffer(&shaded);
    // The same frame drawn without its subtitles shows what lies under the bands.
    std::unique_ptr<CDialogue> subtitles = std::move(Movie()->subtitles);
    Device->Clear(0xFF000000);
    m_scenes->Render();
    BackBuffer bare(Device);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{40, 2}, {700, 60}, {40, 720}, {990, 766}}) {
        const uint32_t under = bare.At(x, y);
        EXPECT_TRUE(Near(shaded[size_t(y) * 1024 + x] | 0xFF000000u, Shaded(under), 2)) << x << "," << y;
    }
    EXPECT_EQ(shaded[size_t(300) * 1024 + 300] | 0xFF000000u, bare.At(300, 300)) << "the middle is not shaded";
}

TEST_F(MoviePlayer, TheSoundtrackIsHeardInTheMovieGroupUntilTheMovieEnds)
{
    Run("movie tone, waitfor movie");
    ASSERT_NE(Movie(), nullptr);
    EXPECT_EQ(m_sound->GetGroupCount(kMovieSoundGroup), 1);
    EXPECT_TRUE(m_sound->IsPlaying("movies\\tone.ogg"));
    int reportedAt = -1;
    for (int frame = 1; frame <= 90 && reportedAt < 0; ++frame) {
        Frame();
        if (!m_loop->IsBusy())
            reportedAt = frame;
    }
    // Two seconds of picture: the wait ends when its last frame's time is over.
    EXPECT_NEAR(reportedAt * kStep, 2.0f, 2 * kStep);
    EXPECT_EQ(m_sound->GetGroupCount(kMovieSoundGroup), 0) << "the ended movie stops its soundtrack";
    EXPECT_EQ(m_scenes->restartMusic, 1);

    // The tone (0.4 of full scale, 440 Hz left) was heard for the movie's two seconds
    // at the group's full volume, and is silent after.
    const long rate = audio::kDefaultMixRate;
    const double expected = 0.4 * 32767 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(rate / 4, rate * 7 / 4), expected, expected * 0.05);
    const long total = static_cast<long>(m_heard.size() / 2);
    EXPECT_LT(Rms(rate * 21 / 10, total), 1.0);
}

TEST_F(MoviePlayer, ASceneChangeEndsTheMovieAndItsSoundAndRestartsTheMusic)
{
    for (int i = 1; i <= 4; ++i)
        m_sound->AddToPlaylist(1, ("streams\\music\\track_" + std::to_string(i) + ".ogg").c_str());
    m_sound->StartPlaylist(1);
    ASSERT_EQ(m_sound->GetGroupCount(1), 1);
    Run("movie tone, waitfor movie");
    EXPECT_EQ(m_sound->GetGroupCount(1), 0) << "a movie stops the music";
    RunUntil(0.5f);
    m_loop->OnChar(27);
    RunUntil(0.8f);
    EXPECT_FALSE(m_loop->IsBusy()) << "skipped";
    EXPECT_TRUE(m_sound->IsPlaying("movies\\tone.ogg")) << "a skip does not stop the movie";
    Run("scene change town_hall");
    RunUntil(1.0f);
    EXPECT_EQ(m_sound->GetGroupCount(kMovieSoundGroup), 0);
    EXPECT_EQ(m_sound->GetGroupCount(1), 1) << "the music plays again";
    EXPECT_FALSE(m_sound->GetCurrentTrack(1).empty());
    EXPECT_EQ(m_scenes->restartMusic, 0);
}

TEST_F(MoviePlayer, EscSpaceOrTheSkipButtonEndTheWaitAQuarterSecondLater)
{
    struct Case {
        const char* what;
        int key;    // 0: a click at (x, y)
        float x, y;
        bool skips;
    };
    const Case cases[] = {
        {"Esc", 27, 0, 0, true},
        {"Space", 32, 0, 0, true},
        {"a click on the skip button", 0, 950, 30, true},
        {"a click beside it", 0, 880, 30, false},
        {"Enter", 13, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_loop->ClearEvents();
        m_scenes->restartMusic = 0;
        Run("movie outro, waitfor movie");
        RunUntil(1.0f);
        MouseX = c.x;
        MouseY = c.y;
        if (c.key)
            m_loop->OnChar(c.key);
        else
            m_loop->OnMouseDown(static_cast<int>(c.x), static_cast<int>(c.y));
        RunUntil(1.2f);
        EXPECT_TRUE(m_loop->IsCurrentEvent("waitfor", "movie")) << "not before the quarter second";
        RunUntil(1.3f);
        EXPECT_EQ(m_loop->IsBusy(), !c.skips);
        EXPECT_EQ(m_scenes->restartMusic, c.skips ? 1 : 0);
        EXPECT_TRUE(ShowsTheOutroFrame()) << "the movie itself goes on";
    }
}

TEST_F(MoviePlayer, AnEndedMovieKeepsItsLastFrame)
{
    Run("movie solid, waitfor movie");
    RunUntil(1.5f);
    EXPECT_FALSE(m_loop->IsBusy());
    ASSERT_NE(Movie(), nullptr);
    EXPECT_TRUE(Movie()->Update(kStep)) << "it reports its end every frame";
    RunUntil(3.0f);
    EXPECT_TRUE(Near(BackBuffer(Device).At(512, 384), kSolid, 6));
}

TEST_F(MoviePlayer, ALoopingMovieNeverEndsAndKeepsItsSoundtrack)
{
    CMovie movie;
    ASSERT_TRUE(movie.Play("tone", true));
    for (int frame = 0; frame < 150; ++frame) {
        ASSERT_FALSE(movie.Update(kStep)) << frame;
        m_videos->Update(kStep);
        std::vector<int16_t> out(static_cast<size_t>(std::lround(kStep * audio::kDefaultMixRate)) * 2);
        m_sound->GetDevice()->Render(out.data(), static_cast<int>(out.size() / 2));
        m_sound->Update();
    }
    EXPECT_TRUE(m_sound->IsPlaying("movies\\tone.ogg")) << "five seconds in, past two passes";
    movie.Stop();
    EXPECT_EQ(m_sound->GetGroupCount(kMovieSoundGroup), 0);
}

// Each time the picture starts again its soundtrack does too, from its tone, although
// the soundtrack, looping by itself, has started again earlier.
TEST_F(MoviePlayer, ALoopingMovieRestartsItsSoundtrackWithTheClip)
{
    CMovie movie;
    ASSERT_TRUE(movie.Play("short", true));
    ASSERT_TRUE(m_sound->IsPlaying("movies\\short.ogg"));
    const int frames = static_cast<int>(std::lround(kStep * audio::kDefaultMixRate));
    for (int frame = 0; frame < 140; ++frame) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        m_sound->GetDevice()->Render(out.data(), frames);
        m_heard.insert(m_heard.end(), out.begin(), out.end());
        ASSERT_FALSE(movie.Update(kStep)) << frame;
        m_videos->Update(kStep);
        m_sound->Update();
    }
    const long rate = audio::kDefaultMixRate;
    const auto level = [&](double from, double to) { return Rms(std::lround(from * rate), std::lround(to * rate)); };
    const double tone = level(0.05, 0.45);
    EXPECT_GT(tone, 1000.0);
    EXPECT_LT(level(0.6, 1.4), 1.0) << "silence after the tone";
    // At two and four seconds the picture starts again, and the tone with it.
    for (const double start : {2.0, 4.0}) {
        SCOPED_TRACE(start);
        EXPECT_NEAR(level(start + 0.1, start + 0.4), tone, tone * 0.1);
    }
}

TEST_F(MoviePlayer, AnotherSizeIsDrawnAtItsOwnSizeAndAgainAfterADeviceReset)
{
    Run("movie small, waitfor movie");
    RunUntil(0.3f);
    auto check = [&] {
        BackBuffer frame(Device);
        EXPECT_TRUE(Near(frame.At(160, 120), kSolid, 6));
        EXPECT_TRUE(Near(frame.At(318, 238), kSolid, 6));
        EXPECT_EQ(frame.At(330, 120), 0xFF000000u);
        EXPECT_EQ(frame.At(160, 250), 0xFF000000u);
    };
    check();
    Device->SimulateLoss(1, 0, true);
    EXPECT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceLost);
    EXPECT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    m_scenes->OnLostDevice();
    m_ui->OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless->Parameters()), gfx::Result::Ok);
    m_scenes->OnResetDevice();
    m_ui->OnResetDevice();
    Frame();
    check();
}

TEST_F(MoviePlayer, AFileThatGivesNoMovieWarnsOnceAndItsWaitEndsAtOnce)
{
    for (const char* name : {"missing", "text", "cut"}) {
        SCOPED_TRACE(name);
        m_loop->ClearEvents();
        testing::internal::CaptureStderr();
        Run((std::string("movie ") + name + ", waitfor movie").c_str());
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_NE(told.find(std::string("movies\\") + name + ".ogg"), std::string::npos) << told;
        ASSERT_NE(Movie(), nullptr);
        EXPECT_FALSE(Movie()->IsStarted());
        EXPECT_EQ(Movie()->subtitles, nullptr);
        EXPECT_EQ(m_sound->GetGroupCount(kMovieSoundGroup), 0) << "no soundtrack";
        EXPECT_FALSE(m_loop->IsBusy()) << "the wait ends with the command";
        Frame();
        EXPECT_EQ(m_scenes->restartMusic, 1) << "the music comes back after it, too";
        EXPECT_EQ(BackBuffer(Device).At(512, 384), 0xFF000000u);
    }
}
