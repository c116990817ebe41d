// A restless player on the packed sample, through the real window procedure and frame
// loop on the fake clock: from every screen the game can show, seeded random clicks,
// double clicks, drags, mouse moves, right clicks, typed keys (Esc, Space, Enter,
// letters), Alt+Enter, device loss, losing and regaining focus and long frames. After
// each burst the player waits, clicking now and then and pressing Esc, and the game
// must give the input back within a bound; frames must keep coming all the while (a
// watchdog ends the run when one frame never returns), and the sample's own data must
// raise no warning. RESTLESS_SEEDS (default 1) and RESTLESS_STEPS (default 12 a burst) make a
// longer run; a failure prints the seed and the last actions to replay it.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/gfx/device.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "shell_fixture.h"
#include "sound/soundmanager.h"
#include "support/backends.h"
#include "state/gamestate.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

// Every screen the sample can show, reached as the game reaches it. Game starts load
// the node tables first, as "node" does; the menus run without them.
struct RestlessStart {
    const char* script;
    bool game;
};

const RestlessStart kStarts[] = {
    {"node", false},
    {"scene change menu_splash, fade in", false},
    {"scene change menu_main, fade in, action profiles", false},
    {"scene change menu_main, fade in, scene open ui_profiles", false},
    {"scene change menu_main, fade in, scene open ui_name first", false},
    {"scene change menu_main, fade in, scene open ui_yesno confirmquit", false},
    {"scene change menu_main, fade in, scene open ui_ok resolution1", false},
    {"scene change menu_main, fade in, scene open ui_options", false},
    {"scene change menu_main, fade in, scene open ui_help", false},
    {"scene change menu_credits, fade in", false},
    {"scene change town_square, fade in", true},
    {"scene change town_hall, fade in", true},
    {"scene change town_lane, fade in", true},
    {"scene change town_annex, fade in", true},
    {"scene change nav_eroad, fade in", true},
    {"scene change town_square, fade in, scene open town_well", true},
    {"scene change town_square, fade in, scene open town_shed", true},
    {"scene change town_annex, fade in, scene open puz_mine", true},
    {"scene change town_annex, fade in, scene open puz_shelves", true},
    {"scene change town_annex, fade in, scene open puz_statue", true},
    {"scene change town_annex, fade in, scene open puz_mill", true},
    {"scene change town_annex, fade in, scene open puz_bedroom", true},
    {"scene change town_lane, fade in, scene open puz_witch2", true},
    {"scene change town_lane, fade in, scene open puz_apothlock", true},
    {"scene change town_lane, fade in, scene open puz_witch1", true},
    {"scene change town_lane, fade in, scene open puz_cave", true},
    {"scene change town_lane, fade in, scene open puz_school", true},
    {"scene change town_lane, fade in, scene open puz_shed", true},
    {"scene change town_lane, fade in, scene open puz_potion", true},
    {"scene change town_lane, fade in, scene open puz_pumpkin", true},
    {"scene change town_square, fade in, scene open journal_base", true},
    {"scene change town_square, fade in, scene open journal_base map", true},
    {"scene change town_square, fade in, scene open ui_ingame", true},
    {"scene change town_square, fade in, scene open ui_options", true},
    {"scene change town_square, fade in, scene open ui_help", true},
    {"event end_game", true},
};

int EnvCount(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Ends the process when no frame returns for a long while: a hang inside a frame
// would otherwise hold the whole suite until its time-out, and say nothing.
class CWatchdog {
public:
    explicit CWatchdog(std::string what) : m_what(std::move(what)), m_thread([this] { Watch(); }) {}
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void Beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        long seen = -1;
        while (!m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; })) {
            const long beats = m_beats.load(std::memory_order_relaxed);
            if (beats == seen) {
                std::fprintf(stdout, "restless: no frame returned for 30 s in %s\n", m_what.c_str());
                std::fflush(stdout);
                std::abort();
            }
            seen = beats;
        }
    }
    const std::string m_what;
    std::atomic<long> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// The lines of the text that warn: the game's own warnings, and the undefined-behaviour
// checker's reports in a sanitized build (the capture would hide them otherwise).
std::string Warnings(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        if (line.find("warning") != std::string::npos || line.find("runtime error") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

class Restless : public shell_fixture::OfflineSoundShellTest<22050>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        OfflineSoundShellTest::SetUp();
        ::testing::internal::CaptureStderr();
        m_capturing = true;
        m_warnings.clear();
        ASSERT_TRUE(Start());
        IsAppActive = true;
        sys::SetFakeClock(1000);
        ResetFrameClock();
        g_GameState->options.currentProfile = 0;
        g_GameState->SetProfileName("Tester");
        g_EventLoop->ClearEvents();
    }
    void TearDown() override
    {
        if (m_capturing)
            ::testing::internal::GetCapturedStderr();
        sys::UseRealClock();
        OfflineSoundShellTest::TearDown();
    }
    // Everything the game wrote on stderr since the start, and the capture begun anew.
    std::string TakeStderr()
    {
        std::string text = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        return text;
    }

    void Frame(int ms = 16)
    {
        sys::AdvanceFakeClock(ms);
        // The offline mix plays as far as the clock went, so that sounds end.
        if (g_SoundManager && g_SoundManager->GetDevice()) {
            m_mix.resize(2 * static_cast<size_t>(kMixRate) * ms / 1000);
            g_SoundManager->GetDevice()->Render(m_mix.data(), static_cast<int>(m_mix.size() / 2));
        }
        if (IsAppRunning)
            RunFrameLoop(1);
        if (m_watchdog)
            m_watchdog->Beat();
    }
    static void Send(sys::UINT message, sys::WPARAM w = 0, sys::LPARAM l = 0)
    {
        if (GameWindow)
            sys::SendMessage(GameWindow, message, w, l);
    }
    // The mouse moved there as the window system reports it, handed to the window procedure.
    void MoveTo(int x, int y)
    {
        if (!GameWindow)
            return;
        sys::InjectMouseMove(x, y);
        Pump();
    }
    void Click()
    {
        Send(sys::WM_LBUTTONDOWN);
        Send(sys::WM_LBUTTONUP);
    }

    std::string Where() const
    {
        std::string s = g_CurrentScene ? g_CurrentScene->identifier : std::string("<no scene>");
        s += " queue:";
        if (g_EventLoop) {
            for (const EventRecord& r : g_EventLoop->GetQueue())
                s += " [" + r.command + " " + r.argument1 + " " + r.argument2 + "]";
        }
        if (g_Interface)
            s += " screen fade " + std::to_string(static_cast<int>(g_Interface->screenFadeMode));
        if (g_SceneManager)
            s += " scenes " + std::to_string(g_SceneManager->Scenes().size());
        return s;
    }

    // A point worth clicking: a visible object, a bar button, the bar's panel, or anywhere
    // (a little off the screen too).
    void Target(std::mt19937& rng, int* x, int* y)
    {
        const int kind = static_cast<int>(rng() % 10);
        if (kind < 5 && g_CurrentScene) {
            std::vector<const CGameObject*> objects;
            for (const auto& o : g_CurrentScene->Objects()) {
                if (o->IsVisible() && !o->m_hitRect.IsEmpty())
                    objects.push_back(o.get());
            }
            if (!objects.empty()) {
                const Rect& r = objects[rng() % objects.size()]->m_hitRect;
                *x = r.left + static_cast<int>(rng() % std::max<int>(1, r.Width()));
                *y = r.top + static_cast<int>(rng() % std::max<int>(1, r.Height()));
                return;
            }
        }
        if (kind < 7 && g_InventoryBar) {
            const Rect& r = g_InventoryBar->ButtonRect(static_cast<int>(rng() % kBarButtons));
            *x = r.left + static_cast<int>(rng() % std::max<int>(1, r.Width()));
            *y = r.top + static_cast<int>(rng() % std::max<int>(1, r.Height()));
            return;
        }
        if (kind < 8) {
            *x = 233 + static_cast<int>(rng() % 600);
            *y = 500 + static_cast<int>(rng() % 268);
            return;
        }
        *x = static_cast<int>(rng() % 1100) - 40;
        *y = static_cast<int>(rng() % 850) - 40;
    }

    // One restless action, noted in the log.
    void Act(std::mt19937& rng, std::string* log)
    {
        int x = 0, y = 0;
        const int a = static_cast<int>(rng() % 100);
        char line[96];
        if (a < 35) {
            Target(rng, &x, &y);
            MoveTo(x, y);
            const int clicks = rng() % 4 == 0 ? 2 : 1;
            for (int i = 0; i < clicks; ++i)
                Click();
            std::snprintf(line, sizeof line, "click x%d %d %d\n", clicks, x, y);
        } else if (a < 42) {
            Target(rng, &x, &y);
            MoveTo(x, y);
            std::snprintf(line, sizeof line, "move %d %d\n", x, y);
        } else if (a < 48) {
            Target(rng, &x, &y);
            MoveTo(x, y);
            Send(sys::WM_LBUTTONDOWN);
            Frame();
            int toX = 0, toY = 0;
            Target(rng, &toX, &toY);
            const int steps = 1 + static_cast<int>(rng() % 4);
            for (int i = 1; i <= steps; ++i) {
                MoveTo(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
                Frame();
            }
            Send(sys::WM_LBUTTONUP);
            std::snprintf(line, sizeof line, "drag %d %d to %d %d\n", x, y, toX, toY);
        } else if (a < 62) {
            static const int kKeys[] = {27, 32, 13, 8, 'a', 'Z', '1', 27, 32, 9};
            const int key = kKeys[rng() % std::size(kKeys)];
            Send(sys::WM_CHAR, static_cast<sys::WPARAM>(key), 1);
            if (rng() % 2)
                Send(sys::WM_KEYUP, static_cast<sys::WPARAM>(key), 1);
            std::snprintf(line, sizeof line, "char %d\n", key);
        } else if (a < 67) {
            Send(sys::WM_RBUTTONDOWN);
            if (rng() % 2) {
                Target(rng, &x, &y);
                MoveTo(x, y);
                Click();
            }
            if (rng() % 2)
                Send(sys::WM_RBUTTONUP);
            std::snprintf(line, sizeof line, "right, click %d %d\n", x, y);
        } else if (a < 69) {
            Send(sys::WM_SYSCOMMAND, sys::SC_KEYMENU, 13);
            std::snprintf(line, sizeof line, "alt+enter\n");
        } else if (a < 71) {
            const int tests = static_cast<int>(rng() % 3), resets = static_cast<int>(rng() % 2);
            const bool recreate = rng() % 2;
            Device->SimulateLoss(tests, resets, recreate);
            std::snprintf(line, sizeof line, "device loss %d %d %d\n", tests, resets, recreate);
        } else if (a < 73) {
            Send(sys::WM_ACTIVATEAPP, 0);
            Frame();
            Send(sys::WM_ACTIVATEAPP, 1);
            const bool click = rng() % 2;
            if (click)
                Click();
            std::snprintf(line, sizeof line, "focus lost and back%s\n", click ? ", click" : "");
        } else if (a < 75) {
            // A player who has waited long enough for both charges.
            if (g_GameState) {
                g_GameState->hintCharge = kHintRecharge;
                g_GameState->skipCharge = kSkipRecharge;
            }
            std::snprintf(line, sizeof line, "charges full\n");
        } else if (a < 77) {
            const int ms = 300 + static_cast<int>(rng() % 1500);
            Frame(ms);
            std::snprintf(line, sizeof line, "frame of %d ms\n", ms);
        } else {
            const int n = 1 + static_cast<int>(rng() % 25);
            for (int i = 0; i < n; ++i)
                Frame();
            std::snprintf(line, sizeof line, "%d frames\n", n);
        }
        *log += line;
        NoteWarnings(log);
    }
    // Warnings so far, kept and noted in the log where they came.
    void NoteWarnings(std::string* log)
    {
        const std::string found = Warnings(TakeStderr());
        if (!found.empty()) {
            m_warnings += found;
            *log += found;
        }
    }

    static bool PlayerMayAct()
    {
        return g_Interface->IsInputAllowed() && !g_EventLoop->IsBusy() && !IsDeviceLost && !IsAppPaused;
    }
    // The player waits, clicking the middle now and then and pressing Esc: the game must
    // hand the input back within half a minute of game time, presenting frames meanwhile.
    bool Recover(std::string* why)
    {
        const int presented = gfx::GetPresentCount();
        for (int i = 0; i < 1900; ++i) {
            if (!IsAppRunning)
                return true;
            Frame();
            if (PlayerMayAct()) {
                if (gfx::GetPresentCount() > presented || i == 0)
                    return true;
                *why = "no frame was presented";
                return false;
            }
            if (i % 30 == 29) {
                MoveTo(512, 300);
                Click();
            }
            if (i % 200 == 199)
                Send(sys::WM_CHAR, 27, 1);
        }
        *why = "the input never came back";
        return false;
    }
    // No two whole items share a slot of the bar, and the slots are filled from the first.
    static void CheckItems(const std::string& log)
    {
        std::vector<int> slots(256, 0);
        int last = 0;
        for (const auto& item : g_InventoryBar->Model().Items()) {
            if (CInventoryModel::IsInSlot(item.get()) && item->pieceNumber == 0 && item->state >= 0 &&
                item->state < 256) {
                ++slots[item->state];
                last = std::max<int>(last, item->state);
            }
        }
        for (int s = 1; s <= last; ++s)
            EXPECT_EQ(slots[s], 1) << "bar slot " << s << "\n" << log;
    }

    std::unique_ptr<CWatchdog> m_watchdog;
    std::vector<int16_t> m_mix;
    std::string m_warnings;
    bool m_capturing = false;
};

TEST_P(Restless, KeepsPlayingAndGivesTheInputBack)
{
    const RestlessStart& start = kStarts[GetParam()];
    const int seeds = EnvCount("RESTLESS_SEEDS", 1);
    const int steps = EnvCount("RESTLESS_STEPS", 12);
    const int firstSeed = EnvCount("RESTLESS_FIRST_SEED", 1);
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        if (seed > firstSeed) {
            // Each seed on a freshly started game.
            TearDown();
            SetUp();
            if (HasFatalFailure())
                return;
        }
        m_watchdog = std::make_unique<CWatchdog>(std::string(start.script) + ", seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed * 7919 + GetParam()));
        if (start.game) {
            // A player of the first chapter, whose "continue" goes back to the square.
            g_GameState->SetNode(1);
            g_GameState->SetLastLocation("town_square");
            LoadNodeData();
        }
        g_EventLoop->AddEvents(start.script, nullptr);
        std::string log = std::string("start \"") + start.script + "\", seed " + std::to_string(seed) + "\n";
        std::string why;
        const auto wait = [&] {
            const bool back = Recover(&why);
            log += "the player waits\n";
            NoteWarnings(&log);
            return back;
        };
        ASSERT_TRUE(wait()) << why << ": " << Where() << "\n" << log;
        for (int round = 0; round < 3 && IsAppRunning; ++round) {
            for (int i = 0; i < steps && IsAppRunning; ++i)
                Act(rng, &log);
            ASSERT_TRUE(wait()) << why << ": " << Where() << "\n" << log;
            if (!IsAppRunning)
                break;
            ASSERT_NE(g_CurrentScene, nullptr) << log;
            CheckItems(log);
            ASSERT_FALSE(HasFailure());
        }
        NoteWarnings(&log);
        EXPECT_EQ(m_warnings, "") << log;
        m_watchdog.reset();
        if (HasFailure())
            return;
    }
}

std::string StartName(const ::testing::TestParamInfo<int>& info)
{
    std::string name;
    for (const char* c = kStarts[info.param].script; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return std::to_string(info.param) + "_" + name.substr(0, 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, Restless, ::testing::Range(0, static_cast<int>(std::size(kStarts))), StartName);

} // namespace
