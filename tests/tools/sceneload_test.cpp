// scene-load on names the archives hold and on names they lack: a figure comes only
// from the scene asked for, never from the one the game shows instead.
#include <gtest/gtest.h>

#include <string>

#include "app/private_game.h"
#include "support/support.h"

namespace {

struct SceneLoadCase {
    const char* scene;
    bool measured;
};

// Names the archives lack leave the game where it is (the splash, then the main
// menu), whose file names hold some of them; a name they hold is measured.
TEST(SceneLoad, MeasuresOnlyTheSceneAskedFor)
{
    private_game::CPrivateGame game; // a title of its own: no other copy holds its guard
    ASSERT_TRUE(game.IsReady());
    for (const SceneLoadCase& c : {SceneLoadCase{"menu", false}, SceneLoadCase{"splash", false},
                                   SceneLoadCase{"", false}, SceneLoadCase{"nosuch", false},
                                   SceneLoadCase{"NAV_EROAD", true}}) {
        std::string output;
        const int status = testing_support::RunCommand(
            "cd '" + game.Path() + "' && '" + testing_support::BinPath("scene-load") + "' '" + c.scene + "' 1 2>&1",
            &output);
        if (c.measured) {
            EXPECT_EQ(status, 0) << c.scene << ": " << output;
            EXPECT_NE(output.find(std::string(c.scene) + ": "), std::string::npos) << output;
        } else {
            EXPECT_NE(status, 0) << c.scene << ": " << output;
            EXPECT_NE(output.find("did not run"), std::string::npos) << c.scene << ": " << output;
        }
    }
}

} // namespace
