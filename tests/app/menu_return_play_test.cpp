// The packed sample through the real shell, frame loop and window procedure on a fake
// clock: a player who has the key and the lantern goes from the square to the main
// menu and back ("Menu", "Main menu", "Continue", clicked) twenty times; each time the
// square's two videos play, the bar's icons draw as the first time, and the open
// descriptors, the memory the open clips hold and the resident memory stay flat. And
// a game folder made again while the game plays (as a build remakes the sample's) is
// read again: the square's videos and the icons come back after the main menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/gfx/texture.h"
#include "backend/sys/clock.h"
#include "backend/sys/loosefile.h"
#include "backend/sys/messages.h"
#include "backend/video/videomanager.h"
#include "base/warning.h"
#include "objects/objbink.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "shell_fixture.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

constexpr int kRounds = 20;

class MenuReturn : public shell_fixture::PlayingShellTest {
protected:
    // Begin starts the shell, once the player is saved.
    void SetUp() override { ShellTest::SetUp(); }

    // A player in the square, with the key and the lantern in the bar's first two
    // cells or with nothing yet, the tips off, saved before the game starts.
    static void SavePlayer(bool items, const char* location = "town_square")
    {
        ProfileRecord record{};
        std::strcpy(record.name, "Ada");
        std::strcpy(record.lastLocation, location);
        record.items[0] = items ? 1 : 0; // the key
        record.items[1] = items ? 2 : 0; // the lantern
        record.node = 1;
        record.tipsOff = 1;
        testing_support::WriteFile(std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/" +
                                       shell_fixture::SampleText("title") + "/slot0.slm",
                                   std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }

    // The shell started windowed on a fake clock, at the main menu with the player.
    bool Begin(bool items = true, const char* location = "town_square")
    {
        SavePlayer(items, location);
        if (!StartPlaying())
            return false;
        ToMainMenu();
        return Current() == "scenes\\menu\\menu_main.slm";
    }

    // From the square to the main menu and back, as the player clicks it: the bar's
    // menu button (93 to 179 across, 41 below the bar's top at 600), "Main menu",
    // "Continue". What went wrong, or empty.
    std::string RoundTrip()
    {
        ClickAt(136, 700);
        if (!ClickOn("ingame_menu"))
            return "no in-game menu over " + Current();
        if (Current() != "scenes\\menu\\menu_main.slm")
            return "not at the main menu but at " + Current();
        if (!ClickOn("menu_continue"))
            return "no Continue";
        if (Current() != "scenes\\town\\town_square.slm")
            return "not back in the square but at " + Current();
        return "";
    }

    // The square's video objects.
    static std::vector<CObjBink*> Videos()
    {
        std::vector<CObjBink*> videos;
        for (const auto& object : g_CurrentScene->Objects()) {
            if (auto* video = dynamic_cast<CObjBink*>(object.get()))
                videos.push_back(video);
        }
        return videos;
    }
    static uint64_t Checksum(const gfx::CTexture* texture)
    {
        uint64_t sum = 1469598103934665603ull;
        for (int i = 0; texture && i < texture->Width() * texture->Height(); ++i)
            sum = (sum ^ texture->Pixels()[i]) * 1099511628211ull;
        return sum;
    }
    // What is wrong with the square's videos: each has its clip, and its picture
    // changes over a fifth of a second.
    static std::string VideosPlay()
    {
        const std::vector<CObjBink*> videos = Videos();
        if (videos.size() != 2)
            return "the square has " + std::to_string(videos.size()) + " videos";
        std::vector<uint64_t> before;
        for (CObjBink* video : videos) {
            if (!video->GetClip() || !video->GetFrameTexture())
                return std::string("no clip for ") + video->GetFileName();
            before.push_back(Checksum(video->GetFrameTexture()));
        }
        for (int i = 0; i < 12; ++i)
            Frame();
        for (size_t i = 0; i < videos.size(); ++i) {
            if (Checksum(videos[i]->GetFrameTexture()) == before[i])
                return std::string("the picture of ") + videos[i]->GetFileName() + " stands still";
        }
        return "";
    }
    // The pixels of the bar's first cells, as drawn now.
    static std::vector<uint32_t> Cells()
    {
        Frame();
        testing_support::BackBuffer frame(Device);
        std::vector<uint32_t> pixels;
        for (int16_t slot = 1; slot <= 3; ++slot) {
            const Point16 cell = g_InventoryBar->CellCorner(slot);
            for (int y = cell.y + 8; y < cell.y + 56; y += 4)
                for (int x = cell.x + 8; x < cell.x + 56; x += 4)
                    pixels.push_back(frame.At(x, y));
        }
        return pixels;
    }
    // The key and the lantern lie in their cells with their icons.
    static bool IconsLoaded()
    {
        int loaded = 0;
        for (const auto& item : g_InventoryBar->Model().Items())
            loaded += (item->state == 1 || item->state == 2) && item->icon && item->icon->HasImage();
        return loaded == 2;
    }
};

TEST_F(MenuReturn, TwentyTimesToTheMainMenuAndBackKeepVideosIconsDescriptorsAndMemory)
{
    ASSERT_TRUE(Begin()) << Current();
    ASSERT_TRUE(ClickOn("menu_continue"));
    ASSERT_EQ(Current(), "scenes\\town\\town_square.slm");
    ASSERT_EQ(VideosPlay(), "");
    ASSERT_TRUE(IconsLoaded());
    const std::vector<uint32_t> cells = Cells();

    int descriptors = 0;
    long long resident = 0;
    size_t clipMemory = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RoundTrip(), "");
        EXPECT_EQ(VideosPlay(), "");
        EXPECT_TRUE(IconsLoaded());
        EXPECT_EQ(Cells(), cells) << "the bar's icons draw as the first time";
        // The shell's call trace of the fixture is the test's own, not the game's.
        shell_test::Calls().clear();
        if (round == 2) {
            descriptors = testing_support::OpenDescriptorCount();
            resident = testing_support::ResidentBytes();
            clipMemory = VideoManager->GetMemoryInUse();
        } else if (round > 2) {
            EXPECT_EQ(testing_support::OpenDescriptorCount(), descriptors);
            EXPECT_EQ(VideoManager->GetMemoryInUse(), clipMemory) << "closed clips give their share back";
        }
    }
    EXPECT_GT(clipMemory, 0u);
    // Eighteen more rounds leave no more than a few pages behind.
    if (!testing_support::kResidentMemoryIsTheCheckers) {
        EXPECT_LT(testing_support::ResidentBytes() - resident, 8ll << 20);
    }
}

// The game runs in a folder of its own that is removed and made again while the player
// is in the square, before the first item is taken (so the items' archive has not been
// opened yet). Run in a child process of its own, which enters the folder.
TEST_F(MenuReturn, AGameFolderMadeAgainWhileTheGameRunsIsReadAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto play = [this] {
        namespace fs = std::filesystem;
        std::string failures;
        const auto check = [&](bool ok, const std::string& what) {
            if (!ok)
                failures += "failed: " + what + "\n";
        };
        const std::string folder = (fs::temp_directory_path() / ("marrowick-folder-" + std::to_string(getpid()))).string();
        // The packed sample, entry by entry.
        const auto make = [&] {
            fs::create_directories(folder);
            for (const fs::directory_entry& entry : fs::directory_iterator(testing_support::GameDir()))
                fs::create_symlink(entry.path(), fs::path(folder) / entry.path().filename());
        };
        make();
        // The game started in its folder, as a player starts it.
        sys::SetGameFolder("");
        check(chdir(folder.c_str()) == 0, "entering the folder");
        check(Begin(false), "the main menu at " + Current());
        check(ClickOn("menu_continue") && Current() == "scenes\\town\\town_square.slm", "the square");
        check(VideosPlay() == "", "the videos at first: " + VideosPlay());

        fs::remove_all(folder);
        make();
        // Taken meanwhile: their icons are read when the bar shows them again.
        g_GameState->SetItemState(0, 1);
        g_GameState->SetItemState(1, 2);
        g_GameState->SaveProfile();
        const std::string trip = RoundTrip();
        check(trip == "", trip);
        const std::string again = VideosPlay();
        check(again == "", "the videos after the main menu: " + again);
        check(IconsLoaded(), "the icons after the main menu");
        ShellShutDown();
        fs::remove_all(folder);
        std::fputs(failures.empty() ? "read again\n" : failures.c_str(), stderr);
        std::fflush(stderr);
        _exit(failures.empty() ? 0 : 1);
    };
    EXPECT_EXIT(play(), testing::ExitedWithCode(0), "read again");
}

// "Continue" goes to the profile's last location only when that is a location, as
// every location of the sample is: a close-up (a popup, a screen closed by its own
// button) or a dialog entered alone would be the only scene, and its own "scene close"
// could never close it. Such a name, as a crafted or damaged profile gives it, falls
// back as a missing scene does: the main menu stays, with one warning naming it, and
// the player may act.
struct ContinueCase {
    const char* location;
    const char* scene; // where "Continue" leads
};

void PrintTo(const ContinueCase& c, std::ostream* out)
{
    *out << c.location;
}

class ContinueTo : public MenuReturn, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueTo, ALocationOrTheMainMenu)
{
    const ContinueCase& c = GetParam();
    ASSERT_TRUE(Begin(true, c.location)) << Current();
    CWarningCapture capture;
    ASSERT_TRUE(ClickOn("menu_continue"));
    EXPECT_EQ(Current(), c.scene);
    EXPECT_TRUE(g_Interface->IsInputAllowed());
    EXPECT_FALSE(g_EventLoop->IsBusy());
    size_t naming = 0;
    for (const std::string& warning : capture.Warnings())
        naming += warning.find(std::string("\"") + c.location + "\"") != std::string::npos;
    const bool fallsBack = std::string(c.scene) == "scenes\\menu\\menu_main.slm";
    EXPECT_EQ(naming, fallsBack ? 1u : 0u) << capture.Lines();
    EXPECT_EQ(g_GameState->GetLastLocation(), c.location) << "nothing else is stored";
}

INSTANTIATE_TEST_SUITE_P(Locations, ContinueTo,
                         ::testing::Values(ContinueCase{"town_square", "scenes\\town\\town_square.slm"},
                                           ContinueCase{"town_hall", "scenes\\town\\town_hall.slm"},
                                           ContinueCase{"town_annex", "scenes\\town\\town_annex.slm"},
                                           ContinueCase{"town_lane", "scenes\\town\\town_lane.slm"},
                                           ContinueCase{"nav_eroad", "scenes\\nav\\nav_eroad.slm"},
                                           ContinueCase{"town_nowhere", "scenes\\menu\\menu_main.slm"},
                                           ContinueCase{"town_shed", "scenes\\menu\\menu_main.slm"},
                                           ContinueCase{"town_well", "scenes\\menu\\menu_main.slm"},
                                           ContinueCase{"puz_shed", "scenes\\menu\\menu_main.slm"},
                                           ContinueCase{"ui_yesno", "scenes\\menu\\menu_main.slm"}),
                         [](const ::testing::TestParamInfo<ContinueCase>& info) {
                             return std::string(info.param.location);
                         });

} // namespace
