// The splash screen through the real event loop and screen fade: each logo (a loose
// JPEG made by the image generator) stands five seconds from the moment the previous
// script was queued, the next one is swapped in while the screen is black, and the
// missing next logo leads to the main menu; a click or key cuts a logo short only
// while no screen fade runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/objsprite.h"
#include "objects/sprite_fixture.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "screens/menus/menusplash.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;
using node_fixture::QueueOf;

namespace {

constexpr float kStep = 0.0625f; // exact in binary: 80 steps make a logo's five seconds
using Queue = std::vector<std::string>;
const Queue kNextLogo = {"fade|out", "action|splash", "fade|in"};
const Queue kMainMenu = {"fade|out", "scene|change|menu_main", "fade|in", "action|profiles"};

class Splash : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_interface = MakeInstalled<CInterface>();
    }
    void TearDown() override
    {
        m_loop.ClearEvents();
        m_current.reset();
        m_scene.reset();
        m_interface.reset();
    }

    // Loose logos 1 to count, each a different gradient, as the sample makes them.
    void Logos(int count)
    {
        std::string recipe;
        for (int i = 1; i <= count; ++i)
            recipe += "logo" + std::to_string(i) + ".jpg\t1024\t768\tgradient\t000000\t" + kBottoms[i - 1] + "\n";
        WriteFile(m_sprites.Folder() + "/logos.txt", recipe);
        ASSERT_EQ(RunCommand(BinPath("image-generator") + " '" + m_sprites.Folder() + "/logos.txt' '" +
                             m_sprites.Folder() + "'"),
                  0);
    }

    // The splash scene, current, with its first logo away from the corner.
    void OpenSplash()
    {
        m_scene = std::make_unique<CScene>();
        CObjSprite* logo = AddSprite(*m_scene, "logo1.jpg", 100, 60, 0);
        ASSERT_TRUE(logo->HasImage());
        m_current = std::make_unique<CurrentScene>(m_scene.get());
        m_scene->screenSpec = "menu_splash";
        m_scene->CreateScreen();
        ASSERT_NE(dynamic_cast<CMenuSplash*>(m_scene->screen.get()), nullptr);
    }
    CMenuSplash& Screen() { return static_cast<CMenuSplash&>(*m_scene->screen); }
    CGameObject& Logo() { return *m_scene->Objects().front(); }

    // One frame in the frame loop's order: the scene's screen, the event loop, the fade.
    void Frame(float dt = kStep)
    {
        Screen().Update(dt);
        m_loop.Update(dt);
        m_interface->Update(dt);
    }

    static constexpr const char* kBottoms[] = {"30406A", "6A4030", "406A30"};
    SpriteFixture m_sprites;
    Installed<CEventLoop> m_loop;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CScene> m_scene;
    std::unique_ptr<CurrentScene> m_current;
};

TEST_F(Splash, EachLogoStandsFiveSecondsAndIsSwappedWhileTheScreenIsBlack)
{
    Logos(2);
    OpenSplash();
    EXPECT_EQ(Logo().m_position.x, 0.0f);
    EXPECT_EQ(Logo().m_position.y, 0.0f);

    // The first logo: nothing for 79 steps, the next logo's script on the 80th.
    for (int i = 0; i < 79; ++i)
        Screen().Update(kStep);
    EXPECT_EQ(QueueOf(m_loop), Queue{});
    Screen().Update(kStep);
    EXPECT_EQ(QueueOf(m_loop), kNextLogo);
    EXPECT_EQ(Screen().logoNumber, 2);

    // The script runs: the screen goes black, the picture is swapped, the screen comes back.
    int frames = 0;
    while (m_loop.IsBusy() && frames < 200) {
        const bool black = m_interface->screenFadeMode == ScreenFade::ToBlack && m_interface->screenFadeAlpha == 255.0f;
        if (std::string(Logo().GetFileName()) == "logo2.jpg") {
            EXPECT_TRUE(black || m_interface->screenFadeMode == ScreenFade::FromBlack) << "swapped only behind the black screen";
        }
        Frame();
        ++frames;
    }
    ASSERT_FALSE(m_loop.IsBusy());
    EXPECT_TRUE(m_interface->IsScreenFadeIdle());
    EXPECT_EQ(std::string(Logo().GetFileName()), "logo2.jpg");
    const CObjSprite& picture = static_cast<const CObjSprite&>(Logo());
    EXPECT_TRUE(picture.HasImage());
    EXPECT_EQ(picture.m_width, 1024);
    EXPECT_EQ(picture.m_height, 768);

    // The second logo's five seconds count from the queueing, the fades included;
    // there is no third logo, so the main menu follows.
    for (int i = frames; i < 79; ++i)
        Frame();
    EXPECT_EQ(QueueOf(m_loop), Queue{});
    Screen().Update(kStep);
    EXPECT_EQ(QueueOf(m_loop), kMainMenu);
    EXPECT_EQ(Screen().logoNumber, 3);
}

TEST_F(Splash, WithoutASecondLogoTheMainMenuFollowsTheFirst)
{
    Logos(1);
    OpenSplash();
    for (int i = 0; i < 80; ++i)
        Screen().Update(kStep);
    EXPECT_EQ(QueueOf(m_loop), kMainMenu);
}

TEST_F(Splash, AClickOrAKeyCutsALogoShortUnlessTheScreenFades)
{
    Logos(2);
    struct Case {
        const char* what;
        bool key;
        ScreenFade fadeMode; // the screen fade running when the player acts
        bool skips;
    };
    const Case cases[] = {
        {"a click with the fade idle", false, ScreenFade::Idle, true},
        {"a key with the fade idle", true, ScreenFade::Idle, true},
        {"a click while the screen fades from black", false, ScreenFade::FromBlack, false},
        {"a key while the screen is held black", true, ScreenFade::ToBlack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSplash();
        Screen().Update(1.0f);
        m_interface->screenFadeMode = c.fadeMode;
        m_interface->screenFadeAlpha = c.fadeMode == ScreenFade::Idle ? 0.0f : 255.0f;
        if (c.key)
            Screen().OnChar('x');
        else
            Screen().OnMouseDown(10, 10);
        Screen().Update(kStep);
        EXPECT_EQ(QueueOf(m_loop), c.skips ? kNextLogo : Queue{});
        m_loop.ClearEvents();
        m_interface->screenFadeMode = ScreenFade::Idle;
        m_current.reset();
        m_scene.reset();
    }
}

TEST_F(Splash, OtherActionsLeaveTheLogo)
{
    Logos(2);
    OpenSplash();
    Screen().OnAction("win", "");
    Screen().OnAction("splashes", "");
    EXPECT_EQ(std::string(Logo().GetFileName()), "logo1.jpg");
    EXPECT_FALSE(Screen().winHoldRunning) << "the splash has no \"win\" hold";
    EXPECT_EQ(Screen().ReturnMinusOne(), -1);
}

} // namespace
