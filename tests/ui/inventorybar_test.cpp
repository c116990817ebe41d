// The inventory bar on the sample game's art and tables, through the real event loop
// and the real game state: which buttons show and react in which scene, where a click
// goes, the panel's slide, the charges (grown, saved once when full, used, recharged,
// read back), the take presentation and its hold, pieces joining their whole as they
// are presented, the held item, the fanned-out pieces, the journal notice, and the
// meters, the held item and the blinking journal button on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "ui/dialogue.h"

using namespace bar_fixture;
using namespace testing_support;

namespace {

// The scene kinds that Make builds. Puzzle and BlockedPuzzle share a skip script and differ in the
// screen's second flag, while PuzzleWithoutSkip has the screen but an empty skip list, so the two
// reasons for a dead skip button are tested apart.
enum class Kind { Plain, Puzzle, BlockedPuzzle, PuzzleWithoutSkip, Find, Journal };

// Adds scene building, a button summary and a timeline recorder to BarFixture, so that a test can
// state its expectations as short tables.
class InventoryBar : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        LoadNodeData();
        // Both tags start at 0, so a scene's skip or hint script that really ran shows up as a 1.
        node_fixture::AddTag("skipped", 0);
        node_fixture::AddTag("hinted", 0);
    }

    // The location becomes a scene of that kind (it stays current).
    void Make(Kind kind)
    {
        // Tests call Make several times on the same location, so the screen and skip list of the
        // previous kind must go first. The hint list is filled for every kind, which means a
        // hidden hint button can't be explained by a scene that has no hint.
        m_location.screen.reset();
        m_location.skipList.clear();
        m_location.hintList = {{"", "tag hinted +1"}};
        m_location.identifier = "scenes\\town\\town_test.slm";
        switch (kind) {
        case Kind::Plain: break;
        case Kind::Puzzle:
        case Kind::BlockedPuzzle:
            m_location.screen = std::make_unique<CTestScreen>(false, kind == Kind::BlockedPuzzle);
            m_location.skipList = {{"", "tag skipped +1"}};
            break;
        case Kind::PuzzleWithoutSkip: m_location.screen = std::make_unique<CTestScreen>(false, false); break;
        case Kind::Find: m_location.screen = std::make_unique<CTestScreen>(true, false); break;
        case Kind::Journal:
            m_location.screen = std::make_unique<CTestScreen>(false, false);
            m_location.skipList = {{"", "tag skipped +1"}};
            m_location.identifier = "scenes\\journal\\journal_base.slm";
            break;
        }
        // A zero-second update hands the changed scene to the bar without adding time to any
        // charge, slide or notice.
        Bar().Update(0.0f, &m_location);
    }

    // Gives one character per button in index order, '1' for shown. With enabled set, a button
    // must be both visible and enabled to count, so a puzzle at a skip charge of 119.9 reads
    // "110100" for visible and "110000" for enabled.
    std::string Buttons(bool enabled)
    {
        std::string text;
        for (int i = 0; i < kBarButtons; ++i)
            text += Bar().IsButtonVisible(i) && (!enabled || Bar().IsButtonEnabled(i)) ? '1' : '0';
        return text;
    }

    // The take presentation's state after each step until it is over, as "state@time".
    std::vector<std::pair<TakeState, float>> TakeTimeline(float limit)
    {
        // Only changes are recorded, so the state at the moment of the call is missing from the
        // list. Times count from the call, the first step being at kStep. The loop goes on while
        // the event loop is busy even after the item is gone, and the limit stops a presentation
        // that never ends.
        std::vector<std::pair<TakeState, float>> changes;
        TakeState last = Bar().takeState;
        for (float t = kStep; t < limit && (Bar().takeItem || m_loop.IsBusy()); t += kStep) {
            Step();
            if (Bar().takeState != last) {
                last = Bar().takeState;
                changes.emplace_back(last, t);
            }
        }
        return changes;
    }
};

} // namespace

TEST_F(InventoryBar, ButtonsShowAndReactByTheKindOfScene)
{
    struct Case {
        const char* what;
        Kind kind;
        float hint, skip;
        const char* visible; // journal, menu, hint, skip, tasks, map
        const char* enabled;
    };
    // The hint is full at 45 and the skip at 120; the rows with 44.9 and 119.9 sit just below,
    // where the button must stay visible but stop reacting.
    const Case cases[] = {
        {"a plain location: tasks and map", Kind::Plain, 45, 120, "110011", "110011"},
        {"a puzzle that can be skipped", Kind::Puzzle, 45, 120, "110100", "110100"},
        {"a puzzle, skip not charged", Kind::Puzzle, 45, 119.9f, "110100", "110000"},
        {"a puzzle whose screen blocks skipping", Kind::BlockedPuzzle, 45, 120, "110100", "110000"},
        {"a puzzle without a skip that holds", Kind::PuzzleWithoutSkip, 45, 120, "110100", "110000"},
        {"find-the-objects: the hint", Kind::Find, 45, 120, "111000", "111000"},
        {"find-the-objects, hint not charged", Kind::Find, 44.9f, 120, "111000", "110000"},
        {"the journal: nothing on the right, as nothing there would react", Kind::Journal, 45, 120, "110000",
         "110000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.kind);
        m_state.hintCharge = c.hint;
        m_state.skipCharge = c.skip;
        EXPECT_EQ(Buttons(false), c.visible);
        EXPECT_EQ(Buttons(true), c.enabled);
    }
}

TEST_F(InventoryBar, AClickGoesToTheFirstThingUnderIt)
{
    // Lets the test ask which sound files are playing after a click.
    OfflineSound sound;
    struct Case {
        const char* what;
        Kind kind;
        int x, y;
        bool taken;
        std::vector<std::string> queued;
        const char* sound;
    };
    // The spot 950, 650 is shared: it is the skip button in a puzzle and the hint button in a find
    // screen. A row with taken true and an empty queue means the click was swallowed without doing
    // anything.
    const Case cases[] = {
        {"journal", Kind::Plain, 40, 720, true, {"scene|open|journal_base"}, "sounds\\journal_open.ogg"},
        {"journal in the journal closes it", Kind::Journal, 40, 720, true, {"scene|close"}, "sounds\\journal_close.ogg"},
        {"menu", Kind::Plain, 130, 650, true, {"scene|open|ui_ingame"}, nullptr},
        {"tasks", Kind::Plain, 900, 720, true, {"scene|open|journal_base|tasks"}, "sounds\\journal_open.ogg"},
        {"map", Kind::Plain, 980, 720, true, {"scene|open|journal_base|map"}, "sounds\\journal_open.ogg"},
        {"skip runs the scene's skip", Kind::Puzzle, 950, 650, true, {"tag|skipped|+1"}, nullptr},
        {"hint runs the scene's hint", Kind::Find, 950, 650, true, {"tag|hinted|+1"}, nullptr},
        {"a disabled skip swallows the click", Kind::BlockedPuzzle, 950, 650, true, {}, nullptr},
        {"no skip in the journal to take the click", Kind::Journal, 980, 720, false, {}, nullptr},
        {"the closed panel's handle swallows it", Kind::Plain, 530, 720, true, {}, nullptr},
        {"the scene above the bar", Kind::Plain, 512, 300, false, {}, nullptr},
        {"between the journal and the menu", Kind::Plain, 92, 700, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.kind);
        // A journal sound started by an earlier row would still count as playing in this one.
        sound.StopAll();
        // Both charges are refilled because a successful skip or hint in an earlier row empties
        // them. With both full, only the kind of scene decides what reacts.
        m_state.hintCharge = 45.0f;
        m_state.skipCharge = 120.0f;
        // Nothing steps the loop in this test, so commands queued by the previous row would still
        // be waiting and would spoil the comparison.
        m_loop.ClearEvents();
        EXPECT_EQ(Bar().OnMouseDown(c.x, c.y, &m_location), c.taken);
        EXPECT_EQ(Queue(), c.queued);
        // Both files are checked in every row, so a null sound means that neither may play, and
        // opening must not be mistaken for closing.
        for (const char* path : {"sounds\\journal_open.ogg", "sounds\\journal_close.ogg"})
            EXPECT_EQ(sound->IsPlaying(path), c.sound && std::string(c.sound) == path) << path;
        // The queued skip script has not run yet at this point, so the click itself must have
        // emptied the charge.
        if (c.kind == Kind::Puzzle) {
            EXPECT_EQ(m_state.skipCharge, 0.0f) << "skipping empties the charge";
        }
        if (c.kind == Kind::Find) {
            EXPECT_EQ(m_state.hintCharge, 0.0f) << "a hint empties the charge";
        }
    }
    Make(Kind::Plain);
    sound.StopAll();
    Bar().OnMouseDown(40, 720, &m_location);
    EXPECT_TRUE(sound.Audible()) << "the journal's sound is heard";
}

TEST_F(InventoryBar, ThePanelSlidesUpWhileTheMouseRestsOnIt)
{
    struct Case {
        int items;
        int height;
        float seconds; // to open, and again to close
    };
    // Eight items fit in one row of 90 pixels and a ninth adds a second row. The time does not
    // double with the height: 90 pixels in 0.36 seconds is 250 a second, while 180 in 0.45 is 400.
    const Case cases[] = {{0, 90, 0.36f}, {8, 90, 0.36f}, {9, 180, 0.45f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        // Drops the previous case's items, so the row count depends on this case alone. The new
        // ones take slots 1, 2 and so on without gaps.
        FreeNodeData();
        for (int i = 0; i < c.items; ++i)
            AddOwned(("thing" + std::to_string(i)).c_str(), static_cast<int16_t>(i + 1));
        Mouse(530, static_cast<float>(Bar().panelClosedY + 30)); // on the handle
        int frames = 0;
        // The frame limit turns a panel that never opens into a failed check instead of an endless
        // loop.
        while (Bar().panelState != kPanelOpen && frames < 1000) {
            Step();
            ++frames;
        }
        EXPECT_EQ(Bar().panelHeight, c.height);
        // The frame count is turned back into seconds. The tolerance of two and a half steps
        // absorbs the rounding of a slide that ends between two frames.
        EXPECT_NEAR(frames * kStep, c.seconds + kStep, 2.5f * kStep) << "one frame to start";
        EXPECT_EQ(Bar().PanelY(), Bar().panelClosedY - c.height);
        // The test point moves up by the panel's height while the mouse itself stays where the
        // closed handle was.
        EXPECT_TRUE(Bar().IsOverPanel(530, Bar().panelClosedY - c.height + 30)) << "the handle went up with it";

        // High above the panel, so nothing holds it open and the same duration is measured on the
        // way down.
        Mouse(512, 100);
        frames = 0;
        while (Bar().panelState != kPanelClosed && frames < 1000) {
            Step();
            ++frames;
        }
        EXPECT_NEAR(frames * kStep, c.seconds + kStep, 2.5f * kStep);
        EXPECT_EQ(Bar().PanelY(), Bar().panelClosedY);
    }
}

TEST_F(InventoryBar, ThePanelStaysShutWithoutInputOrInAFindScreen)
{
    Mouse(530, static_cast<float>(Bar().panelClosedY + 30));
    // The wait outlasts the one second run below, so the loop is still busy when the panel is
    // checked.
    m_loop.AddEvents("wait 5", nullptr); // a running command: no input
    Run(1.0f);
    EXPECT_EQ(Bar().panelState, kPanelClosed);
    EXPECT_FALSE(Step()) << "without input the bar claims no mouse";
    m_loop.ClearEvents();

    // The mouse has not moved off the handle, so the find screen is the sole reason for the panel
    // to stay shut.
    Make(Kind::Find);
    Run(1.0f);
    EXPECT_EQ(Bar().panelState, kPanelClosed);
    EXPECT_FALSE(Bar().IsOverPanel(530, Bar().panelClosedY + 30));

    // The counterpart to the checks above: with the mouse at the same spot and a plain scene
    // again, the bar does claim it. Without this, a wrong mouse position would let the earlier
    // checks pass.
    Make(Kind::Plain);
    EXPECT_TRUE(Step()) << "the mouse on the handle is over the bar";
}

TEST_F(InventoryBar, TheSkipChargeGrowsOnlyWhereItCanBeUsedAndSavesOnceFull)
{
    // The charge is not reset between kinds, so growth in any of them would also show in the ones
    // that follow.
    for (Kind kind : {Kind::BlockedPuzzle, Kind::PuzzleWithoutSkip, Kind::Plain, Kind::Find}) {
        Make(kind);
        Run(2.0f, 0.5f);
        EXPECT_EQ(m_state.skipCharge, 0.0f) << static_cast<int>(kind);
    }
    Make(Kind::Puzzle);
    // One second short of full. The half-second step is exact in binary, so the sums carry no
    // rounding drift.
    Run(119.0f, 0.5f);
    EXPECT_NEAR(m_state.skipCharge, 119.0f, 0.01f);
    EXPECT_FALSE(ProfileSaved()) << "nothing is saved before the charge is full";
    Run(1.0f, 0.5f);
    EXPECT_EQ(m_state.skipCharge, 120.0f);
    ASSERT_TRUE(ProfileSaved());
    // The charge is stored as a single byte of whole seconds, and a full 120 fits in it.
    EXPECT_EQ(Byte(SavedProfile(), kSkipAt), 120);
    // Filling up queues two commands, one that sets a tag and one that shows the tip. They have to
    // run to idle before the tag can be read.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"tag|tut_skip", "tutorial|skip"}));
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("tut_skip"), 1);

    // Used and charged again: the tip is not offered twice.
    Bar().OnMouseDown(950, 650, &m_location);
    EXPECT_EQ(m_state.skipCharge, 0.0f);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(GetNodeTag("skipped"), 1);
    EXPECT_EQ(Byte(SavedProfile(), kSkipAt), 0) << "the emptied queue saved the empty charge";
    // One second more than a full charge needs, so the exact 120 below also shows that the charge
    // stops at its maximum.
    Run(121.0f, 0.5f);
    EXPECT_EQ(m_state.skipCharge, 120.0f);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(InventoryBar, TheHintChargeIsUsedRechargedSavedAndReadBack)
{
    Make(Kind::Find);
    // Ninety steps of half a second add up to exactly 45, so equality can be tested without a
    // tolerance.
    Run(45.0f, 0.5f);
    EXPECT_EQ(m_state.hintCharge, 45.0f);
    EXPECT_EQ(Byte(SavedProfile(), kHintAt), 45);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"tag|tut_hint", "tutorial|hint"}));
    ASSERT_TRUE(RunToIdle());

    Bar().OnMouseDown(950, 650, &m_location);
    EXPECT_EQ(m_state.hintCharge, 0.0f);
    // The extra three quarters of a second show what happens to a fraction: the saved byte holds
    // 10, not 11.
    Run(10.75f, 0.25f);
    m_loop.AddEvents("tag hinted +1", nullptr); // any script that runs to its end saves
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(Byte(SavedProfile(), kHintAt), 10) << "whole seconds";

    // A later run: the profile loaded brings the saved charge back, and a new bar meters it.
    MakeBar();
    // Cleared by hand so that the 10 checked below can only have come from the saved profile.
    m_state.hintCharge = 0.0f;
    ASSERT_EQ(m_state.LoadProfile(), kLoadOk);
    EXPECT_EQ(m_state.hintCharge, 10.0f);
    // Had the saved ten seconds been lost, 35 would stay under the 45 the button needs.
    Run(35.0f, 0.5f);
    EXPECT_TRUE(Bar().IsButtonEnabled(kButtonHint)) << "ten seconds were kept: 35 more fill it";
}

TEST_F(InventoryBar, TheTakePresentationRunsItsStatesAndFliesToTheCell)
{
    OfflineSound sound;
    m_loop.AddEvents("take key", nullptr);
    Step();
    InventoryItem* key = Model().FindItem("key");
    ASSERT_EQ(Bar().takeItem, key);
    EXPECT_TRUE(sound->IsPlaying("sounds\\inv_takeitem.ogg"));
    EXPECT_EQ(key->state, 1) << "the first free slot, at once";
    EXPECT_EQ(m_state.GetItemState(key->index), 1);
    EXPECT_EQ(Bar().panelState, kPanelOpening) << "the panel opens for it";
    // Start and target are top-left corners of a 256-pixel picture, hence the 128 taken off the
    // centre of a 1024 by 768 screen.
    EXPECT_EQ(Bar().takeStart.x, 512 - 128) << "from the screen's centre without a \"this\" object";
    EXPECT_EQ(Bar().takeStart.y, 384 - 128);
    // The first cell starts at 233 and is 74 wide, so its centre is 270 and the picture's left
    // edge goes to 142.
    EXPECT_EQ(Bar().takeTarget.x, 233 + 37 - 128);
    // The target is worked out for the fully open one-row panel, although the panel has just begun
    // to move. The sum comes to 106 above panelClosedY; using the current panel position instead
    // would send the item to the wrong height.
    EXPECT_EQ(Bar().takeTarget.y, Bar().panelClosedY - 90 + 75 + 37 - 128);

    const auto timeline = TakeTimeline(20.0f);
    // Read as differences, the times give the length of each state: 0.5 seconds to grow, 0.2 for
    // the text to appear, 5 of hold, 0.2 for the text to go, 0.667 of flight and 0.5 to settle.
    // GrowIn is already running when the recording starts and so is not listed.
    const std::vector<std::pair<TakeState, float>> expected = {
        {TakeState::TextIn, 0.5f},    {TakeState::Hold, 0.7f},     {TakeState::TextOut, 5.7f},
        {TakeState::FlyToCell, 5.9f}, {TakeState::Settle, 6.567f}, {TakeState::Idle, 7.067f}};
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // length.
    ASSERT_EQ(timeline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timeline[i].first, expected[i].first) << i;
        EXPECT_NEAR(timeline[i].second, expected[i].second, 2.5f * kStep) << i;
    }
    EXPECT_EQ(Bar().takeItem, nullptr);
    EXPECT_FALSE(m_loop.IsBusy()) << "\"take\" completed with the presentation";
    EXPECT_EQ(Byte(SavedProfile(), kItemsAt + key->index), 1);
    EXPECT_TRUE(key->icon && key->icon->HasImage());
    EXPECT_EQ(key->largePicture, nullptr) << "the large picture lives only during the presentation";
}

TEST_F(InventoryBar, ThePresentationStartsFromTheThisObjectAndNamesTheItem)
{
    CGameObject shed;
    // The rectangle runs from 100, 200 to 300, 300, so its centre is 200, 250, which is where the
    // picture must be centred.
    shed.m_hitRect = {100, 200, 300, 300};
    m_loop.AddEvents("take key", &shed);
    Step();
    EXPECT_EQ(Bar().takeStart.x, 200 - 128);
    EXPECT_EQ(Bar().takeStart.y, 250 - 128);
    // One second in lies between 0.7 and 5.7, the span of the hold, when the name is fully shown.
    Run(1.0f);
    ASSERT_EQ(Bar().takeState, TakeState::Hold);
    Bar().Render(&m_location);
    const TextItem* name = nullptr;
    for (const auto& item : m_location.texts.Items())
        name = item->text == "Rusty key" ? item.get() : name;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font, 4);
    EXPECT_EQ(name->flags, 0x100005u);
    EXPECT_EQ(name->alpha, 255);
    // The box is 420 high and centred on 768 rows, so its top is 174 and the name starts at 194.
    EXPECT_EQ(name->box.top, (768 - 420) / 2 + 20) << "in the take box, 20 below its top";
    EXPECT_EQ(m_location.texts.Items().size(), 2u) << "the name and, 325 lower, what was found";
    // The presentation is still in its hold, so the running command is dropped rather than waited
    // for.
    m_loop.ClearEvents();
}

TEST_F(InventoryBar, AClickEndsOnlyTheHold)
{
    m_loop.AddEvents("take key", nullptr);
    Step();
    // Taken after the first step, so the check below measures exactly one more step of growth.
    const float grown = Bar().takeTimer;
    m_loop.OnMouseDown(512, 384);
    Step();
    EXPECT_EQ(Bar().takeState, TakeState::GrowIn);
    // The timer gains 1.5 a second while the item grows. It sets out from 0.25, the value the
    // conversation test sees frozen, so the half second of growing takes it to 1.
    EXPECT_FLOAT_EQ(Bar().takeTimer, grown + 1.5f * kStep) << "a click while it grows does nothing";
    Run(1.0f);
    ASSERT_EQ(Bar().takeState, TakeState::Hold);
    m_loop.OnMouseDown(512, 384);
    Step();
    EXPECT_EQ(Bar().takeState, TakeState::TextOut) << "the five-second hold ends at the click";
    // After the hold about 1.4 seconds remain, which fits in the limit of 2. A hold that ran its
    // full course would not.
    EXPECT_TRUE(RunToIdle(2.0f));
}

TEST_F(InventoryBar, TakesThatCompleteAtOnce)
{
    OfflineSound sound;
    struct Case {
        const char* what;
        const char* item;
        int16_t before;
        const char* script;
        int16_t after;
    };
    // A state of 0 is an item not had, 99 one used up, and other numbers are slots. In the last
    // row the key is a bystander whose state must not change.
    const Case cases[] = {
        {"already had", "key", 1, "take key", 1},
        {"already used up", "key", 99, "take key", 99},
        {"without the presentation", "lantern", 0, "take lantern noshow", 1},
        {"an item the table lacks", "key", 0, "take nosuch", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryItem* item = Model().FindItem(c.item);
        item->state = c.before;
        // With the old icon gone, an icon found afterwards must have been loaded by this take.
        item->icon.reset();
        m_loop.AddEvents(c.script, nullptr);
        Step();
        EXPECT_FALSE(m_loop.IsBusy());
        EXPECT_EQ(Bar().takeItem, nullptr);
        EXPECT_EQ(item->state, c.after);
        EXPECT_FALSE(sound->IsPlaying("sounds\\inv_takeitem.ogg"));
        if (c.after == 1 && c.before == 0) {
            EXPECT_TRUE(item->icon && item->icon->HasImage()) << "its icon, silently";
        }
    }
}

TEST_F(InventoryBar, PiecesShareTheirWholesCellAndTheLastPresentsTheWhole)
{
    OfflineSound sound;
    // The state is set before the node data is loaded again, so the model picks up the owned key.
    // The item pointers are fetched after the reload because they point into the model's own list.
    m_state.SetItemState(0, 1); // the key lies in slot 1
    LoadNodeData();
    InventoryItem* amulet = Model().FindItem("amulet");
    InventoryItem* pieces[3] = {Model().FindItem("amulet_1"), Model().FindItem("amulet_2"), Model().FindItem("amulet_3")};

    m_loop.AddEvents("take amulet_1", nullptr);
    Step();
    EXPECT_TRUE(sound->IsPlaying("sounds\\inv_takepiece.ogg"));
    EXPECT_EQ(pieces[0]->state, 2) << "the next free slot";
    EXPECT_EQ(amulet->state, 0) << "the whole is had once its first piece lands";
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(amulet->state, 2);
    EXPECT_EQ(pieces[0]->wholeItem, amulet);
    EXPECT_TRUE(pieces[2]->icon) << "every piece of the whole gets its icon";
    EXPECT_EQ(GetNodeTag("tut_part"), 1) << "the tip about pieces";
    EXPECT_FALSE(Model().HasItem("amulet"));

    m_loop.AddEvents("take amulet_2", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(pieces[1]->state, 2) << "later pieces land in the same slot";
    // The key and the amulet count as two; the pieces share the amulet's slot and add nothing.
    EXPECT_EQ(Model().CountSlotItems(), 2);

    m_loop.AddEvents("take amulet_3", nullptr);
    // The third piece has its own presentation first, so the test steps on until the bar switches
    // to the whole.
    for (int i = 0; i < 2000 && Bar().takeItem != amulet; ++i)
        Step();
    ASSERT_EQ(Bar().takeItem, amulet) << "the whole is presented in turn";
    EXPECT_TRUE(m_loop.IsCurrentEvent("take")) << "\"take\" waits for the whole";
    EXPECT_TRUE(sound->IsPlaying("sounds\\inv_takewhole.ogg"));
    EXPECT_EQ(Bar().takeStart.x, Bar().takeTarget.x) << "it rises out of its own cell";
    EXPECT_EQ(Bar().takeStart.y, Bar().takeTarget.y);
    // The whole still counts its three pieces while it is being presented. Afterwards the count is
    // 1, which makes it an ordinary item that HasItem accepts.
    EXPECT_EQ(amulet->pieceCount, 3);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(amulet->pieceCount, 1);
    EXPECT_TRUE(Model().HasItem("amulet"));
    EXPECT_EQ(GetNodeTag("tut_com"), 1);

    const std::string saved = SavedProfile();
    // In saved order: the key in slot 1, an item never taken, the finished amulet in slot 2, and
    // its three pieces marked 99 as used up.
    const int expected[6] = {1, 0, 2, 99, 99, 99};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Byte(saved, kItemsAt + i), expected[i]) << Model().Items()[i]->name;
}

TEST_F(InventoryBar, TheHeldItem)
{
    FreeNodeData();
    InventoryItem* a = AddOwned("a", 1);
    AddOwned("b", 2);
    // The orb is a whole of two pieces in slot 3. The first piece shares that slot and the second,
    // at state 0, is missing.
    InventoryItem* orb = AddOwned("orb", 3, 2);
    AddOwned("orb_1", 3);
    AddOwned("orb_2", 0);
    // Has to follow the last AddOwned, since the pieces are tied to their whole here.
    Model().RelinkPieces();
    OpenPanel();
    int ax, ay, bx, by, ox, oy;
    CellCentre(1, &ax, &ay);
    CellCentre(2, &bx, &by);
    CellCentre(3, &ox, &oy);

    EXPECT_TRUE(Bar().OnMouseDown(ax, ay, &m_location));
    EXPECT_EQ(Model().HeldItem(), a);
    EXPECT_EQ(Bar().ButtonAt(40, 720, false), -1) << "no button while an item is held";
    // Returning false passes the click on to whatever lies below the bar, and the item stays held
    // for it.
    EXPECT_FALSE(Bar().OnMouseDown(40, 720, &m_location)) << "the interface uses it there";
    EXPECT_FALSE(Bar().OnMouseDown(512, 300, &m_location));
    EXPECT_EQ(Model().HeldItem(), a);
    EXPECT_TRUE(Queue().empty());
    // The click lands on another item's cell, yet it neither picks that item up nor swaps the two.
    EXPECT_TRUE(Bar().OnMouseDown(bx, by, &m_location)) << "over the panel it is put back";
    EXPECT_EQ(Model().HeldItem(), nullptr);
    EXPECT_EQ(a->state, 1) << "in its own slot";

    EXPECT_TRUE(Bar().OnMouseDown(ox, oy, &m_location)) << "a whole with a piece missing swallows the click";
    EXPECT_EQ(Model().HeldItem(), nullptr);
    EXPECT_NE(orb, nullptr);

    Bar().OnMouseDown(ax, ay, &m_location);
    m_loop.AddEvents("clear", nullptr);
    Step();
    EXPECT_EQ(Model().HeldItem(), nullptr);
    Bar().OnMouseDown(ax, ay, &m_location);
    // Here "this" stands for the held item, which becomes used up and leaves the hand.
    m_loop.AddEvents("use this", nullptr);
    Run(0.5f);
    EXPECT_EQ(Model().HeldItem(), nullptr);
    EXPECT_EQ(a->state, 99);
    // Using up the first item frees slot 1, and the second moves down from slot 2 to close the
    // gap.
    EXPECT_EQ(Model().FindItem("b")->state, 1);
}

TEST_F(InventoryBar, HoveringAWholeFansOutItsPiecesAndNamesTheMissingOnes)
{
    FreeNodeData();
    InventoryItem* orb = AddOwned("orb", 1, 4);
    for (int16_t state : {1, 1, 0, 0}) {
        // The orb is already in the list, so the size starts at 1 and the names run from orb_1 to
        // orb_4. The states make the first two owned and the last two missing.
        const std::string name = "orb_" + std::to_string(Model().Items().size());
        AddOwned(name.c_str(), state);
    }
    Model().RelinkPieces();
    OpenPanel();
    int x, y;
    CellCentre(1, &x, &y);
    Mouse(x, y);
    Step();
    EXPECT_EQ(Bar().hoveredItem, orb);
    EXPECT_EQ(orb->overlayState, OverlayState::Opening);
    Run(0.25f);
    EXPECT_EQ(orb->overlayState, OverlayState::Open);
    EXPECT_EQ(orb->overlayFade, 1.0f);

    Bar().Render(&m_location);
    std::vector<std::string> faint;
    bool named = false;
    for (const auto& item : m_location.texts.Items()) {
        // An alpha of 64, a quarter of full strength, together with the centring flags picks out
        // the labels of missing pieces from the other texts on screen.
        if (item->alpha == 64 && item->flags == (kTextCentre | kTextMiddle))
            faint.push_back(item->text);
        named = named || (item->text == "the orb" && item->font == 1 && item->flags == kTextCentre);
    }
    EXPECT_EQ(faint, (std::vector<std::string>{"the orb_3", "the orb_4"}));
    EXPECT_TRUE(named) << "the hovered item's name under its cell";

    // Staying on the panel matters: the fan must close because the cell was left, not because the
    // panel slid shut.
    Mouse(x + 150, y); // still over the panel, off the cell
    Step();
    EXPECT_EQ(orb->overlayState, OverlayState::Closing);
    Run(0.25f);
    EXPECT_EQ(orb->overlayState, OverlayState::Closed);
    EXPECT_EQ(orb->overlayFade, 0.0f);
}

// The bar points into the model's items (the hovered one, the one presented): freed,
// they leave it pointing at none.
TEST_F(InventoryBar, FreedItemsLeaveTheBarPointingAtNone)
{
    FreeNodeData();
    InventoryItem* a = AddOwned("a", 1);
    OpenPanel();
    int x, y;
    CellCentre(1, &x, &y);
    Mouse(x, y);
    Step();
    ASSERT_EQ(Bar().hoveredItem, a);
    FreeNodeData();
    EXPECT_EQ(Bar().hoveredItem, nullptr);

    // The old pointer died with the freed data, so it is replaced before it is compared again.
    a = AddOwned("a", 1);
    AddOwned("b", 0);
    m_loop.AddEvents("take b", nullptr);
    Step();
    ASSERT_EQ(Bar().takeItem, Model().FindItem("b"));
    // Picking up one item while another is being presented gives the bar and the model a pointer
    // each that freeing has to clear.
    ASSERT_TRUE(Bar().OnMouseDown(x, y, &m_location));
    ASSERT_EQ(Model().HeldItem(), a);
    FreeNodeData();
    EXPECT_TRUE(Model().Items().empty());
    EXPECT_EQ(Bar().takeItem, nullptr);
    EXPECT_EQ(Bar().takeState, TakeState::Idle);
    EXPECT_EQ(Model().HeldItem(), nullptr);
    // An update and a draw after freeing would use a dangling pointer if the bar had kept one.
    Run(0.5f);
    Bar().Render(&m_location);
    EXPECT_TRUE(m_loop.IsCurrentEvent("take")) << "no presentation is left to report it";
    m_loop.ClearEvents();
}

TEST_F(InventoryBar, AHeldItemGoesBackToThePanelWhenItsSceneCloses)
{
    Installed<CSceneManager> manager;
    // The fixture's own location is taken out of the way, so that the manager builds its scenes
    // from nothing.
    g_CurrentScene = nullptr;
    m_state.SetItemState(0, 1);
    LoadNodeData();
    // Change sets the bottom scene and Open stacks a second one on it, which gives the depth of 1
    // checked below.
    ASSERT_TRUE(manager.Change("town_square", nullptr));
    ASSERT_TRUE(manager.Open("town_hall", nullptr));
    // Waits for the loading commands and the fade to finish, with a limit so that a stuck scene
    // fails at the next check.
    for (int i = 0; i < 300 && (m_loop.IsBusy() || g_CurrentScene->fadingIn); ++i)
        Step();
    ASSERT_EQ(g_CurrentScene->depth, 1);
    Mouse(530, static_cast<float>(Bar().panelClosedY + 30));
    for (int i = 0; i < 100 && Bar().panelState != kPanelOpen; ++i)
        Step();
    int x, y;
    CellCentre(1, &x, &y);
    ASSERT_TRUE(Bar().OnMouseDown(x, y, g_CurrentScene));
    ASSERT_NE(Model().HeldItem(), nullptr);

    m_loop.AddEvents("scene close", nullptr);
    for (int i = 0; i < 300 && manager.Scenes().size() > 1; ++i)
        Step();
    // One more step after the scene has gone gives the bar an update with the scene below as the
    // current one.
    Step();
    EXPECT_EQ(g_CurrentScene->depth, 0);
    EXPECT_EQ(Model().HeldItem(), nullptr);
    EXPECT_EQ(Model().FindItem("key")->state, 1);
    // The model and the game state hold the slot separately, so both are checked.
    EXPECT_EQ(m_state.GetItemState(0), 1);
}

TEST_F(InventoryBar, TheJournalNoticeCountsDownOnlyInALocation)
{
    Bar().journalNotice = 5.0f;
    m_location.depth = 1;
    Run(3.0f);
    EXPECT_EQ(Bar().journalNotice, 5.0f) << "not in a close-up";
    m_location.depth = 0;
    // About a tenth of a second is left after this, and the next 0.2 overshoots it. The exact zero
    // then shows that the notice does not go negative.
    Run(4.9f);
    EXPECT_GT(Bar().journalNotice, 0.0f);
    Run(0.2f);
    EXPECT_EQ(Bar().journalNotice, 0.0f);
}

TEST_F(InventoryBar, AConversationWithPortraitsHoldsTheBarStill)
{
    Installed<CDialogue> dialogue(false);
    ASSERT_TRUE(dialogue.StartConversation("keeper", -1));
    ASSERT_TRUE(dialogue.IsShownWithPortrait());
    // A puzzle with a skip, the mouse on the handle and a take would each set something moving, so
    // one conversation is shown to hold the charge, the panel and the presentation.
    Make(Kind::Puzzle);
    Mouse(530, static_cast<float>(Bar().panelClosedY + 30));
    m_loop.AddEvents("take key", nullptr);
    Step();
    // Read after the take has started, so the later comparison covers the panel that the take
    // would otherwise open.
    const float y = Bar().PanelY();
    EXPECT_FALSE(Step());
    Run(1.0f);
    EXPECT_EQ(Bar().takeTimer, 0.25f);
    EXPECT_EQ(Bar().PanelY(), y);
    EXPECT_EQ(m_state.skipCharge, 0.0f);

    // A narrator's box holds nothing.
    ASSERT_TRUE(dialogue.StartConversation("intro", -1));
    ASSERT_FALSE(dialogue.IsShownWithPortrait());
    Run(0.1f);
    // The same take goes on from where it was held, without being given again.
    EXPECT_GT(Bar().takeTimer, 0.25f);
    m_loop.ClearEvents();
}

// ---- on screen ---------------------------------------------------------------------

namespace {

constexpr uint32_t kHintColour = 0xFF7090A8;       // the hint button's face
constexpr uint32_t kHintChargeColour = 0xFFA0D8F8; // its meter
constexpr uint32_t kHintBorder = 0xFF2A3A4A;
constexpr uint32_t kSkipColour = 0xFFA87090;
constexpr uint32_t kSkipChargeColour = 0xFFF8A8D8;
constexpr uint32_t kBarColour = 0xFFB09070;

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    // An AssertionResult instead of a plain bool puts both colours in hex into the failure
    // message.
    if (ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
}

} // namespace

TEST_F(InventoryBar, MetersFillFromTheBottom)
{
    struct Case {
        const char* what;
        Kind kind;
        float charge;
        int firstLitRow; // 766: none
        uint32_t face, meter;
    };
    // The meter has 136 rows, 629 to 764, and lights the whole rows its charge covers, counted up
    // from 764. A third of the skip charge gives 45.3 rows, so 45 are lit and the first is 765 -
    // 45 = 720. A hint charge of 0.3 gives 0.9 of a row and lights none.
    const Case cases[] = {
        {"half a hint charge lights 68 rows", Kind::Find, 22.5f, 697, kHintColour, kHintChargeColour},
        {"an empty meter draws nothing", Kind::Find, 0.0f, 766, kHintColour, kHintChargeColour},
        {"almost empty: under one row", Kind::Find, 0.3f, 766, kHintColour, kHintChargeColour},
        {"a full charge shows the whole picture", Kind::Find, 45.0f, 629, kHintColour, kHintChargeColour},
        {"a third of the skip charge", Kind::Puzzle, 40.0f, 720, kSkipColour, kSkipChargeColour},
        {"no skip meter while the screen blocks it", Kind::BlockedPuzzle, 40.0f, 766, kSkipColour, kSkipChargeColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.kind);
        // Both charges get the same value; the kind of scene decides which meter is drawn.
        m_state.hintCharge = c.charge;
        m_state.skipCharge = c.charge;
        // Clearing to black keeps the previous row's meter from being read as this one's.
        m_headless.Get()->Clear(0xFF000000);
        Bar().Render(&m_location);
        BackBuffer frame(m_headless.Get());
        const int top = c.firstLitRow;
        if (top <= 765) {
            EXPECT_TRUE(Near(frame.At(890, top), c.meter)) << "row " << top;
            EXPECT_TRUE(Near(frame.At(890, 764), c.meter));
        } else {
            EXPECT_TRUE(Near(frame.At(890, 764), c.face));
        }
        // Checks that the row just above the lit part still shows the face, which pins the edge to
        // one row. A full meter is left out, as no face remains above it.
        if (top > 640 && top <= 765) {
            EXPECT_TRUE(Near(frame.At(890, top - 1), c.face)) << "row " << top - 1;
        }
        if (c.kind == Kind::Find && c.charge < 45.0f) {
            EXPECT_TRUE(Near(frame.At(890, 765), kHintBorder)) << "the meter ends above row 765";
        }
    }
}

TEST_F(InventoryBar, TheHeldItemIsFaintInItsCellAndWholeOnTheCursor)
{
    FreeNodeData();
    AddOwned("key", 1);
    OpenPanel();
    int x, y;
    CellCentre(1, &x, &y);
    // Samples 26 pixels right of the centre, so the same part of the picture is compared in the
    // cell and at the cursor.
    const auto ring = [](const BackBuffer& frame, int cx, int cy) { return frame.At(cx + 26, cy); };

    m_headless.Get()->Clear(0xFF000000);
    Bar().Render(&m_location);
    EXPECT_TRUE(Near(ring(BackBuffer(m_headless.Get()), x, y), 0xFFD4B040)) << "in its cell, not held";

    ASSERT_TRUE(Bar().OnMouseDown(x, y, &m_location));
    m_headless.Get()->Clear(0xFF000000);
    Bar().Render(&m_location);
    // Render leaves the cursor's copy out, so it is drawn here by a separate call, well away from
    // the cell.
    Bar().DrawHeldItem(700, 300, 1.0f);
    SaveFrame("bar_held_item");
    BackBuffer frame(m_headless.Get());
    // The expected colour is midway between the item and the panel behind it. Red, for one, falls
    // from 212 to 175, halfway to a panel red of 138.
    EXPECT_TRUE(Near(ring(frame, x, y), 0xFFAF9550, 4)) << "half over the panel";
    EXPECT_TRUE(Near(ring(frame, 700, 300), 0xFFD4B040)) << "in full at the cursor";
}

TEST_F(InventoryBar, TheJournalButtonBlinksInALocationAfterAnUnlock)
{
    struct Case {
        const char* what;
        float notice;
        bool blink;
        int16_t depth;
        bool lit;
    };
    // The first row meets all three conditions: a notice still running, the blink flag set and a
    // depth of 0. Each later row breaks a single one, so a condition that is ignored shows up by
    // itself.
    const Case cases[] = {
        {"blink on", 5.0f, true, 0, true},
        {"blink off", 5.0f, false, 0, false},
        {"in a close-up", 5.0f, true, 1, false},
        {"the notice over", 0.0f, true, 0, false},
    };
    const uint32_t lit = 0xFFC8AE89; // the hover picture's light over the bar
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No update runs between setting these values and drawing, so the notice cannot count down
        // and the blink flag keeps the value given.
        Bar().journalNotice = c.notice;
        m_interface.blinkFlag = c.blink;
        m_location.depth = c.depth;
        m_headless.Get()->Clear(0xFF000000);
        Bar().Render(&m_location);
        EXPECT_TRUE(Near(BackBuffer(m_headless.Get()).At(40, 690), c.lit ? lit : kBarColour));
    }
}
// "use" of an item the table lacks is told; one the player does not own is quietly left
// alone, as it may be used on a path where it was never found.
TEST_F(InventoryBar, UsingAnItemTheTableLacksIsTold)
{
    struct Case {
        const char* script;
        int warnings;
    };
    // Besides the unknown item and the one not owned, the last two rows cover a bare "use" and a
    // "use this" with nothing held, which must both finish without a warning.
    const Case cases[] = {{"use nosuch", 1}, {"use lantern", 0}, {"use", 0}, {"use this", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Capturing starts before the command is queued, so a warning given at either queuing or
        // running is counted.
        testing::internal::CaptureStderr();
        m_loop.AddEvents(c.script, nullptr);
        EXPECT_TRUE(RunToIdle(1.0f));
        const std::string warnings = testing::internal::GetCapturedStderr();
        int lines = 0;
        // Searching again from one past the last match counts repeated warnings, so a message
        // given twice fails as well.
        for (size_t at = warnings.find("warning:"); at != std::string::npos; at = warnings.find("warning:", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.warnings) << warnings;
        // The warning has to quote the command, so that whoever reads it can find the script line
        // with the wrong name.
        if (c.warnings > 0) {
            EXPECT_NE(warnings.find(c.script), std::string::npos) << warnings;
        }
    }
}
