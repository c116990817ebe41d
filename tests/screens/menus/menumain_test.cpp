// The main menu's profile check on real save files in the test's own save folder:
// damaged profiles are set aside whole as slotN.slm.bad, nameless ones count as free
// slots, the others close up from slot 0, the chosen slot follows its profile, the
// options are saved only when the choice changed, and the messages are queued in
// their order on the real event loop. And the welcome line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "files/filecache.h"
#include "backend/audio/output.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "screens/menus/menumain.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;
using node_fixture::QueueOf;

namespace {

constexpr size_t kNodeOffset = 288;

class ProfileCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(WindowTitle, "Marrowick");
        FreshState();
    }
    // The game state as at start-up; a first start makes the save folder and writes nothing.
    void FreshState()
    {
        m_state.reset();
        m_state = MakeInstalled<CGameState>();
        m_state->LoadOptions();
    }
    void TearDown() override
    {
        m_loop.ClearEvents();
        m_sound.reset();
        audio::SetOfflineMode(false);
        m_state.reset();
        WindowTitle[0] = '\0';
    }

    void StartSound()
    {
        audio::SetOfflineMode(true, 48000);
        m_sound = MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
    }

    std::string SlotFile(int slot) const { return m_state->GetSlotPath(slot); }

    // "" no file, "!node" a profile whose node is 6, "!short" a cut file, "!nameless" a
    // whole profile without a name, else a name.
    void WriteSlot(int slot, const std::string& kind)
    {
        if (kind.empty())
            return;
        std::string bytes(sizeof(ProfileRecord), '\0');
        if (kind == "!short") {
            bytes.resize(100);
            std::memcpy(&bytes[0], "Cut", 3);
        } else if (kind == "!node") {
            std::memcpy(&bytes[0], "Bad", 3);
            bytes[kNodeOffset] = 6;
        } else if (kind == "!nameless") {
            bytes[16] = 'x';
            bytes[kNodeOffset] = 1;
        } else {
            std::memcpy(&bytes[0], kind.data(), kind.size());
            bytes[16] = static_cast<char>('0' + slot); // the last location tells where it came from
            bytes[kNodeOffset] = 1;
        }
        WriteFile(SlotFile(slot), bytes);
        m_written[slot] = bytes;
    }

    // The name in a slot's file, or "" when the file is gone.
    std::string NameOnDisk(int slot) const
    {
        if (!PathExists(SlotFile(slot)))
            return "";
        const std::string bytes = ReadFile(SlotFile(slot));
        return std::string(bytes.c_str());
    }

    std::unique_ptr<CGameState> m_state;
    std::string m_written[kProfileSlots]; // what WriteSlot put in each slot's file
    Installed<CEventLoop> m_loop;
    std::unique_ptr<CSoundManager> m_sound;
};

TEST_F(ProfileCheck, DamagedProfilesGoAndTheRestCloseUpFromSlotZero)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots; // five kinds, see WriteSlot
        int current;                    // the options' slot before the check
        bool sound;
        std::vector<std::string> after; // the names on disk afterwards
        int chosen;
        bool optionsSaved;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"slots 0 and 3, slot 3 current: it moves to slot 1 and stays chosen",
         {"Ada", "", "", "Bob", ""}, 3, true, {"Ada", "Bob", "", "", ""}, 1, true, {}},
        {"all in place: nothing changes and the options stay unwritten",
         {"Ada", "Bob", "", "", ""}, 1, true, {"Ada", "Bob", "", "", ""}, 1, false, {}},
        {"a damaged slot 2 is deleted and the gap closed; corrupt2 comes after nosound",
         {"Ada", "", "!node", "", "Cy"}, 0, false, {"Ada", "Cy", "", "", ""}, 0, false,
         {"scene|open|ui_ok|nosound", "scene|open|ui_ok|corrupt2"}},
        {"the chosen slot was damaged: the first profile is chosen",
         {"", "Ada", "", "!node", "Bob"}, 3, true, {"Ada", "Bob", "", "", ""}, 0, true,
         {"scene|open|ui_ok|corrupt2"}},
        {"no profiles at all, slot 2 current: slot 0 and the first player's name",
         {"", "", "", "", ""}, 2, true, {"", "", "", "", ""}, 0, true, {"scene|open|ui_name|first"}},
        // A record without a name is a free slot, however whole: never a player to
        // play unsaved, nor a gap that hides the players above it from the list.
        {"only a nameless profile: the first player's name is asked for",
         {"!nameless", "", "", "", ""}, 0, true, {"", "", "", "", ""}, 0, false, {"scene|open|ui_name|first"}},
        {"a nameless profile between two: the one above closes the gap",
         {"Ada", "!nameless", "Bob", "", ""}, 2, true, {"Ada", "Bob", "", "", ""}, 1, true, {}},
        {"only damaged profiles, a cut file among them",
         {"!short", "!node", "", "", ""}, 1, true, {"", "", "", "", ""}, 0, true,
         {"scene|open|ui_name|first", "scene|open|ui_ok|corrupt2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshState();
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            std::remove(SlotFile(slot).c_str());
            std::remove((SlotFile(slot) + ".bad").c_str());
            WriteSlot(slot, c.slots[slot]);
        }
        std::remove(m_state->GetOptionsPath().c_str());
        if (c.sound)
            StartSound();
        m_state->options.currentProfile = static_cast<uint8_t>(c.current);

        CMenuMain menu;
        menu.OnAction("profiles", "");

        for (int slot = 0; slot < kProfileSlots; ++slot) {
            EXPECT_EQ(NameOnDisk(slot), c.after[slot]) << "slot " << slot;
            // A damaged profile is set aside whole, for a person to recover.
            const std::string& kind = c.slots[slot];
            const bool damaged = kind == "!node" || kind == "!short";
            ASSERT_EQ(PathExists(SlotFile(slot) + ".bad"), damaged) << "slot " << slot;
            if (damaged) {
                EXPECT_EQ(ReadFile(SlotFile(slot) + ".bad"), m_written[slot]) << "slot " << slot;
            }
        }
        EXPECT_EQ(m_state->options.currentProfile, c.chosen);
        EXPECT_EQ(m_state->GetProfileName(), c.after[c.chosen]) << "the chosen profile is loaded";
        if (!c.after[c.chosen].empty()) {
            // The profile that moved brings its own data along.
            const std::string from = m_state->GetLastLocation();
            ASSERT_EQ(from.size(), 1u);
            EXPECT_EQ(c.slots[from[0] - '0'], c.after[c.chosen]);
        }
        ASSERT_EQ(PathExists(m_state->GetOptionsPath()), c.optionsSaved);
        if (c.optionsSaved) {
            EXPECT_EQ(ReadFile(m_state->GetOptionsPath()).at(0), c.chosen);
        }
        EXPECT_EQ(QueueOf(m_loop), c.queued);

        m_loop.ClearEvents();
        m_sound.reset();
        audio::SetOfflineMode(false);
    }
}

TEST_F(ProfileCheck, OtherWordsCheckNothing)
{
    StartSound();
    WriteSlot(2, "Ada");
    m_state->options.currentProfile = 2;
    CMenuMain menu;
    menu.OnAction("win", "");
    menu.OnAction("profile", "");
    EXPECT_EQ(NameOnDisk(2), "Ada");
    EXPECT_EQ(m_state->options.currentProfile, 2);
    EXPECT_TRUE(QueueOf(m_loop).empty());
    EXPECT_EQ(menu.winHoldState, 0);
}

// The welcome line on the scene's text queue, with the player's name taken as it
// stands even when it holds '%': a player who has not started a game yet (one just
// named) is greeted as new, one who has played is welcomed back.
TEST_F(ProfileCheck, TheWelcomeLineCarriesTheNameAsItStands)
{
    ScopedGameFolder sample(GameDir());
    auto cache = MakeInstalled<CFileCache>();
    auto ui = MakeInstalled<CInterface>();
    CScene scene;
    CMenuMain menu;
    menu.Open("menu_main", &scene);

    menu.DrawOver();
    EXPECT_TRUE(scene.texts.Items().empty()) << "no name, no welcome line";

    const struct {
        int node;
        const char* line;
    } cases[] = {
        {0, "Welcome, 50%s%n."},
        {1, "Welcome back, 50%s%n."},
        {5, "Welcome back, 50%s%n."},
    };
    m_state->SetProfileName("50%s%n");
    scene.fadeAlpha = 128.0f;
    scene.fadingIn = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        m_state->SetNode(c.node);
        scene.texts.Clear();
        menu.DrawOver();
        ASSERT_EQ(scene.texts.Items().size(), 1u);
        const TextItem& line = *scene.texts.Items().front();
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.font, 3);
        EXPECT_EQ(line.box, (Rect{20, 748, 1024, 768}));
        EXPECT_EQ(line.colour, 0xCEFFFFFFu);
        EXPECT_EQ(line.alpha, 128) << "it fades with the scene";
        EXPECT_EQ(line.flags, kTextCentre);
    }
}

// Interface texts without a greeting for new players welcome every player with
// "welcome".
TEST_F(ProfileCheck, WithoutTheNewPlayersGreetingEveryoneIsWelcomedBack)
{
    SceneTree tree;
    WriteFile(tree.HostPath("text\\interface.txt"), "key\ttext\nwelcome\tHello again, %s!\n");
    tree.Open();
    auto ui = MakeInstalled<CInterface>();
    CScene scene;
    CMenuMain menu;
    menu.Open("menu_main", &scene);
    m_state->SetProfileName("Ada");
    menu.DrawOver();
    ASSERT_EQ(scene.texts.Items().size(), 1u);
    EXPECT_EQ(scene.texts.Items().front()->text, "Hello again, Ada!");
}

} // namespace
