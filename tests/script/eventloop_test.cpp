// The event loop: how scripts are cut and gated when added, the completion protocol
// (one start per frame, matching reports, fade/waitfor chaining, the save of an
// emptied queue), "this", the hooks, and the commands whose parts start nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "objects/objbink.h"
#include "objects/objectfactory.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "app/shell.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"


using namespace node_fixture;
using namespace testing_support;

namespace {

// Each override appends its own name to one string, so a test can check both which calls came and
// their order. A "+" marks a fade that was handed a listener, meaning someone waits for its end.
// The object never reports that end itself; the test has to do it.
class RecordingObject : public CGameObject {
public:
    void Hide() override { calls += "hide;"; }
    void Show() override { calls += "show;"; }
    void FadeIn(CEventListener* waiter) override { calls += waiter ? "fadein+;" : "fadein;"; }
    void FadeOut(CEventListener* waiter) override { calls += waiter ? "fadeout+;" : "fadeout;"; }
    std::string calls;
};

// A screen whose "action" reports its own completion from inside the command.
class EagerScreen : public CPuzzle {
public:
    // The word is recorded before the report goes out, and the report arrives while the loop is
    // still inside its own call that started the command. Other words are recorded and report
    // nothing.
    void OnAction(const char* word, const char* argument) override
    {
        actions += std::string(word) + ";";
        if (std::strcmp(word, "eager") == 0)
            g_EventLoop->CompleteEvent("action");
    }
    std::string actions;
};

// A null condition and a condition such as "1" are different cases: null leaves hasCondition
// false, and such an entry is never unlocked, while "1" holds at once.
void AddJournal(const char* name, const char* condition)
{
    auto entry = std::make_unique<JournalEntry>();
    entry->name = name;
    entry->hasCondition = condition != nullptr;
    entry->condition = condition ? condition : "";
    // The slot is the entry's position in the table, taken before the push. Tests rely on this
    // when they look up an entry's order in the profile by its index.
    entry->slot = static_cast<int16_t>(g_NodeData.journal.size());
    g_NodeData.journal.push_back(std::move(entry));
}

// The current scene, running a movie; both belong to the test.
struct MovieScene {
    MovieScene()
    {
        // The scene's owning pointer is given the address of a member here, not of a heap object.
        // The destructor must therefore release it before the scene goes, or the scene would
        // delete memory that was never allocated by new.
        scene.movie.reset(&movie);
        g_CurrentScene = &scene;
    }
    // The scene would delete what it points to.
    ~MovieScene()
    {
        (void)scene.movie.release();
        // Unlike the movie, a screen set by a test is owned by the scene, so it is destroyed here,
        // while g_CurrentScene still points at this scene.
        scene.screen = nullptr;
        g_CurrentScene = nullptr;
    }
    CMovie movie;
    CScene scene;
};

// Gives each test a game state, a loop and four tags. The tags take slots 0 to 3 in the order they
// are added, so x is slot 3, the number used when its profile byte is read.
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(WindowTitle, "Marrowick");
        // The state comes before the tags because AddTag writes the profile byte only when a game
        // state exists.
        m_state = MakeInstalled<CGameState>();
        m_state->LoadOptions();
        AddTag("a", 0);
        AddTag("b", 0);
        AddTag("c", 0);
        AddTag("x", 3);
    }
    void TearDown() override
    {
        // The test body has ended by now, so a scene that was local to it is already gone. The
        // pointer is dropped before the loop and the node data are cleared.
        g_CurrentScene = nullptr;
        m_loop.ClearEvents();
        FreeNodeData();
        WindowTitle[0] = '\0';
    }

    std::vector<std::string> Queue() const { return QueueOf(m_loop); }
    // Runs exactly this many steps, even when the queue goes idle earlier, for checks that nothing
    // happens over several frames.
    void Frames(int count, float dt = 0.016f)
    {
        for (int i = 0; i < count; ++i)
            m_loop.Update(dt);
    }
    // Steps until the queue is idle; false when it is still busy after the limit.
    bool RunToIdle(int limit = 50)
    {
        // The default limit of 50 steps of 16 ms covers 0.8 s of game time. A script with a longer
        // wait needs a higher limit.
        for (int i = 0; i < limit && m_loop.IsBusy(); ++i)
            m_loop.Update(0.016f);
        return !m_loop.IsBusy();
    }
    std::string SlotFile() const
    {
        // The window title set in SetUp is one folder of this path, so the two must change
        // together. XDG_DATA_HOME has to be set, because a std::string cannot be built from a null
        // pointer.
        return std::string(std::getenv("XDG_DATA_HOME")) + "/Quenbury/Marrowick/slot0.slm";
    }

    // Declared before the loop, so it is destroyed after it.
    std::unique_ptr<CGameState> m_state;
    Installed<CEventLoop> m_loop;
};

} // namespace

TEST_F(EventLoopTest, ScriptsAreCutAndGatedWhenAdded)
{
    AddEvent("inner", "tag b, sounda inner");
    // Names inner between two tags, so the expected queue shows that a nested expansion lands in
    // place and not at the end.
    AddEvent("outer", "tag a, event inner, tag c");
    struct Case {
        const char* script;
        std::vector<std::string> queued;
    };
    // Tag x is 3 and a is 0, so "(tag x)" opens and "(tag x, tag a)" closes, the comma meaning
    // "and". A gate rules until the next one, and text beside it in the same piece is dropped. A
    // fourth argument takes the rest of the words joined without spaces: "four five six" becomes
    // "fourfivesix". A closed gate also stops an event from expanding. An unknown event vanishes,
    // yet "event scene" is queued as a command.
    const std::vector<Case> cases = {
        {"fade out, scene change town_hall, fade in", {"fade|out", "scene|change|town_hall", "fade|in"}},
        {",,tag a,,,  ,tag b,", {"tag|a", "tag|b"}},
        {"wait 2 click", {"wait|2|click"}},
        {"sounda  one   two three four five six", {"sounda|one|two|three|fourfivesix"}},
        {"(tag x), tag a, (tag zero), tag b, (1), tag c", {"tag|a", "tag|c"}},
        {"(tag x, tag a), tag a, (tag x | tag a), tag b", {"tag|b"}},
        {"dropped (1) dropped too, tag a", {"tag|a"}},
        {"(0)tag a, tag b, (1, tag c", {}},
        {"tag a, event outer, tag b", {"tag|a", "tag|a", "tag|b", "sounda|inner", "tag|c", "tag|b"}},
        {"event scene, event unknown, tag a", {"event|scene", "tag|a"}},
        {"(0), event outer, (1), tag a", {"tag|a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        m_loop.ClearEvents();
        m_loop.AddEvents(c.script, nullptr);
        EXPECT_EQ(Queue(), c.queued);
    }
}

TEST_F(EventLoopTest, GatesAreDecidedBeforeTheCommandsRun)
{
    // "tag a" sets a to 1 when it runs, but the gate after it was closed when added.
    m_loop.AddEvents("tag a, (tag a), tag b, (!tag a), tag c", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("a"), 1);
    EXPECT_EQ(GetNodeTag("b"), 0);
    // When the script was added a was still 0, so "(!tag a)" held and c was let through, although
    // a is 1 by the time c runs.
    EXPECT_EQ(GetNodeTag("c"), 1);
}

TEST_F(EventLoopTest, OneCommandStartsPerFrame)
{
    m_loop.AddEvents("tag a, tag b, tag c", nullptr);
    const char* names[] = {"a", "b", "c"};
    // After frame 0 only a is set, after frame 1 a and b, after frame 2 all three.
    for (int frame = 0; frame < 3; ++frame) {
        m_loop.Update(0.016f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(GetNodeTag(names[k]), k <= frame ? 1 : 0) << "frame " << frame << " tag " << names[k];
    }
    // A tag command completes in the frame that starts it, so three commands need three updates
    // and no fourth one to finish.
    EXPECT_FALSE(m_loop.IsBusy());
}

TEST_F(EventLoopTest, TagArithmetic)
{
    struct Case {
        const char* command;
        int16_t start;
        int16_t expected;
        uint8_t profileByte;
    };
    // A signed number is added, an unsigned one replaces the value, and no number means 1. The
    // profile keeps the low 8 bits: 303 is 256 + 47, so 47, and -2 becomes 254. In the clamped row
    // a limit of 2147483647 has its low 16 bits all set, which counts as -1, so 3 - 1 gives 2.
    const Case cases[] = {
        {"tag x +2", 3, 5, 5}, {"tag x -1", 3, 2, 2}, {"tag x", 3, 1, 1},
        {"tag x 7", 3, 7, 7},  {"tag x -5", 3, -2, 254}, {"tag x +300", 3, 303, 47},
        {"tag x +99999999999", 3, 2, 2}, // the number is clamped, the sum keeps 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetNodeTag("x", c.start);
        m_loop.AddEvents(c.command, nullptr);
        ASSERT_TRUE(RunToIdle());
        EXPECT_EQ(GetNodeTag("x"), c.expected);
        EXPECT_EQ(m_state->GetTagValue(3), c.profileByte);
    }
    m_loop.AddEvents("tag unknown +1", nullptr);
    ASSERT_TRUE(RunToIdle());
    // A lookup answers -1 for a tag that is not in the table, so adding to an unknown tag did not
    // create it.
    EXPECT_EQ(GetNodeTag("unknown"), -1);
}

TEST_F(EventLoopTest, ThisIsSetByEachAdditionAndReadWhenTheCommandRuns)
{
    RecordingObject door, lamp;
    m_loop.AddEvents("hide this", &door);
    EXPECT_EQ(m_loop.GetThisObject(), &door);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(door.calls, "hide;");

    // A later addition replaces "this" for the commands still queued.
    door.calls.clear();
    m_loop.AddEvents("hide this", &door);
    // Both queued commands now act on the lamp, and the door gets no call. The "fadea" form hands
    // over no listener, hence "fadeout;" without the "+".
    m_loop.AddEvents("fadea out this", &lamp);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(door.calls, "");
    EXPECT_EQ(lamp.calls, "hide;fadeout;");

    // Expanding a named event sets "this" to none.
    AddEvent("other", "tag a");
    lamp.calls.clear();
    m_loop.AddEvents("event other, hide this", &lamp);
    // Already none before a command has run, because the expansion happens while the script is
    // being added. The later "hide this" then finds no object.
    EXPECT_EQ(m_loop.GetThisObject(), nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(lamp.calls, "");

    // A completed "scene" clears it, even one that opened nothing.
    m_loop.AddEvents("scene open nowhere, hide this", &lamp);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(lamp.calls, "");

    // The object factory forgets a deleted object.
    m_loop.AddEvents("wait 1, hide this", &lamp);
    // Does by hand what the factory does on deletion, while "hide this" is still queued behind the
    // wait.
    m_loop.SetThisObject(nullptr);
    // One second takes 63 steps of 16 ms, more than the default limit of 50.
    ASSERT_TRUE(RunToIdle(200));
    EXPECT_EQ(lamp.calls, "");
}

TEST_F(EventLoopTest, ReportsCompleteOnlyTheMatchingCommand)
{
    // Without a running movie "waitfor movie" would end at once and there would be nothing to
    // report on.
    MovieScene current;
    m_loop.AddEvents("waitfor movie, tag a", nullptr);
    m_loop.Update(0.016f);
    ASSERT_TRUE(m_loop.IsCurrentEvent("waitfor", "movie"));
    // The word is right but the argument differs, which must not count as a match. The two reports
    // after it carry other words.
    m_loop.CompleteEvent("waitfor", "bink");
    m_loop.CompleteEvent("fade");
    m_loop.CompleteEvent("wait");
    Frames(3);
    EXPECT_TRUE(m_loop.IsCurrentEvent("waitfor"));
    // Words and arguments are matched without regard to case.
    m_loop.CompleteEvent("WAITFOR", "Movie");
    EXPECT_FALSE(m_loop.IsCurrentEvent("waitfor"));
    EXPECT_EQ(Queue(), std::vector<std::string>{"tag|a"});
    EXPECT_EQ(GetNodeTag("a"), 0) << "the next command waits for the next frame";
    m_loop.Update(0.016f);
    EXPECT_EQ(GetNodeTag("a"), 1);
}

TEST_F(EventLoopTest, FadeAndWaitforStartInTheFrameOfTheCompletion)
{
    Installed<CInterface> interface;
    MovieScene current;
    m_loop.AddEvents("wait 0.5, fade out, waitfor movie, tag a", nullptr);
    // This step only starts the wait; its 16 ms are not taken off the timer. The 0.5 s of the next
    // step therefore bring it to exactly zero.
    m_loop.Update(0.016f);
    ASSERT_TRUE(m_loop.IsCurrentEvent("wait"));
    m_loop.Update(0.5f);
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade", "out")) << "chained in the same call";
    EXPECT_EQ(interface.screenFadeMode, ScreenFade::ToBlack);
    // The loop registers itself as the listener, which is how the interface can report the end of
    // the fade back to it.
    EXPECT_EQ(interface.fadeListener, &m_loop);
    // A report without a sender does not end a screen fade. It takes the one below, which names
    // the interface as its source.
    m_loop.CompleteEvent("fade");
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade")) << "only the screen fade's own report ends it";
    m_loop.CompleteEventFrom(&interface, "fade");
    EXPECT_TRUE(m_loop.IsCurrentEvent("waitfor", "movie"));
    m_loop.CompleteEvent("waitfor", "movie");
    EXPECT_FALSE(m_loop.IsCurrentEvent("tag")) << "other words wait for the next frame";
    m_loop.Update(0.016f);
    EXPECT_EQ(GetNodeTag("a"), 1);
}

TEST_F(EventLoopTest, ChainedCommandsThatEndAtOnceChainFurther)
{
    Installed<CInterface> interface; // screen clear: "fade in" has nothing to do
    // The end of the wait starts a run within one call: both fades and the waitfor end as soon as
    // they start, and each end starts the next command. The run stops at "tag a", which is neither
    // a fade nor a waitfor and so stays queued for the next frame.
    m_loop.AddEvents("wait 0.1, fade in, waitfor take, fade in, tag a", nullptr);
    m_loop.Update(0.016f);
    m_loop.Update(0.2f);
    EXPECT_EQ(Queue(), std::vector<std::string>{"tag|a"});
    EXPECT_FALSE(m_loop.IsCurrentEvent("tag"));
    EXPECT_EQ(interface.screenFadeMode, ScreenFade::Idle);
}

TEST_F(EventLoopTest, ScreenFadeDecisionTable)
{
    using enum ScreenFade;
    struct Case {
        const char* command;
        ScreenFade mode;
        float alpha;
        bool waits;         // the command still runs after its start
        ScreenFade newMode; // the fade mode afterwards
        float newAlpha;
    };
    // Alpha 0 is a clear screen and 255 a black one. A plain fade completes at once when the
    // screen is already where it would end. The word "null" skips that check, so "fade out null"
    // on a black screen starts again from 0. A number after it sets the starting alpha, as 128
    // does. "fadea" starts the same fade but does not hold the queue.
    const Case cases[] = {
        {"fade out", Idle, 0.0f, true, ToBlack, 0.0f},
        {"fade out", ToBlack, 255.0f, false, ToBlack, 255.0f},     // already black
        {"fade out", ToBlack, 100.0f, true, ToBlack, 0.0f},        // restarts from the far end
        {"fade out", FromBlack, 255.0f, false, FromBlack, 255.0f}, // a fade from black just begun counts as black
        {"fade out null", ToBlack, 255.0f, true, ToBlack, 0.0f},
        {"fade in", Idle, 0.0f, false, Idle, 0.0f},                // already clear
        {"fade in", ToBlack, 255.0f, true, FromBlack, 255.0f},
        {"fade in null", Idle, 0.0f, true, FromBlack, 255.0f},
        {"fade in null 128", ToBlack, 255.0f, true, FromBlack, 128.0f},
        {"fadea out", Idle, 0.0f, false, ToBlack, 0.0f},           // starts, completes at once
        {"FADE IN", ToBlack, 255.0f, true, FromBlack, 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new interface for each row, so no fade mode or alpha carries over from the row before.
        Installed<CInterface> interface;
        interface.screenFadeMode = c.mode;
        interface.screenFadeAlpha = c.alpha;
        m_loop.ClearEvents();
        m_loop.AddEvents(c.command, nullptr);
        m_loop.Update(0.016f);
        EXPECT_EQ(m_loop.IsBusy(), c.waits);
        EXPECT_EQ(interface.screenFadeMode, c.newMode);
        // Can be compared exactly: only the loop is stepped, so the alpha is still the value the
        // command set or left.
        EXPECT_EQ(interface.screenFadeAlpha, c.newAlpha);
        if (c.waits) {
            EXPECT_EQ(interface.screenFadeSpeed, 1000.0f);
            m_loop.CompleteEventFrom(&interface, "fade");
            EXPECT_FALSE(m_loop.IsBusy());
        }
    }
}

TEST_F(EventLoopTest, ObjectFades)
{
    Installed<CInterface> interface;
    RecordingObject object;
    m_loop.AddEvents("fade out this", &object);
    m_loop.Update(0.016f);
    EXPECT_EQ(object.calls, "fadeout+;");
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade")) << "waits for the object's report";
    m_loop.CompleteEvent("fade");
    RecordingObject other;
    // The sender is given as a CGameObject pointer, the form in which the loop got it as "this".
    // The word matches here, and the report is still refused because it comes from a different
    // object.
    m_loop.CompleteEventFrom(static_cast<CGameObject*>(&other), "fade");
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade")) << "neither the screen fade's end nor another object's ends it";
    m_loop.CompleteEventFrom(static_cast<CGameObject*>(&object), "fade");
    EXPECT_FALSE(m_loop.IsBusy());

    object.calls.clear();
    m_loop.AddEvents("fadea in this", &object);
    m_loop.Update(0.016f);
    EXPECT_EQ(object.calls, "fadein;");
    EXPECT_FALSE(m_loop.IsBusy());

    // A named object that is not there: at once, and the screen fade does not run.
    m_loop.AddEvents("fade out nosuch", nullptr);
    m_loop.Update(0.016f);
    EXPECT_FALSE(m_loop.IsBusy());
    EXPECT_EQ(interface.screenFadeMode, ScreenFade::Idle);
}

TEST_F(EventLoopTest, TheEmptiedQueueUnlocksTheJournalAndSavesOnce)
{
    Installed<CInventoryBar> bar;
    m_state->SetProfileName("Ada");
    AddJournal("j_never", nullptr);
    AddJournal("j_tag", "tag a");
    AddJournal("j_both", "tag a, tag b");
    // The wait keeps the queue from emptying when "tag a" completes, which separates a mere
    // completion from the end of the queue.
    m_loop.AddEvents("tag a, wait 1", nullptr);
    m_loop.Update(0.016f);
    EXPECT_EQ(GetNodeTag("a"), 1);
    EXPECT_FALSE(PathExists(SlotFile())) << "a completion with commands waiting saves nothing";
    EXPECT_EQ(g_NodeData.journal[1]->order, 0);
    // Starts the wait without counting; the full second in the next step ends it and empties the
    // queue.
    m_loop.Update(0.016f);
    m_loop.Update(1.0f);
    EXPECT_FALSE(m_loop.IsBusy());
    ASSERT_TRUE(PathExists(SlotFile()));
    EXPECT_EQ(g_NodeData.journal[0]->order, 0) << "no condition: locked for ever";
    EXPECT_EQ(g_NodeData.journal[1]->order, 1);
    EXPECT_EQ(g_NodeData.journal[2]->order, 0);
    EXPECT_EQ(bar.journalNotice, 5.0f);
    const std::string saved = ReadFile(SlotFile());
    // The unlock order of journal slot n is read at byte 256 + n of the file, so slot 1 is at 257
    // and slot 2, checked below, at 258.
    EXPECT_EQ(static_cast<uint8_t>(saved.at(256 + 1)), 1) << "the saved profile holds the order";

    // Zeroed so that the 5.0 seen afterwards can only come from the second unlock.
    bar.journalNotice = 0.0f;
    m_loop.AddEvents("tag b", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(g_NodeData.journal[2]->order, 2);
    EXPECT_EQ(bar.journalNotice, 5.0f);
    EXPECT_EQ(static_cast<uint8_t>(ReadFile(SlotFile()).at(256 + 2)), 2);
}

TEST_F(EventLoopTest, JournalUnlockNumbersFollowTheEarlierOnes)
{
    AddJournal("first", "1");
    AddJournal("second", nullptr);
    AddJournal("third", "1");
    AddJournal("fourth", "1");
    // Two entries are already unlocked, in an order unlike their table order. The next unlock must
    // get 3 and leave these two numbers alone.
    g_NodeData.journal[0]->order = 2;
    g_NodeData.journal[2]->order = 1;
    EXPECT_TRUE(UnlockJournalEntries());
    std::vector<int> orders;
    for (const auto& entry : g_NodeData.journal)
        orders.push_back(entry->order);
    EXPECT_EQ(orders, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(m_state->GetJournalOrder(3), 3);
    // No further entry can be unlocked: three have their numbers, and the second has no condition.
    // The result says whether something new was unlocked.
    EXPECT_FALSE(UnlockJournalEntries());
}

TEST_F(EventLoopTest, WaitEndsByTimeOrByClick)
{
    m_loop.AddEvents("wait 2 click, tag a", nullptr);
    m_loop.Update(0.016f);
    m_loop.Update(1.0f);
    EXPECT_TRUE(m_loop.IsCurrentEvent("wait"));
    m_loop.Update(1.0f);
    EXPECT_FALSE(m_loop.IsCurrentEvent("wait"));

    // The tag behind the finished wait is still queued and would otherwise run before the next
    // script.
    m_loop.ClearEvents();
    m_loop.AddEvents("wait 2 click", nullptr);
    m_loop.Update(0.016f);
    m_loop.OnMouseDown(100, 100);
    EXPECT_TRUE(m_loop.IsCurrentEvent("wait"));
    // The click itself does not complete the command; the next update does.
    m_loop.Update(0.016f);
    EXPECT_FALSE(m_loop.IsBusy());

    // Without "click" a click changes nothing.
    m_loop.AddEvents("wait 2", nullptr);
    m_loop.Update(0.016f);
    m_loop.OnMouseDown(100, 100);
    m_loop.Update(0.016f);
    EXPECT_TRUE(m_loop.IsCurrentEvent("wait"));
    // 2 less one step of 0.016. The update that started the wait took nothing off.
    EXPECT_NEAR(m_loop.GetWaitTimer(), 1.984f, 1e-4);
}

TEST_F(EventLoopTest, MovieSkipByClickOrKey)
{
    Installed<CSceneManager> manager;
    MovieScene current;
    CMovie& movie = current.movie;
    // Left, top, right and bottom. The left and top edges belong to the button, the right edge
    // does not: x = 900 hits, x = 1014 misses.
    movie.skipRect = {900, 10, 1014, 54};

    struct Case {
        const char* what;
        bool subtitles;
        float x, y;
        int key; // 0: a click
        bool skips;
    };
    const Case cases[] = {
        {"click on the button", true, 950, 30, 0, true},
        {"click on its top-left corner", true, 900, 10, 0, true},
        {"click on its right edge", true, 1014, 30, 0, false},
        {"click beside it", true, 500, 300, 0, false},
        {"click without subtitles", false, 950, 30, 0, false},
        {"Esc", false, 0, 0, 27, true},
        {"Space", false, 0, 0, 32, true},
        {"Enter", false, 0, 0, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.restartMusic = 0;
        // The button takes clicks only while the movie has subtitles, so the same spot is tried
        // with and without them. The keys skip without subtitles.
        movie.subtitles = c.subtitles ? std::make_unique<CDialogue>(true) : nullptr;
        MouseX = c.x;
        MouseY = c.y;
        m_loop.ClearEvents();
        m_loop.AddEvents("waitfor movie", nullptr);
        m_loop.Update(0.016f);
        if (c.key)
            m_loop.OnChar(c.key);
        else
            m_loop.OnMouseDown(static_cast<int>(c.x), static_cast<int>(c.y));
        // A skip does not end the command at once but arms a timer of 0.25 s. A waitfor that is
        // not skipped has none, hence 0.
        EXPECT_EQ(m_loop.GetWaitTimer(), c.skips ? 0.25f : 0.0f);
        EXPECT_EQ(manager.restartMusic, c.skips ? 1 : 0);
        if (!c.skips)
            continue;
        m_loop.Update(0.1f);
        m_loop.OnChar(27); // a second skip inside the quarter second changes nothing
        EXPECT_NEAR(m_loop.GetWaitTimer(), 0.15f, 1e-5);
        // 0.25 - 0.1 - 0.15 uses up the timer, and the command ends without a report from the
        // movie.
        m_loop.Update(0.15f);
        EXPECT_FALSE(m_loop.IsBusy());
    }
    // These globals outlive the test, so the last row's position is not left in them.
    MouseX = 512.0f;
    MouseY = 384.0f;
}

TEST_F(EventLoopTest, LeftoverWaitTimerDoesNotEndTheNextCommand)
{
    // The movie is skipped (0.25 s) and then ends by itself: the chained fade must
    // wait for its own report, not for the rest of the skip's timer.
    Installed<CInterface> interface;
    MovieScene current;
    m_loop.AddEvents("waitfor movie, fade out", nullptr);
    m_loop.Update(0.016f);
    m_loop.OnChar(27);
    m_loop.CompleteEvent("waitfor", "movie");
    ASSERT_TRUE(m_loop.IsCurrentEvent("fade"));
    EXPECT_EQ(m_loop.GetWaitTimer(), 0.0f);
    // Longer than the 0.25 s of the skip, so a timer that had been carried over would have ended
    // the fade here.
    m_loop.Update(0.3f);
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade"));
}

TEST_F(EventLoopTest, ClearedCommandsIgnoreTheirLateReports)
{
    Installed<CInterface> interface;
    MovieScene current;
    m_loop.AddEvents("waitfor movie, tag a", nullptr);
    m_loop.Update(0.016f);
    // Drops the running command together with the queued ones, so the loop is idle although the
    // movie never reported.
    m_loop.ClearEvents();
    EXPECT_FALSE(m_loop.IsBusy());
    m_loop.AddEvents("fade out", nullptr);
    m_loop.Update(0.016f);
    // The late report names a command that is no longer running, and the fade now in its place
    // must not be ended by it.
    m_loop.CompleteEvent("waitfor", "movie");
    EXPECT_TRUE(m_loop.IsCurrentEvent("fade"));
    EXPECT_EQ(GetNodeTag("a"), 0);
}

TEST_F(EventLoopTest, ReportFromInsideTheCommandItself)
{
    MovieScene current;
    auto owned = std::make_unique<EagerScreen>();
    // The scene takes ownership below, so the test keeps a reference to read the record
    // afterwards.
    EagerScreen& screen = *owned;
    current.scene.screen = std::move(owned);
    m_loop.AddEvents("action eager, waitfor movie, tag a", nullptr);
    m_loop.Update(0.016f);
    EXPECT_EQ(screen.actions, "eager;");
    EXPECT_TRUE(m_loop.IsCurrentEvent("waitfor", "movie"));
    // The action was removed once and its successor was started in the same frame. The running
    // waitfor stays at the head of the queue until its own report.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"waitfor|movie", "tag|a"}));
}

TEST_F(EventLoopTest, WaitingForAVideoNeedsOneThatWillReportItsEnd)
{
    CScene scene;
    g_CurrentScene = &scene;
    auto looping = std::make_unique<CObjBink>();
    looping->m_loop = 1;
    scene.objects = std::make_unique<CObjectFactory>();
    scene.objects->Adopt(std::move(looping));
    // With a looping video the wait would hold the queue for good, so the loop warns and lets it
    // end at once.
    m_loop.AddEvents("waitfor bink, tag a 1", nullptr);
    testing::internal::CaptureStderr();
    m_loop.Update(0.016f);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("waitfor bink"), std::string::npos);
    EXPECT_FALSE(m_loop.IsCurrentEvent("waitfor")) << "a looping video never reports";
    m_loop.Update(0.016f);
    EXPECT_EQ(GetNodeTag("a"), 1);
    // Cleared while the local scene still exists, so the pointer does not outlast it.
    g_CurrentScene = nullptr;
}

TEST_F(EventLoopTest, CommandsWhosePartsStartNothingNeverHoldTheQueue)
{
    Installed<CSceneManager> manager;
    Installed<CSoundManager> sound;
    Installed<CDialogue> dialogue(0);
    Installed<CTutorial> tutorial;
    Installed<CInventoryBar> bar;
    // A mix of unknown names, unknown words, missing arguments and numbers that cannot be used,
    // such as "wait soon" or "wait -1". What they share is that no part will ever report an end,
    // so each must complete without one.
    const char* scripts[] = {
        "scene open missing_scene", "scene change missing_scene", "scene close",
        "scene change last_location", "scene bogus town_square", "conv nobody", "conv gen_nothing 0",
        "sound missing", "sound missing loop", "sounda missing", "take nothing", "take nothing noshow",
        "tutorial nosuch", "waitfor tutorial", "waitfor bink", "waitfor movie", "waitfor something",
        "wait 0", "wait -1", "wait soon", "play", "play nosuch", "zoom in nosuch", "zoom", "win",
        "show nosuch", "hide nosuch", "hide this", "pause nosuch", "action win", "movie intro",
        "event scene", "hint nosuch glow", "frobnicate", "update", "skip", "stop x",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        m_loop.AddEvents(script, nullptr);
        // An expectation, not an assertion, so that one stuck script does not hide the others. The
        // clearing after it keeps such a script from holding up the next.
        EXPECT_TRUE(RunToIdle(5));
        m_loop.ClearEvents();
    }
    // The same without any of the parts (and so without the movie scene that "movie"
    // opened above).
    g_SceneManager = nullptr;
    // From here on the commands must cope with null globals as well as with names that are not
    // found.
    g_CurrentScene = nullptr;
    g_SoundManager = nullptr;
    g_Dialogue = nullptr;
    g_Tutorial = nullptr;
    g_InventoryBar = nullptr;
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        m_loop.AddEvents(script, nullptr);
        EXPECT_TRUE(RunToIdle(5));
        m_loop.ClearEvents();
    }
}

TEST_F(EventLoopTest, HintWithoutAnObjectQueuesTheNothingConversation)
{
    m_loop.AddEvents("hint hog glow, tag a", nullptr);
    m_loop.Update(0.016f);
    // The conversation goes to the back of the queue, behind the tag that was already waiting.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"tag|a", "conv|gen_nothing"}));
}

TEST_F(EventLoopTest, NodeNumbersOutsideTheProfileAreRefused)
{
    m_state->SetProfileName("Ada");
    m_state->SetNode(2);
    // A marker for the node's progress: "node set" with a usable number clears it, as the last
    // part shows, so a refused number must leave the 9 in place.
    m_state->SetTagValue(0, 9);
    // The numbers 6 and -1 are out of range, "2x" has text after its digit, and the bare "node
    // set" has no number.
    for (const char* script : {"node abc", "node 6", "node -1", "node 2x", "node set 6", "node set", "node set q"}) {
        SCOPED_TRACE(script);
        m_loop.AddEvents(script, nullptr);
        ASSERT_TRUE(RunToIdle());
        EXPECT_EQ(m_state->GetNode(), 2);
        EXPECT_EQ(m_state->GetTagValue(0), 9) << "the progress stays";
    }
    m_loop.AddEvents("node set 3", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(m_state->GetNode(), 3);
    EXPECT_EQ(m_state->GetTagValue(0), 0);
    EXPECT_EQ(m_state->GetProfileName(), "Ada");
}

TEST_F(EventLoopTest, ExpansionIsBounded)
{
    // An event that expands itself stops at the repeat.
    AddEvent("forever", "tag a, event forever");
    m_loop.AddEvents("event forever, tag b", nullptr);
    // Only the repeated event is dropped; the command after it in the outer script is still
    // queued.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"tag|a", "tag|b"}));
    m_loop.ClearEvents();

    // A chain of distinct events stops at 32 levels.
    for (int i = 0; i < 40; ++i) {
        const std::string next = "tag a, event chain" + std::to_string(i + 1);
        AddEvent(("chain" + std::to_string(i)).c_str(), next.c_str());
    }
    m_loop.AddEvents("event chain0", nullptr);
    // Each level queues one tag before it names the next event, so the size of the queue is the
    // number of levels expanded: 32 of the 40.
    EXPECT_EQ(m_loop.GetQueue().size(), 32u);
    m_loop.ClearEvents();

    // Names used twice at each level would double the queue 20 times.
    for (int i = 0; i < 20; ++i) {
        const std::string next = "event wide" + std::to_string(i + 1) + ", event wide" + std::to_string(i + 1);
        AddEvent(("wide" + std::to_string(i)).c_str(), next.c_str());
    }
    AddEvent("wide20", "tag a");
    m_loop.AddEvents("event wide0", nullptr);
    // Unbounded, the 20 doublings would queue 1048576 tags. The bound on the total is needed as
    // well as the one on depth, since 21 levels stay below 32.
    EXPECT_LE(m_loop.GetQueue().size(), 1024u);
    EXPECT_GT(m_loop.GetQueue().size(), 0u);
    m_loop.ClearEvents();

    // The total is counted per outermost expansion: the next script expands afresh.
    m_loop.AddEvents("event chain35", nullptr);
    // The events chain35 to chain39 queue one tag each, and chain40 does not exist. Five tags show
    // that neither the depth nor the total of earlier scripts still counts.
    EXPECT_EQ(m_loop.GetQueue().size(), 5u);
}

TEST_F(EventLoopTest, BarAndProfileCommands)
{
    Installed<CInventoryBar> bar;
    auto* key = new InventoryItem;
    key->name = "key";
    key->state = 1;
    bar.Model().AddItem(key);
    bar.Model().Hold(key, nullptr);
    m_state->skipCharge = 80.0f;
    m_state->SetProfileName("Ada");
    // Not 0, so that the reset to node 0 can be seen. The profile name is expected to survive it.
    m_state->SetNode(4);
    m_loop.AddEvents("clear, skip, take key, reset", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(bar.Model().HeldItem(), nullptr);
    EXPECT_EQ(m_state->skipCharge, 0.0f);
    EXPECT_EQ(m_state->GetNode(), 0);
    EXPECT_EQ(m_state->GetProfileName(), "Ada");
}

// A wait so long that a frame step no longer moves the float timer (600000 less 16 ms
// is 600000 again) is cut, with a warning, to the longest that even a frame of one
// millisecond counts down; shorter ones stand.
TEST_F(EventLoopTest, WaitsTooLongToCountDownAreCut)
{
    struct Case {
        const char* script;
        float timer;
        bool warns;
    };
    // Near 600000 neighbouring floats are 0.0625 apart, so taking off 0.016 rounds back to the
    // same value. Just below 16384 they are about 0.00098 apart, and a step of 0.001 still moves
    // the timer. The value 1e39 is beyond the largest float and is cut in the same way.
    const Case cases[] = {
        {"wait 600000", 16384.0f, true},
        {"wait 1e39 click", 16384.0f, true},
        {"wait 16384", 16384.0f, false},
        {"wait 90", 90.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        m_loop.ClearEvents();
        testing::internal::CaptureStderr();
        m_loop.AddEvents(c.script, nullptr);
        m_loop.Update(0.016f);
        const std::string warnings = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(m_loop.IsCurrentEvent("wait"));
        EXPECT_EQ(m_loop.GetWaitTimer(), c.timer);
        EXPECT_EQ(warnings.find("would never count down") != std::string::npos, c.warns) << warnings;
        m_loop.Update(0.001f);
        EXPECT_LT(m_loop.GetWaitTimer(), c.timer) << "the shortest frame counts";
        m_loop.Update(0.016f);
        // The two steps together take off about 0.017, which must be more than the second alone.
        // This fails if the 1 ms step was lost to rounding.
        EXPECT_LT(m_loop.GetWaitTimer(), c.timer - 0.016f);
    }
}

// What a script or condition names that the data lacks, and a condition left open, is
// told in one line naming it, once per script however often the script is added or the
// condition evaluated; another script tells it again. The words that never hold on
// this platform ("survey" and the like) are no fault.
TEST_F(EventLoopTest, SilentFailuresAreToldOncePerScript)
{
    AddEvent("told_known", "tag a");
    struct Case {
        const char* script;     // added (and run) three times
        const char* condition;  // or evaluated three times
        std::vector<std::string> told; // the lines, by what each names
        const char* named = nullptr;   // the text they name, when not the script's own
    };
    // The row with "told_gate" sets the last field because the warning quotes the condition inside
    // the brackets, not the whole script. Rows with an empty list must give no line at all. The
    // word "told_frob" comes back in several rows, and each different text has to report it again.
    const Case cases[] = {
        {"tag a, told_frob now, tag b", nullptr, {"unknown command \"told_frob\""}},
        {"told_frob", nullptr, {"unknown command \"told_frob\""}},
        {"event told_missing, tag a", nullptr, {"no event \"told_missing\""}},
        {"tag told_nosuch +1", nullptr, {"no tag \"told_nosuch\""}},
        {"tag a, (tag b, tag c", nullptr, {"condition \"(tag b, tag c\" is never closed"}},
        {"(tag told_gate), tag a", nullptr, {"no tag \"told_gate\""}, "tag told_gate"},
        {nullptr, "tag told_term 2, has key", {"no tag \"told_term\""}},
        {nullptr, "0 | told_frob x", {"unknown keyword \"told_frob\""}},
        {nullptr, "(!told_frob y, tag a), tag b", {"unknown keyword \"told_frob\""}},
        {nullptr, "event told_unknown", {"no event \"told_unknown\""}},
        {nullptr, "!survey, !cheat, !wiiver, event told_known, tag a", {}},
        {"event told_known, tag a, wait 0.1, (!survey), tag b", nullptr, {}},
    };
    for (const Case& c : cases) {
        // Picks the text the warning should quote: the row's own wording if given, else the
        // script, else the condition.
        const std::string text = c.named ? c.named : c.script ? c.script : c.condition;
        SCOPED_TRACE(text);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            if (c.script) {
                m_loop.AddEvents(c.script, nullptr);
                ASSERT_TRUE(RunToIdle());
            } else {
                EvaluateCondition(c.condition);
            }
        }
        const std::string warnings = testing::internal::GetCapturedStderr();
        // Counting line ends catches repeats from the three passes as well as warnings the row
        // does not list. For a row with an empty list this is the whole check, as the loop below
        // then has nothing to do.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), static_cast<long>(c.told.size())) << warnings;
        for (const std::string& told : c.told) {
            EXPECT_NE(warnings.find("warning: "), std::string::npos) << warnings;
            EXPECT_NE(warnings.find("\"" + text + "\""), std::string::npos) << warnings;
            EXPECT_NE(warnings.find(told), std::string::npos) << warnings;
        }
    }
}
