// A headless play through the sample game's inventory: a new game opens the square,
// the lantern is taken, presented with the found box as the key is, and tried on the
// hall door in vain, the shed's completed list
// gives the key, the key used on the door opens the hall, the lantern used on the
// hall's dark door lights the back lane, and two amulet pieces, from the annex's
// strongbox once its five seals are broken and from the lane's chest once its four
// marks shine, share their whole's cell; after each step the saved profile holds the result.
// The clicks on scene objects go through the window procedure to the interface, at
// the object's middle; the panel clicks go to the real bar.
#include <gtest/gtest.h>

#include <string>

#include "bar_fixture.h"
#include "backend/sys/messages.h"
#include "files/helpers.h"
#include "objects/gameobject.h"

using namespace bar_fixture;
using namespace testing_support;

namespace {

class SampleInventory : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        g_CurrentScene = nullptr;
    }

    CGameObject* Object(const char* name)
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObjectByName(name, 0) : nullptr;
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    // A click at the middle of a scene object, the topmost there, through the window
    // procedure: with nothing in hand its action runs, the queue cleared first; with
    // the held item its action for it, or the item goes back and the wrong use is told.
    void Click(CGameObject* object)
    {
        int16_t x = 0, y = 0;
        object->GetCenter(&x, &y);
        Mouse(x, y);
        ASSERT_EQ(g_CurrentScene->PickObject(x, y, 0, false), object);
        ASSERT_TRUE(m_interface.IsInputAllowed());
        IsAppActive = true;
        WndProc(nullptr, sys::WM_LBUTTONDOWN, 0, 0);
        IsAppActive = false;
    }
    void ClickHolding(CGameObject* object)
    {
        ASSERT_NE(Model().HeldItem(), nullptr);
        Click(object);
    }

    // Opens the panel with the mouse on its handle and takes up the item of a slot.
    void TakeUp(int16_t slot)
    {
        OpenPanel();
        int x, y;
        CellCentre(slot, &x, &y);
        ASSERT_TRUE(Bar().OnMouseDown(x, y, g_CurrentScene));
        ASSERT_NE(Model().HeldItem(), nullptr);
        Mouse(512, 300);
    }

    bool InScene(const char* name) const
    {
        return g_CurrentScene && ContainsNoCase(g_CurrentScene->identifier.c_str(), name);
    }

    int SavedItem(const char* name)
    {
        return Byte(SavedProfile(), kItemsAt + Model().FindItem(name)->index);
    }

    // The running take presents the item: held in the middle of the screen in the take
    // box with its name and the interface's "find1" line, as the player reads them.
    void ExpectFoundBox(const char* name, const char* displayText)
    {
        for (int i = 0; i < 2000 && !(Bar().takeItem && Bar().takeState == TakeState::Hold); ++i)
            Step();
        ASSERT_NE(Bar().takeItem, nullptr) << name << " is presented";
        EXPECT_EQ(Bar().takeItem->name, name);
        ASSERT_EQ(Bar().takeState, TakeState::Hold) << "held in the box";
        EXPECT_TRUE(Bar().takeItem->largePicture && Bar().takeItem->largePicture->HasImage());
        std::string found;
        m_interface.GetInterfaceText("find1", &found);
        g_CurrentScene->texts.Clear();
        Bar().Render(g_CurrentScene);
        std::vector<std::string> texts;
        for (const auto& item : g_CurrentScene->texts.Items())
            texts.push_back(item->text);
        EXPECT_EQ(texts, (std::vector<std::string>{displayText, found}));
        g_CurrentScene->texts.Clear();
    }
};

} // namespace

TEST_F(SampleInventory, TheKeyFromTheShedOpensTheHallAndThePiecesShareACell)
{
    Installed<CSceneManager> manager;
    OfflineSound sound;
    m_loop.AddEvents("node", nullptr);
    ASSERT_TRUE(RunToIdle());
    ASSERT_TRUE(InScene("town_square"));

    // The lantern, presented as it is taken, and tried on the door.
    Click(Object("lantern"));
    ExpectFoundBox("lantern", "Lantern");
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(Model().FindItem("lantern")->state, 1);
    EXPECT_FALSE(Object("lantern")->IsVisible()) << "taken from the square";
    TakeUp(1);
    ClickHolding(Object("hall_door"));
    Step();
    EXPECT_TRUE(sound->IsPlaying("sounds\\inv_miss.ogg"));
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(Model().HeldItem(), nullptr);
    EXPECT_EQ(SavedItem("lantern"), 1) << "a wrong use puts the item back";
    EXPECT_EQ(GetNodeTag("door_open"), 0);
    EXPECT_TRUE(InScene("town_square"));

    // Without the key in hand the door stays shut.
    Click(Object("hall_door"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"conv|door_locked"}));
    ASSERT_TRUE(RunToIdle());

    // The shed's list done: its event gives the key, presented and flown to slot 2.
    m_loop.AddEvents("event shed_list1", nullptr);
    ExpectFoundBox("key", "Rusty key");
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(SavedItem("key"), 2);
    EXPECT_TRUE(Model().HasItem("key"));

    // The key used on the door.
    TakeUp(2);
    ClickHolding(Object("hall_door"));
    Step();
    EXPECT_TRUE(sound->IsPlaying("sounds\\inv_use.ogg"));
    ASSERT_TRUE(RunToIdle());
    Run(0.5f); // the used key leaves its cell
    ASSERT_TRUE(InScene("town_hall"));
    EXPECT_TRUE(Model().IsItemUsed("key"));
    EXPECT_EQ(Model().HeldItem(), nullptr);
    std::string saved = SavedProfile();
    EXPECT_EQ(SavedItem("key"), 99);
    EXPECT_EQ(SavedItem("lantern"), 1);
    EXPECT_EQ(Byte(saved, kTagsAt + 9), 1) << "door_open";
    EXPECT_EQ(saved.substr(16, 10), std::string("town_hall\0", 10)) << "the last location";

    // The annex's strongbox stays shut until its five puzzles are solved; as the last
    // one closes its close-up ("event scene"), the box opens on the first piece.
    m_loop.AddEvents("scene change town_annex", nullptr);
    ASSERT_TRUE(RunToIdle());
    ASSERT_TRUE(InScene("town_annex"));
    EXPECT_TRUE(Object("strongbox")->IsVisible());
    EXPECT_FALSE(Object("piece1")->IsVisible());
    m_loop.AddEvents("tag mine_done, tag shelves_done, tag statue_done, tag mill_done, event scene", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("annex_open"), 0) << "four seals of five";
    m_loop.AddEvents("tag zodiac_done, event scene", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("annex_open"), 1);
    EXPECT_FALSE(Object("strongbox")->IsVisible());
    EXPECT_TRUE(Object("strongbox_open")->IsVisible());
    Click(Object("piece1"));
    ASSERT_TRUE(RunToIdle());
    EXPECT_FALSE(Object("piece1")->IsVisible());

    // The hall's door to the lane: dark without a light, lit by the lantern in hand.
    m_loop.AddEvents("scene change town_hall", nullptr);
    ASSERT_TRUE(RunToIdle());
    Click(Object("lane_door"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"conv|lane_dark"}));
    ASSERT_TRUE(RunToIdle());
    TakeUp(1);
    ClickHolding(Object("lane_door"));
    ASSERT_TRUE(RunToIdle());
    ASSERT_TRUE(InScene("town_lane"));
    EXPECT_EQ(GetNodeTag("lane_lit"), 1);
    EXPECT_EQ(SavedItem("lantern"), 1) << "the lantern is kept";

    // The witch's chest opens once the ropes, the rings, the lock and the pumpkin are solved.
    EXPECT_FALSE(Object("piece2")->IsVisible());
    m_loop.AddEvents("tag solved_witch2, tag solved_witch1, tag solved_lock, tag solved_pumpkin, event scene",
                     nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("chest_open"), 1);
    Click(Object("piece2"));
    ASSERT_TRUE(RunToIdle());
    EXPECT_FALSE(Object("piece2")->IsVisible());

    // Two of the amulet's three pieces: one cell, the whole not yet had.
    for (const char* name : {"amulet", "amulet_1", "amulet_2"})
        EXPECT_EQ(SavedItem(name), 2) << name;
    EXPECT_EQ(SavedItem("amulet_3"), 0);
    EXPECT_FALSE(Model().HasItem("amulet"));
    EXPECT_EQ(Model().CountSlotItems(), 2) << "the lantern and the amulet";
}
