// The main menu's profile check on real save files in the test's own save folder:
// the game state's scan tidies the slots, and the menu queues the messages its
// result and the sound call for, in their order, on the real event loop. And the
// welcome line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/filecache.h"
#include "backend/audio/output.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "screens/menus/menumain.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "state/profile_fixture.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;
using node_fixture::QueueOf;
using profile_fixture::CSaveFolder;

namespace {

class ProfileCheck : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_loop.ClearEvents();
        m_sound.reset();
        audio::SetOfflineMode(false);
    }

    void StartSound()
    {
        audio::SetOfflineMode(true, 48000);
        m_sound = MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
    }

    CSaveFolder m_folder;
    CGameState* m_state = &m_folder.State();
    Installed<CEventLoop> m_loop;
    std::unique_ptr<CSoundManager> m_sound;
};

TEST_F(ProfileCheck, TheMessagesFollowTheScanAndTheSoundInTheirOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> slots; // five kinds, see CSaveFolder::WriteSlot
        bool sound;
        std::vector<std::string> queued;
        const char* player; // the one the scan made current
    };
    const Case cases[] = {
        {"players in place with sound: nothing to tell", {"Ada", "Bob", "", "", ""}, true, {}, "Ada"},
        {"no sound", {"Ada", "", "", "", ""}, false, {"scene|open|ui_ok|nosound"}, "Ada"},
        {"a damaged profile: corrupt2 comes after nosound",
         {"Ada", "", "!node", "", "Cy"}, false, {"scene|open|ui_ok|nosound", "scene|open|ui_ok|corrupt2"}, "Ada"},
        {"no players at all: the first player's name", {"", "", "", "", ""}, true, {"scene|open|ui_name|first"}, ""},
        {"only a nameless profile: the first player's name",
         {"!nameless", "", "", "", ""}, true, {"scene|open|ui_name|first"}, ""},
        {"only damaged profiles and no sound: all three, in order",
         {"!short", "!node", "", "", ""}, false,
         {"scene|open|ui_ok|nosound", "scene|open|ui_name|first", "scene|open|ui_ok|corrupt2"}, ""},
        {"the remembered player moved down", {"", "Bob", "Ada", "", ""}, true, {}, "Ada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_folder.Fresh();
        m_state = &m_folder.State();
        m_folder.Clear();
        for (int slot = 0; slot < kProfileSlots; ++slot)
            m_folder.WriteSlot(slot, c.slots[slot]);
        if (c.sound)
            StartSound();
        m_state->options.currentProfile = 2;

        CMenuMain menu;
        menu.OnAction("profiles", "");

        EXPECT_EQ(QueueOf(m_loop), c.queued);
        EXPECT_EQ(m_state->GetProfileName(), c.player) << "the scan ran";
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            EXPECT_EQ(PathExists(m_folder.SlotFile(slot) + ".bad"), CSaveFolder::IsSetAside(c.slots[slot]))
                << "slot " << slot;
        }

        m_loop.ClearEvents();
        m_sound.reset();
        audio::SetOfflineMode(false);
    }
}

TEST_F(ProfileCheck, OtherWordsCheckNothing)
{
    StartSound();
    m_folder.WriteSlot(2, "Ada");
    m_state->options.currentProfile = 2;
    CMenuMain menu;
    menu.OnAction("win", "");
    menu.OnAction("profile", "");
    EXPECT_EQ(m_folder.NameOnDisk(2), "Ada");
    EXPECT_EQ(m_state->options.currentProfile, 2);
    EXPECT_TRUE(QueueOf(m_loop).empty());
    EXPECT_FALSE(menu.winHoldRunning);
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
        EXPECT_EQ(line.box, (Rect{0, 740, 1024, 768}));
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
