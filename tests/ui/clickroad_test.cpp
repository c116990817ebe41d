// The left click's road, sent through the real window procedure to the interface:
// with the player allowed to act, the inventory bar's held item first, then the
// topmost object under the point (its action queued on the real event loop with it
// as "this", a hot spot's click sound before it), then the current screen, then a
// close-up's border; with the player not allowed, only the script's click hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "backend/sys/messages.h"
#include "interface_fixture.h"
#include "objects/objanim.h"

using namespace interface_test;

namespace {

// A location with the bar: a gate hot spot with a click sound, a bell that swings
// when clicked (no action), a lock with a default action and one for the key, a crate
// that only a crowbar opens.
const char kSquare[] = R"(scene "scenes\test\test_square.slm"
object 2DOB
  file "scenes\test\test_back.png"
  position 0 0 -5000
end
object SPOT
  file ""
  name "gate"
  rect 100 100 200 300
  action "sound gate_open"
  cursor 3
  click-sound "sounds\gate.ogg"
end
object 2DAN
  file "scenes\test\test_bell01.png"
  position 300 100 0
  rect 300 100 360 160
  flags 0x41
  fps 8
end
object 2DOB
  file "scenes\test\test_lock.png"
  position 500 100 0
  rect 500 100 600 200
  action "sound locked"
  when "using key" "sound unlocked, use key"
  cursor 9
end
object 2DOB
  file "scenes\test\test_crate.png"
  position 700 100 0
  rect 700 100 800 200
  when "using crowbar" "sound crate_open"
  cursor 9
end
done
)";

// The same gate in a location without the bar.
const char kHall[] = R"(scene "scenes\test\test_hall.slm"
show 0
object 2DOB
  file "scenes\test\test_back.png"
  position 0 0 -5000
end
object SPOT
  file ""
  name "gate"
  rect 100 100 200 300
  action "sound gate_open"
  cursor 3
end
done
)";

// A close-up: a 400 by 300 background (so a popup, moved to (312, 172)) inside a
// 20-pixel frame that takes no clicks but is hit by its pixels.
const char kCloseUp[] = R"(scene "scenes\test\test_closeup.slm"
object 2DOB
  file "scenes\test\test_closeup_back.png"
  position 0 0 -5000
end
object 2DOB
  file "scenes\ui\art\border.png"
  position -20 -20 4900
  action "sound border"
end
done
)";

// A close-up whose background is as wide as the screen: it has no beside.
const char kWide[] = R"(scene "scenes\test\test_wide.slm"
object 2DOB
  file "scenes\test\test_wide_back.png"
  position 0 0 -5000
end
object 2DOB
  file "scenes\ui\art\border.png"
  position 0 300 4900
  action "sound border"
end
done
)";

enum class Before { Nothing, HoldKey, HoldCrowbar, Busy, BusyForAClick, BlackScreen, SceneFading, NoScene };

struct ClickCase {
    const char* name;
    const char* scene;
    int16_t depth;
    Before before;
    int x, y;
    std::vector<std::string> queue; // after the click, running command first
    const char* self = nullptr;     // what finds the object "this" names
    bool screenGetsIt = false;
    int heldAfter = -1;             // 1 still held, 0 dropped
    bool clickSound = false;
    bool bellSwings = false;
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClickRoad : public InterfaceFixture, public ::testing::WithParamInterface<ClickCase> {
protected:
    void SetUp() override
    {
        IsAppActive = true;
        Sound("sounds\\gate.ogg");
        m_tree.Image("scenes\\test\\test_bell01.png", 60, 60, 0xFFB08A30);
        m_tree.Image("scenes\\test\\test_bell02.png", 60, 60, 0xFFC89C38);
        m_tree.Image("scenes\\test\\test_lock.png", 100, 100, 0xFF806040);
        m_tree.Image("scenes\\test\\test_crate.png", 100, 100, 0xFF705030);
        m_tree.Image("scenes\\test\\test_closeup_back.png", 400, 300, 0xFF5A4A3A, false);
        m_tree.Image("scenes\\test\\test_wide_back.png", 1024, 300, 0xFF5A4A3A, false);
        // The frame: opaque 20 pixels along the edges, clear inside.
        std::vector<uint32_t> frame(440 * 340, 0);
        for (int y = 0; y < 340; ++y) {
            for (int x = 0; x < 440; ++x) {
                if (x < 20 || y < 20 || x >= 420 || y >= 320)
                    frame[static_cast<size_t>(y) * 440 + x] = 0xFF8A8276;
            }
        }
        const std::string border = m_tree.HostPath("scenes\\ui\\art\\border.png");
        testing_support::MakeDirs(border.substr(0, border.rfind('/')));
        ASSERT_TRUE(testing_support::SavePng(border, 440, 340, frame, true));
        Build({{"test_square", kSquare}, {"test_hall", kHall}, {"test_closeup", kCloseUp}, {"test_wide", kWide}});
    }
    ~ClickRoad() override
    {
        IsAppActive = false;
        MouseX = 512.0f;
        MouseY = 384.0f;
    }

    // The player clicks where the mouse is: the press goes through the window procedure.
    void Click(int x, int y)
    {
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        WndProc(nullptr, sys::WM_LBUTTONDOWN, 0, 0);
    }

    std::string m_log;
};

TEST_P(ClickRoad, TakesEachClickAlongTheRoad)
{
    const ClickCase& c = GetParam();
    // An item is taken up from the panel in the square, as the player does it.
    CScene* square = Enter("test_square");
    InventoryItem* key = Item("key");
    InventoryItem* crowbar = Item("crowbar");
    if (c.before == Before::HoldKey)
        Hold(key);
    if (c.before == Before::HoldCrowbar)
        Hold(crowbar);
    CScene* scene = std::string(c.scene) == "test_square" && c.depth == 0 ? square : Enter(c.scene, c.depth);
    scene->screen = std::make_unique<CNotingScreen>(&m_log);
    switch (c.before) {
    case Before::Busy: m_loop->AddEvents("wait 5", nullptr); break;
    case Before::BusyForAClick: m_loop->AddEvents("wait 5 click", nullptr); break;
    case Before::BlackScreen: m_ui->StartScreenFade(ScreenFade::ToBlack, nullptr, 1000.0f); break;
    case Before::SceneFading: scene->fadingIn = 1; break;
    case Before::NoScene: g_CurrentScene = nullptr; break;
    default: break;
    }
    m_loop->Update(0.0f); // a queued command starts
    const InventoryItem* heldBefore = m_bar->Model().HeldItem();

    Click(c.x, c.y);

    EXPECT_EQ(QueueText(*m_loop), c.queue);
    EXPECT_EQ(m_loop->GetThisObject(), c.self ? scene->FindObject(c.self, 0, 0) : nullptr) << "\"this\"";
    EXPECT_EQ(m_log, c.screenGetsIt ? "down " + std::to_string(c.x) + "," + std::to_string(c.y) + " " : "");
    if (c.heldAfter >= 0) {
        ASSERT_NE(heldBefore, nullptr);
        EXPECT_EQ(m_bar->Model().HeldItem(), c.heldAfter ? heldBefore : nullptr);
    }
    EXPECT_EQ(m_sound->IsPlaying("sounds\\gate.ogg"), c.clickSound);
    auto* bell = dynamic_cast<CObjAnim*>(square->FindObject("test_bell", 0, kTag2DAN));
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->m_state != kAnimStopped, c.bellSwings);
    if (c.before == Before::BusyForAClick) {
        Step(0.01f);
        EXPECT_FALSE(m_loop->IsBusy()) << "the click ended the wait";
    }
}

// The bar first: a click on an item in the open panel takes it up, one on the panel
// elsewhere or on a button is the bar's, and the held item clicked on the panel goes
// back; the scene, its objects and its screen see none of them.
TEST_F(ClickRoad, TheBarTakesItsClicksFirst)
{
    CScene* square = Enter("test_square");
    square->screen = std::make_unique<CNotingScreen>(&m_log);
    InventoryItem* key = Item("key");
    OpenPanel();
    int x = 0, y = 0;
    CellOf(key, &x, &y);
    Click(x, y);
    EXPECT_EQ(m_bar->Model().HeldItem(), key);
    Click(x + 200, y); // the panel, beside the cell
    EXPECT_EQ(m_bar->Model().HeldItem(), nullptr) << "put back over the panel";
    EXPECT_EQ(key->state, 1);
    Click(x + 200, y);
    EXPECT_EQ(m_bar->Model().HeldItem(), nullptr);
    EXPECT_TRUE(m_loop->GetQueue().empty());
    EXPECT_EQ(m_log, "");
}

// The popup close-up lies at (312, 172) to (712, 472), its frame 20 pixels around it.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickRoad,
    ::testing::Values(
        ClickCase{"ObjectActionQueuedWithTheObjectAsThis", "test_square", 0, Before::Nothing, 150, 200,
                  {"sound gate_open"}, "gate", false, -1, true},
        ClickCase{"ObjectWithoutActionGetsItsClickAndTheScreenToo", "test_square", 0, Before::Nothing, 330, 130,
                  {}, nullptr, true, -1, false, true},
        ClickCase{"NothingUnderThePointGoesToTheScreen", "test_square", 0, Before::Nothing, 900, 600, {}, nullptr,
                  true},
        ClickCase{"DefaultActionWhileNothingIsHeld", "test_square", 0, Before::Nothing, 550, 150,
                  {"sound locked"}, "test_lock"},
        ClickCase{"UsingPairsAloneDoNothingWithoutAnItem", "test_square", 0, Before::Nothing, 750, 150, {}, nullptr,
                  true},
        ClickCase{"HeldItemUsedWhereItsPairHolds", "test_square", 0, Before::HoldKey, 550, 150,
                  {"sounda inv_use", "sound unlocked", "use key"}, "test_lock", false, 1},
        ClickCase{"UsingActionWithoutUseHasNoUseSound", "test_square", 0, Before::HoldCrowbar, 750, 150,
                  {"sound crate_open"}, "test_crate", false, 1},
        ClickCase{"HeldItemOnAnObjectItDoesNotFit", "test_square", 0, Before::HoldKey, 150, 200,
                  {"sounda inv_miss", "conv gen_usewrong"}, nullptr, false, 0},
        ClickCase{"HeldItemOnNothing", "test_square", 0, Before::HoldKey, 900, 600,
                  {"sounda inv_miss", "conv gen_wrong"}, nullptr, false, 0},
        ClickCase{"HeldItemIgnoredWhereTheBarIsNotShown", "test_hall", 0, Before::HoldKey, 150, 200,
                  {"sound gate_open"}, "gate", false, 1},
        ClickCase{"RunningScriptTakesTheClickOnlyInItsHook", "test_square", 0, Before::Busy, 150, 200,
                  {"wait 5"}},
        ClickCase{"ClickEndsAWaitForAClick", "test_square", 0, Before::BusyForAClick, 150, 200, {"wait 5"}},
        ClickCase{"BlackScreenBlocksTheClick", "test_square", 0, Before::BlackScreen, 150, 200, {}},
        ClickCase{"FadingSceneBlocksTheClick", "test_square", 0, Before::SceneFading, 150, 200, {}},
        ClickCase{"NoCurrentSceneNoRoad", "test_square", 0, Before::NoScene, 150, 200, {}},
        ClickCase{"BesideACloseUpRunsItsBorderAction", "test_closeup", 1, Before::Nothing, 100, 100,
                  {"sound border"}, nullptr, true},
        ClickCase{"OnTheBorderPictureNothing", "test_closeup", 1, Before::Nothing, 300, 300, {}, nullptr, true},
        ClickCase{"InsideTheCloseUpNothing", "test_closeup", 1, Before::Nothing, 500, 300, {}, nullptr, true},
        ClickCase{"ACloseUpAsWideAsTheScreenHasNoBeside", "test_wide", 1, Before::Nothing, 100, 100, {}, nullptr,
                  true},
        ClickCase{"ALocationHasNoBorder", "test_closeup", 0, Before::Nothing, 100, 100, {}, nullptr, true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Every press first ends the markers and the hint feedback, allowed or not.
TEST_F(ClickRoad, APressEndsTheMarkersAndTheHintEvenWhenBlocked)
{
    CScene* scene = Enter("test_square");
    scene->ShowHint(scene->FindObject("gate", 0, 0), "");
    ASSERT_NE(scene->hintRing, nullptr);
    m_ui->OnRightButtonDown(0, 0);
    m_ui->StartScreenFade(ScreenFade::ToBlack, nullptr, 1000.0f);
    Click(900, 600);
    EXPECT_EQ(m_ui->markerTimer, 0.0f);
    EXPECT_EQ(scene->hintRing, nullptr);
}

// The release, typed characters and the right button through the window procedure.
TEST_F(ClickRoad, ReleaseCharactersAndTheRightButton)
{
    CScene* scene = Enter("test_square");
    scene->screen = std::make_unique<CNotingScreen>(&m_log);
    MouseX = 70000.0f; // a captured mouse far off: clamped before it becomes 16 bits
    MouseY = -3.0f;
    WndProc(nullptr, sys::WM_LBUTTONUP, 0, 0);
    WndProc(nullptr, sys::WM_CHAR, 0x161, 0);
    EXPECT_EQ(m_log, "up 32767,0 char 97 ");
    EXPECT_EQ(m_ui->markerTimer, 0.0f);

    WndProc(nullptr, sys::WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);
    WndProc(nullptr, sys::WM_RBUTTONUP, 0, 0);
    EXPECT_FLOAT_EQ(m_ui->markerTimer, kMarkersReleased);
    Step(2.0f);
    WndProc(nullptr, sys::WM_CHAR, 0x120, 0); // Space, from the low byte
    EXPECT_EQ(m_ui->markerTimer, kMarkersHeld);
    WndProc(nullptr, sys::WM_KEYUP, 0x20, 0);
    EXPECT_FLOAT_EQ(m_ui->markerTimer, kMarkersReleased);
}

} // namespace
