// The sample's "New game" through the real shell: a player who has not started a game
// goes straight into the village; over a player with progress the question
// "confirmreset" asks first, naming the player, and only "yes" starts again, while
// "no" (or Esc) leaves the saved game as it was.
#include <gtest/gtest.h>

#include <string>

#include "screens/dialogs/dialog_fixture.h"
#include "screens/dialogs/uiyesno.h"

namespace {

using namespace dialog_test;

constexpr size_t kTagsOffset = 32;
constexpr size_t kNodeOffset = 288;
constexpr const char* kSquareScene = "scenes\\town\\town_square.slm";
constexpr const char* kQuestionScene = "scenes\\ui\\ui_yesno.slm";

class NewGame : public DialogFixture {
protected:
    // Ada at the node, with a tag set when she has played.
    void StartWith(int node)
    {
        std::string bytes = PlayerFile("Ada", 0, 0, node ? "town_hall" : "");
        bytes[kNodeOffset] = static_cast<char>(node);
        if (node)
            bytes[kTagsOffset] = 1;
        testing_support::WriteFile(SlotPath(0), bytes);
        testing_support::WriteFile(OptionsPath(), OptionsFile(0));
        m_saved = bytes;
        StartAtMenu();
        ASSERT_EQ(Current(), kMenuScene);
    }
    // A click in the middle of the current scene's object, without waiting for what
    // it starts (a new game's introduction waits for the player).
    static void Choose(const char* name)
    {
        CGameObject* object = g_CurrentScene ? g_CurrentScene->FindObject(name, 0, 0) : nullptr;
        ASSERT_NE(object, nullptr) << name;
        const Rect& r = object->m_hitRect;
        Click(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    }
    // Frames until the scene is current (at most ten seconds).
    void RunUntilIn(const char* scene)
    {
        for (int i = 0; i < 625 && Current() != scene; ++i)
            Frame();
        ASSERT_EQ(Current(), scene);
    }
    // A new game has begun: the village, node 1, no progress kept.
    static void ExpectStartedAgain()
    {
        EXPECT_EQ(g_GameState->GetNode(), 1);
        EXPECT_EQ(g_GameState->GetLastLocation(), "town_square");
        EXPECT_EQ(g_GameState->GetTagValue(0), 0);
        EXPECT_EQ(g_GameState->GetProfileName(), "Ada");
    }

    std::string m_saved;
};

TEST_F(NewGame, APlayerWhoHasNotPlayedStartsAtOnce)
{
    StartWith(0);
    Choose("menu_new");
    RunUntilIn(kSquareScene);
    ExpectStartedAgain();
}

struct Answer {
    const char* name;
    const char* given; // a button, or "esc"
    const char* then;  // the scene the player is in afterwards
};

class NewGameAnswer : public NewGame, public ::testing::WithParamInterface<Answer> {};

TEST_P(NewGameAnswer, OverAPlayerWithProgressTheQuestionComesFirst)
{
    const Answer& answer = GetParam();
    StartWith(3);
    Choose("menu_new");
    Settle();
    ASSERT_EQ(Current(), kQuestionScene) << "nothing is replaced before the player answers";
    const CUiYesNo* question = ScreenOf<CUiYesNo>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(g_CurrentScene->openParam, "confirmreset");
    EXPECT_NE(question->message.find("Ada"), std::string::npos) << question->message;
    EXPECT_EQ(g_GameState->GetNode(), 3);
    EXPECT_EQ(SlotBytes(0), m_saved);

    if (std::string(answer.given) == "esc") {
        Type("\x1b");
        Settle();
    } else {
        Choose(answer.given);
    }
    RunUntilIn(answer.then);
    if (std::string(answer.then) == kSquareScene) {
        ExpectStartedAgain();
    } else {
        EXPECT_EQ(g_GameState->GetNode(), 3);
        EXPECT_EQ(g_GameState->GetTagValue(0), 1);
        EXPECT_EQ(SlotBytes(0), m_saved) << "the saved game is as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, NewGameAnswer,
                         ::testing::Values(Answer{"No", "button_no", kMenuScene}, Answer{"Esc", "esc", kMenuScene},
                                           Answer{"Yes", "button_yes", kSquareScene}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

} // namespace
