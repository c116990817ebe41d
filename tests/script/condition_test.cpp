// The condition language: one table of expressions over a fixed game state (items,
// tags, events, scene, screen, profile), then the parts that depend on what exists and
// on the random generator.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/warning.h"

#include "files/random.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/node_fixture.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "ui/inventorybar.h"

using namespace node_fixture;

namespace {

class LeftScreen : public CPuzzle {
public:
    bool TestAction(const char* word, const char* argument) override
    {
        return std::strcmp(word, "left") == 0 && std::strcmp(argument, "x") == 0;
    }
};

InventoryItem* MakeItem(const char* name, int16_t state, int16_t pieces = 1)
{
    auto* item = new InventoryItem;
    item->name = name;
    item->state = state;
    item->pieceCount = pieces;
    return item;
}

class ConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_state.SetNode(2);
        m_bar.Model().AddItem(MakeItem("key", 1));
        m_bar.Model().AddItem(MakeItem("plank", 99));
        m_bar.Model().AddItem(MakeItem("screwdriver", 0));
        m_bar.Model().AddItem(MakeItem("matches", 0));
        m_bar.Model().AddItem(MakeItem("amulet", 1, 3)); // a whole with pieces missing
        m_bar.Model().Hold(m_bar.Model().FindItem("key"), nullptr);
        AddTag("a", 3);
        AddTag("zero", 0);
        AddTag("two", 2);
        AddTag("map_3", 1);
        AddEvent("cond_true", "has key, !has matches");
        AddEvent("cond_false", "has matches");
        AddEvent("self", "event self");
        m_scene.identifier = "scenes\\town\\town_square.slm";
        m_scene.screen.reset(&m_screen);  // the test owns it
        g_CurrentScene = &m_scene;
    }
    void TearDown() override
    {
        g_CurrentScene = nullptr;
        (void)m_scene.screen.release();
        FreeNodeData();
    }

    testing_support::Installed<CGameState> m_state;
    testing_support::Installed<CInventoryBar> m_bar;
    CScene m_scene;
    LeftScreen m_screen;
};

std::string Numbered(const char* prefix, int number)
{
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

} // namespace

TEST_F(ConditionTest, Table)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        // Constants and negation.
        {"", true}, {"1", true}, {"0", false}, {"!1", false}, {"!0", true}, {"pcver", true},
        // Items: a used item still counts as had; a whole with pieces missing does not.
        {"has key", true}, {"has KEY", true}, {"HAS key", true}, {"has matches", false},
        {"!has matches", true}, {"has plank", true}, {"has amulet", false}, {"has nothing", false},
        {"used plank", true}, {"used key", false}, {"using key", true}, {"using plank", false},
        // AND, OR, and a single "|" making every separator an OR.
        {"has key, has plank", true}, {"has key, has matches", false}, {"has key,,,has plank", true},
        {"has matches, has key | has plank", true}, {"has matches | has screwdriver", false},
        // Groups, one level.
        {"!has matches | (used plank, !has screwdriver)", true},
        {"!has key | (used plank, !has screwdriver)", true},
        {"!has key | (used key, !has screwdriver)", false},
        {"(has matches, !survey)", false}, {"(has key, !survey)", true},
        {"!(has matches)", true}, {"!(has key)", false},
        {"has key,(has matches", true}, // an unclosed group's text is lost
        {"has key, (has matches", false}, // ... leaving a term of one blank, which is false
        // Separators only.
        {",,,", true}, {",|,", false}, {"|", false},
        // The words of other versions and unknown words never hold.
        {"survey", false}, {"cheat", false}, {"debug", false}, {"dsver", false}, {"macver", false},
        {"wiiver", false}, {"bogus", false}, {"!survey, tag map_3", true},
        // Negation forms: "!" first, or one blank then "!"; two blanks make "!has" a keyword.
        {" !has matches", true}, {"  !has matches", false}, {"!!has key", true},
        // Tags: no value means at least 1; unknown tags read -1.
        {"tag a", true}, {"tag zero", false}, {"tag unknown", false}, {"tag two <3", true},
        {"tag a <3", false}, {"tag a >2", true}, {"tag a >3", false}, {"tag a 3", true},
        {"tag a 4", false}, {"tag unknown -1", true}, {"TAG A 3", true},
        {"tag zero <=3", false},   // reads as v < atoi("=3") = v < 0
        {"tag unknown <=3", true}, // -1 < 0
        // Profile, scene and screen.
        {"node 2", true}, {"node 3", false}, {"tutorial", true},
        {"scene town_square", true}, {"scene TOWN", true}, {"scene hall", false}, {"scene", true},
        {"action left x", true}, {"action left y", false},
        // Named events evaluated as conditions; unknown names hold; cycles end false.
        {"event cond_true", true}, {"event cond_false", false}, {"!event cond_true", false},
        {"event unknown", true}, {"event self", false},
        // rand with no chance to hold, and with a certain one.
        {"rand 0", false}, {"rand -2", false}, {"rand abc", false}, {"rand 1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateCondition(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(EvaluateCondition(nullptr));
}

TEST_F(ConditionTest, AnswersNeedTheirParts)
{
    g_CurrentScene = nullptr;
    EXPECT_FALSE(EvaluateCondition("scene"));
    EXPECT_FALSE(EvaluateCondition("action left x"));
    g_CurrentScene = &m_scene;
    (void)m_scene.screen.release();
    EXPECT_FALSE(EvaluateCondition("action left x"));
    m_bar.Model().DropHeldItem();
    EXPECT_FALSE(EvaluateCondition("using key"));
    m_state.SetTutorialsOff(1);
    EXPECT_FALSE(EvaluateCondition("tutorial"));
    EXPECT_TRUE(EvaluateCondition("!tutorial"));
}

TEST(Condition, WithoutBarOrGameState)
{
    EXPECT_FALSE(EvaluateCondition("has key"));
    EXPECT_FALSE(EvaluateCondition("used key"));
    EXPECT_FALSE(EvaluateCondition("node 0"));
    EXPECT_FALSE(EvaluateCondition("tutorial"));
    EXPECT_FALSE(EvaluateCondition("tag anything"));
}

TEST(Condition, EventTermsThatBranchAreCutOff)
{
    // Three uses of the next event at each of 16 levels: 3^16 evaluations without a limit.
    for (int i = 0; i < 16; ++i) {
        auto event = std::make_unique<NodeEvent>();
        event->name = Numbered("w", i);
        const std::string next = Numbered("event w", i + 1);
        event->command = next;
        event->command += " | ";
        event->command += next;
        event->command += " | ";
        event->command += next;
        g_NodeData.events.push_back(std::move(event));
    }
    auto bottom = std::make_unique<NodeEvent>();
    bottom->name = "w16";
    bottom->command.assign(1, '0');
    g_NodeData.events.push_back(std::move(bottom));
    EXPECT_FALSE(EvaluateCondition("event w0"));
    EXPECT_FALSE(EvaluateCondition("event w15"));
    EXPECT_TRUE(EvaluateCondition("!event w15")) << "a fresh evaluation has its own budget";

    // The budget spans the whole outermost evaluation, not each of its terms, and
    // the refusal is told once.
    std::string many = "event w0";
    for (int i = 0; i < 27; ++i)
        many += " | event w0";
    {
        CWarningCapture capture;
        EXPECT_FALSE(EvaluateCondition(many.c_str()));
        EXPECT_EQ(capture.Warnings(WarnArea::kScript).size(), 1u) << capture.Lines().substr(0, 300);
        EXPECT_EQ(capture.Records().size(), 1u);
    }
    FreeNodeData();
}

TEST(Condition, RandDrawsFromTheGameGenerator)
{
    SeedGameRandom(99);
    int holds = 0;
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i)
        holds += EvaluateCondition("rand 4") ? 1 : 0;
    SeedGameRandom(99);
    int again = 0;
    for (int i = 0; i < 200; ++i)
        again += GameRandom() % 4 == 0 ? 1 : 0;
    EXPECT_EQ(holds, again);
    EXPECT_GT(holds, 20);
    EXPECT_LT(holds, 100);
}

TEST(Condition, EvaluationStopsAtTheDecidingTerm)
{
    // A decided AND or OR draws no further random numbers.
    SeedGameRandom(7);
    const int first = GameRandom();
    for (const char* text : {"0, rand 5", "1 | rand 5", "(0, rand 3), 0"}) {
        SeedGameRandom(7);
        EvaluateCondition(text);
        EXPECT_EQ(GameRandom(), first) << text;
    }
}
