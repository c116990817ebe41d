// The story's turning points in the packed sample, through the real shell, frame loop,
// window procedure and event loop on a fake clock: the annex's fifth puzzle, as its
// close-up closes, breaks the last seal and the strongbox opens on the first amulet
// piece; the hall's lane door is dark until the lantern is used on it; the lane's
// chest opens on the fourth mark; the potion can be brewed only once the recipe is
// known, and brewing it gives the third piece, so the three join into the amulet; the
// amulet used on its niche in the hall runs the outro movie with its subtitles, and
// the credits follow. Frames read back show what the story says: the chest's marks
// light one by one, the mine's gems lie on chains that break, the potion's fire is
// laid under the cauldron and the third piece rises from the brew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "backend/sys/clock.h"
#include "backend/sys/messages.h"
#include "objects/gameobject.h"
#include "objects/objanim.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "shell_fixture.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

namespace {

class StoryPlay : public shell_fixture::PlayingShellTest {
protected:
    void SetUp() override
    {
        PlayingShellTest::SetUp();
        g_GameState->SetProfileName("Player");
        LoadNodeData();
        Go("scene change town_square, fade in");
    }
    void TearDown() override
    {
        FreeNodeData();
        PlayingShellTest::TearDown();
    }

    // Frames until the player may act again (at most twenty seconds), clicking on at the
    // top of the screen every half second while a line or a take presentation waits.
    void Settle() override
    {
        for (int i = 0; i < 1250 && !Idle(); ++i) {
            Frame();
            if (i % 30 == 29 && !Idle())
                Click(512, 40);
        }
        ASSERT_TRUE(Idle());
    }
    using PlayingShellTest::Click;
    // The current scene's object of the name, else the first whose picture's file holds the text.
    CGameObject* Object(const char* name) const
    {
        if (!g_CurrentScene)
            return nullptr;
        CGameObject* named = g_CurrentScene->FindObjectByName(name, 0);
        return named ? named : g_CurrentScene->FindObject(name, 0, 0);
    }
    bool Shows(const char* name) const
    {
        CGameObject* object = Object(name);
        return object && object->IsVisible();
    }
    // A click on the middle of a named object of the current scene, as the player makes it.
    void Click(const char* name)
    {
        CGameObject* object = Object(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->IsVisible()) << name;
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        MouseX = x;
        MouseY = y;
        Frame();
        Click(x, y);
        Frame();
    }
    // Takes an item up from the bar: the mouse on the panel's handle until it has slid
    // up, then a click on the item's cell.
    void TakeUp(const char* item)
    {
        CInventoryBar& bar = *g_InventoryBar;
        const InventoryItem* found = bar.Model().FindItem(item);
        ASSERT_NE(found, nullptr) << item;
        ASSERT_TRUE(found->state >= 1 && found->state <= 98) << item << " lies in no cell";
        MouseX = 530;
        MouseY = static_cast<float>(bar.panelClosedY + 30);
        for (int i = 0; i < 200 && bar.panelState != kPanelOpen; ++i)
            Frame();
        ASSERT_EQ(bar.panelState, kPanelOpen);
        const Point16 corner = bar.CellCorner(found->state);
        Click(corner.x + 37, corner.y + 37);
        Frame();
        ASSERT_NE(bar.Model().HeldItem(), nullptr);
        ASSERT_EQ(std::string(bar.Model().HeldItem()->name), item);
    }
    void Go(const char* script)
    {
        g_EventLoop->AddEvents(script, nullptr);
        Settle();
    }
    bool In(const char* scene) const
    {
        return g_CurrentScene && g_CurrentScene->identifier.find(scene) != std::string::npos;
    }
    static int Tag(const char* name) { return GetNodeTag(name); }

    static uint32_t Pixel(int x, int y) { return testing_support::BackBuffer(Device).At(x, y); }
    // A pixel of a picture of the packed game, by its game path, made opaque.
    static uint32_t Art(const std::string& path, int x, int y)
    {
        return testing_support::PixelOfGamePicture(path, x, y) | 0xFF000000u;
    }
    static bool Opaque(const std::string& path, int x, int y)
    {
        return (testing_support::PixelOfGamePicture(path, x, y) >> 24) == 0xFF;
    }
};

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 6)
{
    if (testing_support::ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testing_support::Hex(actual) << " is not "
                                         << testing_support::Hex(expected);
}

// Every step of the welcome tip stands clear of the keeper the player is to click next.
TEST_F(StoryPlay, TheFirstTipLeavesTheKeeperInSight)
{
    CGameObject* keeper = Object("keeper");
    ASSERT_NE(keeper, nullptr);
    g_EventLoop->AddEvents("tutorial welcome", nullptr);
    std::set<const TutorialRow*> steps;
    for (int i = 0; i < 900 && g_EventLoop->IsBusy(); ++i) {
        Frame();
        const TutorialRow* step = g_Tutorial->step;
        if (!step || g_Tutorial->stepNumber < 0 || !g_Tutorial->Bar())
            continue;
        if (steps.insert(step).second) {
            const Rect bar{step->x, step->y, step->x + g_Tutorial->Bar()->m_width,
                           step->y + g_Tutorial->Bar()->m_height};
            EXPECT_FALSE(bar.Intersects(keeper->m_hitRect))
                << "step " << g_Tutorial->stepNumber << " at " << step->x << "," << step->y;
        }
        if (i % 30 == 29)
            Click(static_cast<int>(g_Tutorial->textBox.left + 20), static_cast<int>(g_Tutorial->textBox.top + 20));
    }
    EXPECT_FALSE(g_EventLoop->IsBusy());
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(StoryPlay, TheAnnexsFifthPuzzleOpensTheStrongboxOnTheFirstPiece)
{
    Go("tag door_open, fade out, scene change town_annex, fade in");
    ASSERT_TRUE(In("town_annex"));
    Click("strongbox");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "strongbox_shut")) << "shut while a seal holds";
    Settle();
    Go("tag mine_done, tag shelves_done, tag statue_done, tag mill_done");
    EXPECT_TRUE(Shows("strongbox"));

    // The zodiac board from its picture, then solved: its event closes the close-up.
    CGameObject* board = g_CurrentScene->FindObject("village_annex_zodiac", 0, 0);
    ASSERT_NE(board, nullptr);
    int16_t x = 0, y = 0;
    board->GetCenter(&x, &y);
    Click(x, y);
    Settle();
    ASSERT_TRUE(In("puz_bedroom"));
    Go("event puz_bedroom");
    ASSERT_TRUE(In("town_annex"));
    EXPECT_EQ(Tag("annex_open"), 1);
    EXPECT_FALSE(Shows("strongbox"));
    EXPECT_TRUE(Shows("strongbox_open"));
    Click("piece1");
    Settle();
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet_1"));
    EXPECT_FALSE(Shows("piece1"));
}

TEST_F(StoryPlay, TheLanternLightsTheLaneWhoseChestAndPotionGiveTheOtherPieces)
{
    Go("take lantern noshow, tag lantern_lit, tag door_open, event piece_1");
    Go("fade out, scene change town_hall, fade in");
    Click("lane_door");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "lane_dark"));
    Settle();
    ASSERT_TRUE(In("town_hall"));
    TakeUp("lantern");
    Click("lane_door");
    Settle();
    ASSERT_TRUE(In("town_lane"));
    EXPECT_EQ(Tag("lane_lit"), 1);

    // The chest: three marks are not enough; the pumpkin's close-up, closed by its
    // event, lights the fourth.
    Go("tag solved_witch2, tag solved_witch1, tag solved_lock, event scene");
    EXPECT_TRUE(Shows("chest"));
    Go("fade out, scene open puz_pumpkin, fade in");
    Go("event puz_pumpkin");
    ASSERT_TRUE(In("town_lane"));
    EXPECT_EQ(Tag("chest_open"), 1);
    Click("piece2");
    Settle();
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet_2"));

    // The potion's door tells that the recipe is missing until all three are solved.
    CGameObject* door = g_CurrentScene->FindObject("village_lane_potion", 0, 0);
    ASSERT_NE(door, nullptr);
    int16_t x = 0, y = 0;
    door->GetCenter(&x, &y);
    Go("tag solved_school, tag solved_cave");
    Click(x, y);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "potion_norecipe"));
    Settle();
    Go("tag solved_shed");
    Click("village_lane_basket");
    Settle();
    Click(x, y);
    Settle();
    ASSERT_TRUE(In("puz_potion"));
    Go("tag potion_status 12, event potion_brewed");
    ASSERT_TRUE(In("town_lane"));
    for (const char* item : {"egg", "sunflower", "coco", "fish"})
        EXPECT_TRUE(g_InventoryBar->Model().IsItemUsed(item)) << item;
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet")) << "the third piece joins the other two";
    Click(x, y);
    Frame();
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "annex_solved")) << "brewed only once";
    Settle();
}

TEST_F(StoryPlay, TheAmuletOnItsNicheRunsTheOutroWithSubtitlesAndThenTheCredits)
{
    Go("tag door_open, fade out, scene change town_hall, fade in");
    Click("niche");
    EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "niche_empty"));
    Settle();
    Go("event piece_1, event piece_2, event piece_3");
    ASSERT_TRUE(g_InventoryBar->Model().HasItem("amulet"));
    TakeUp("amulet");
    Click("niche");

    bool movie = false, subtitles = false;
    for (int i = 0; i < 2500 && !In("menu_credits"); ++i) {
        Frame();
        if (g_CurrentScene && g_CurrentScene->movie) {
            movie = true;
            subtitles = subtitles || g_CurrentScene->movie->subtitles != nullptr;
        } else if (!movie && i % 30 == 29) {
            Click(512, 40); // on through the amulet's line
        }
    }
    EXPECT_TRUE(movie) << "the outro played";
    EXPECT_TRUE(subtitles) << "with its subtitles";
    EXPECT_TRUE(In("menu_credits"));
    EXPECT_TRUE(g_InventoryBar->Model().IsItemUsed("amulet"));
}

// Each of the chest's four marks is dark until its riddle is solved and alight after,
// drawn over the shut chest; the open chest shows all four alight. A click on a mark is
// a click on the chest.
TEST_F(StoryPlay, TheChestsMarksLightOneByOneWithTheirRiddles)
{
    Go("tag door_open, tag lane_lit, fade out, scene change town_lane, fade in");
    ASSERT_TRUE(In("town_lane"));
    const struct {
        const char* mark;
        const char* tag;
    } marks[] = {{"mark_ropes", "solved_witch2"}, {"mark_rings", "solved_witch1"}, {"mark_lock", "solved_lock"},
                 {"mark_pumpkin", "solved_pumpkin"}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.mark);
        CGameObject* dark = Object(m.mark);
        CGameObject* lit = Object((std::string(m.mark) + "_lit").c_str());
        ASSERT_NE(dark, nullptr);
        ASSERT_NE(lit, nullptr);
        ASSERT_EQ(dark->m_position.x, lit->m_position.x);
        ASSERT_EQ(dark->m_position.y, lit->m_position.y);
        // The point where the two pictures differ most, opaque in both.
        const std::string darkArt = dark->GetFileName(), litArt = lit->GetFileName();
        int px = -1, py = -1, most = -1;
        for (int y = 0; y < dark->m_height; ++y) {
            for (int x = 0; x < dark->m_width; ++x) {
                if (!Opaque(darkArt, x, y) || !Opaque(litArt, x, y))
                    continue;
                const uint32_t a = Art(darkArt, x, y), b = Art(litArt, x, y);
                int difference = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                if (difference > most) {
                    most = difference;
                    px = x;
                    py = y;
                }
            }
        }
        ASSERT_GT(most, 200) << "a dark mark and a lit one are told apart at a glance";
        const int x = static_cast<int>(dark->m_position.x) + px, y = static_cast<int>(dark->m_position.y) + py;
        Frame();
        EXPECT_TRUE(Shows(m.mark));
        EXPECT_TRUE(Near(Pixel(x, y), Art(darkArt, px, py))) << "dark before its riddle";
        Go((std::string("tag ") + m.tag + ", update").c_str());
        if (Tag("chest_open") == 0) {
            Frame();
            EXPECT_FALSE(Shows(m.mark));
            EXPECT_TRUE(Shows((std::string(m.mark) + "_lit").c_str()));
            EXPECT_TRUE(Near(Pixel(x, y), Art(litArt, px, py))) << "alight after it";
            // The mark takes no click of its own.
            Click(x, y);
            Frame();
            EXPECT_TRUE(g_EventLoop->IsCurrentEvent("conv", "chest_shut"));
            Settle();
        }
    }
    // The fourth riddle's tag alone opens nothing; the lane's start script does, as the
    // pumpkin's close-up closes.
    Go("event scene");
    ASSERT_EQ(Tag("chest_open"), 1);
    Frame();
    for (const auto& m : marks) {
        EXPECT_FALSE(Shows(m.mark)) << m.mark;
        EXPECT_FALSE(Shows((std::string(m.mark) + "_lit").c_str())) << m.mark;
    }
    CGameObject* open = Object("chest_open");
    ASSERT_NE(open, nullptr);
    CGameObject* lit = Object("mark_ropes_lit");
    ASSERT_NE(lit, nullptr);
    // The open chest's own rope mark, where the lit one stood.
    const int x = static_cast<int>(lit->m_position.x) + 11, y = static_cast<int>(lit->m_position.y) + 18;
    EXPECT_TRUE(Near(Pixel(x, y), Art(open->GetFileName(), x - static_cast<int>(open->m_position.x),
                                      y - static_cast<int>(open->m_position.y))));
}

// The mine's gems lie on a net of chains: between two cells whose chains hold, a link
// shows; between two whose chains are broken, the board does.
TEST_F(StoryPlay, TheMinesGemsLieOnChainsThatBreak)
{
    Go("tag door_open, fade out, scene change town_annex, fade in");
    Go("scene open puz_mine");
    ASSERT_TRUE(In("puz_mine"));
    ASSERT_NE(g_CurrentScene->screen, nullptr);
    const int16_t slot = g_CurrentScene->screen->saveSlot;
    Go("scene close");
    // A board without runs but with a swap that makes one (the bottom row's fifth and
    // sixth gems), the chains of cells 0 and 1 broken.
    uint8_t block[64] = {};
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 6; ++r)
            block[c + 8 * r] = static_cast<uint8_t>((c + 2 * r) % 5);
    }
    block[44] = 0;
    block[45] = 1;
    block[46] = 0;
    block[47] = 0;
    block[0] += 48;
    block[1] += 48;
    g_GameState->SetPuzzleState(slot, block);
    Go("scene open puz_mine");
    ASSERT_TRUE(In("puz_mine"));
    CGameObject* chain = g_CurrentScene->FindObject("chain", 0, 0);
    CGameObject* board = g_CurrentScene->FindObject("mine_back", 0, 0);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(board, nullptr);
    // The link between a cell and the one right of it: the top of its iron, in the
    // chain's picture, 68 pixels right of the cell; each column is drawn a pixel left.
    const std::string chainArt = chain->GetFileName();
    int lx = 68, ly = -1;
    for (int y = 0; y < 22 && ly < 0; ++y) {
        if (Opaque(chainArt, lx, y))
            ly = y + 2;
    }
    ASSERT_GE(ly, 0) << "the chain's picture holds a link between the cells";
    ASSERT_TRUE(Opaque(chainArt, lx, ly));
    const int ox = static_cast<int>(chain->m_position.x), oy = static_cast<int>(chain->m_position.y);
    Frame();
    // Cells 2 and 3 keep their chains: the link between them is drawn.
    const int whole = ox + 2 * 72 - 2 + lx;
    EXPECT_TRUE(Near(Pixel(whole, oy + ly), Art(chainArt, lx, ly))) << "the link between cells 2 and 3";
    // Cells 0 and 1 have none left.
    const int broken = ox + lx;
    const std::string boardArt = board->GetFileName();
    EXPECT_TRUE(Near(Pixel(broken, oy + ly), Art(boardArt, broken - static_cast<int>(board->m_position.x),
                                                 oy + ly - static_cast<int>(board->m_position.y))))
        << "the board between cells 0 and 1";
}

// The potion's first step has its firewood under the cauldron, lit by a click on it;
// once brewed, the third piece rises from the cauldron, frame by frame, before it is
// taken.
TEST_F(StoryPlay, TheFireIsLaidUnderTheCauldronAndThePieceRisesFromTheBrew)
{
    Go("tag door_open, tag lane_lit, fade out, scene change town_lane, fade in");
    Go("take egg noshow, take sunflower noshow, take coco noshow, take fish noshow");
    Go("scene open puz_potion");
    ASSERT_TRUE(In("puz_potion"));
    CGameObject* wood = Object("potion_wood");
    CGameObject* fire = Object("potion_fire");
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(wood->IsVisible());
    EXPECT_FALSE(fire->IsVisible());
    // A point of the wood's log in front, opaque in its picture.
    const int px = wood->m_width / 2, py = wood->m_height - 18;
    ASSERT_TRUE(Opaque(wood->GetFileName(), px, py));
    const int x = static_cast<int>(wood->m_position.x) + px, y = static_cast<int>(wood->m_position.y) + py;
    Frame();
    EXPECT_TRUE(Near(Pixel(x, y), Art(wood->GetFileName(), px, py))) << "the firewood shows";
    Click(x, y);
    Settle();
    EXPECT_EQ(Tag("potion_status"), 1) << "a click on the firewood lights it";
    EXPECT_FALSE(wood->IsVisible());
    EXPECT_TRUE(fire->IsVisible());

    auto* piece = dynamic_cast<CObjAnim*>(Object("potion_piece"));
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(piece->IsVisible());
    CGameObject* cauldron = Object("potion_cauldron");
    ASSERT_NE(cauldron, nullptr);
    g_EventLoop->AddEvents("tag potion_status 12, event potion_brewed", nullptr);
    std::vector<int> frames;
    for (int i = 0; i < 600 && In("puz_potion") && !g_EventLoop->IsCurrentEvent("conv", "potion_done"); ++i) {
        Frame();
        if (piece->IsVisible() && (frames.empty() || frames.back() != piece->ShownFrame()))
            frames.push_back(piece->ShownFrame());
    }
    ASSERT_TRUE(g_EventLoop->IsCurrentEvent("conv", "potion_done")) << "the line comes once the piece has risen";
    ASSERT_EQ(frames.size(), static_cast<size_t>(piece->FrameCount()));
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_EQ(frames[k], static_cast<int>(k));
    // Its last frame stays while the line is said: the piece, drawn above the cauldron
    // (saved with MARROWICK_SCREENSHOTS set to a folder).
    EXPECT_TRUE(piece->IsVisible());
    if (const char* folder = std::getenv("MARROWICK_SCREENSHOTS"); folder && *folder) {
        std::vector<uint32_t> pixels;
        if (Device->ReadBackBuffer(&pixels))
            testing_support::SavePng(std::string(folder) + "/potion_piece.png", 1024, 768, pixels, false);
    }
    EXPECT_LT(piece->m_position.y + piece->m_height, cauldron->m_position.y + 60) << "it rises out of the brew";
    Settle();
    EXPECT_TRUE(g_InventoryBar->Model().HasItem("amulet_3") || g_InventoryBar->Model().HasItem("amulet"));
}

} // namespace
