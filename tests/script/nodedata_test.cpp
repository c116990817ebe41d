// The game-data tables read from node files packed into a text archive by the
// project's packer and read back through the game's archive and table readers:
// sections and rows, the profile merge and its limits, the lookups, subtitles and
// the three ways of going to a node.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/warning.h"
#include "files/archive_fixture.h"
#include "files/texttable.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "script/nodedata.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/inventorybar.h"

using namespace archive_fixture;
using namespace node_fixture;
using namespace testing_support;

namespace {

// Packs the given node files into text.dat in a fresh folder and opens a cache there.
class NodeFiles {
public:
    // Builds the archive in a fixed order: the loose files are written, packed, and only then is
    // the cache opened, since it reads the packed result. The object must outlive every read a
    // test makes through the cache.
    NodeFiles(std::initializer_list<LooseFile> files)
    {
        std::vector<LooseFile> tree(files);
        tree.push_back({"text/interface.txt", "key\ttext\ntitle\tTest\n"});
        WriteTree(m_root.Path(), tree);
        // EXPECT, because a constructor cannot use the fatal ASSERT form; a failed pack is
        // reported and the test goes on.
        EXPECT_TRUE(PackTree(m_root.Path()));
        m_cache = std::make_unique<CacheIn>(m_root.Path());
    }

private:
    // Declared before the cache, so it is destroyed after it: the cache lets go of the archive
    // while the folder still exists.
    TempDir m_root;
    std::unique_ptr<CacheIn> m_cache;
};

class NodeDataTest : public ::testing::Test {
protected:
    // The tables are global and would carry over into the next test. TearDown runs before the
    // members below are destroyed, so the state and the bar are still installed when the tables
    // are freed.
    void TearDown() override { FreeNodeData(); }

    Installed<CGameState> m_state;
    Installed<CInventoryBar> m_bar;
    Installed<CEventLoop> m_loop;
};

} // namespace

TEST_F(NodeDataTest, SectionsRowsAndTheEmptyLineThatEndsAFile)
{
    // The section word alone picks the table, in either case, and text before the first one is
    // skipped. Runs of tabs count as one separator, so "second" is a name and "tag b" its command
    // despite the extra tabs. Quotes keep the comma inside the cell, and a doubled quote stands
    // for one. The line holding only a tab counts as empty.
    NodeFiles files({
        {"text/events.txt",
         "a line before any section\tis ignored\n"
         "EVENTS\n"
         "first\t\"tag a, conv \"\"hi\"\"\"\n"
         "\t\tsecond\t\t\ttag b\n"
         "empty_script\n"
         "\t\n"
         "after_the_blank\ttag c\n"},
        {"text/tasks.txt", "tasks\r\nTitle\t1\t0\tDetail\r\nOnly a title\r\n"},
        {"text/gen.txt", "dialogue\ngen_wrong\t1\thero\tNo.\t0\t.5\t3\n"},
    });
    LoadNodeData();
    // This count is what proves that empty_script was read as a row: GetNodeEvent gives "" for an
    // empty script and for an unknown name alike.
    ASSERT_EQ(g_NodeData.events.size(), 3u);
    EXPECT_EQ(g_NodeData.events[0]->command, "tag a, conv \"hi\"");
    EXPECT_EQ(g_NodeData.events[1]->name, "second");
    EXPECT_EQ(g_NodeData.events[1]->command, "tag b");
    EXPECT_EQ(GetNodeEvent("EMPTY_SCRIPT"), "");
    EXPECT_EQ(GetNodeEvent("after_the_blank"), "") << "rows after an empty line are not read";
    // This file ends its lines with CR LF; the CR must not stay on the last cell, or the detail
    // would not compare equal.
    ASSERT_EQ(g_NodeData.tasks.size(), 2u);
    EXPECT_EQ(g_NodeData.tasks[0]->detail, "Detail");
    EXPECT_EQ(g_NodeData.tasks[1]->showCondition, "");
    // The row comes from gen.txt, yet its "dialogue" section puts it into the conversation table.
    ASSERT_EQ(g_NodeData.conversation.size(), 1u);
    EXPECT_EQ(g_NodeData.conversation[0]->start, 0.5f);
    EXPECT_EQ(g_NodeData.conversation[0]->end, 3.0f);
}

TEST_F(NodeDataTest, RowsMergeTheProfileBytesOfTheirPositions)
{
    // The profile bytes are set before the tables are read, because the read is what copies them
    // into the rows. Positions count from 0, so byte 3 belongs to the fourth tag.
    m_state.SetTagValue(3, 200);
    // A piece of a used whole keeps whatever slot its byte holds (owned items of their
    // own are closed up from slot 1 as the rows are read).
    m_state.SetItemState(1, 4);
    // Position 2 is the row "lamp", the whole that lamp_2 at position 1 is a piece of; 99 marks it
    // as used up.
    m_state.SetItemState(2, 99);
    m_state.SetJournalOrder(0, 2);
    NodeFiles files({
        {"text/tags.txt", "tags\nt0\nt1\nt2\nfourth\tignored cell\n"},
        {"text/inventory.txt", "inventory\nkey\tRusty key\nlamp_2\tLamp piece\t1\nlamp\tLamp\t2\nlamp_1\tPiece\n"},
        {"text/journal.txt", "journal\nj_first\t1\nj_never\n"},
    });
    LoadNodeData();
    ASSERT_EQ(g_NodeData.tags.size(), 4u);
    EXPECT_EQ(g_NodeData.tags[3]->slot, 3);
    EXPECT_EQ(GetNodeTag("fourth"), 200);

    const InventoryItem* key = m_bar.Model().FindItem("key");
    const InventoryItem* piece = m_bar.Model().FindItem("lamp_2");
    const InventoryItem* whole = m_bar.Model().FindItem("lamp");
    ASSERT_TRUE(key && piece && whole);
    EXPECT_EQ(key->index, 0);
    EXPECT_EQ(key->pieceCount, 1) << "no third cell: one piece";
    EXPECT_EQ(key->pieceNumber, 0);
    EXPECT_EQ(piece->index, 1);
    EXPECT_EQ(piece->state, 4);
    // The piece number comes from the "_2" at the end of the name, not from a cell. One piece
    // stands before its whole in the file and the other after it, and both get their number.
    EXPECT_EQ(piece->pieceNumber, 2);
    EXPECT_EQ(whole->pieceCount, 2);
    EXPECT_EQ(m_bar.Model().FindItem("lamp_1")->pieceNumber, 1);

    ASSERT_EQ(g_NodeData.journal.size(), 2u);
    EXPECT_EQ(g_NodeData.journal[0]->order, 2);
    EXPECT_TRUE(g_NodeData.journal[0]->hasCondition);
    // Without a second cell the entry has no condition, which is kept apart from having one that
    // is false.
    EXPECT_FALSE(g_NodeData.journal[1]->hasCondition);
}

// A piece count that is no count of pieces reads as one piece, as one above four does,
// so that the item is had once taken: a second "take" leaves it in its slot.
TEST_F(NodeDataTest, PieceCountsOutsideOneToFourReadAsOne)
{
    struct Case {
        const char* cell; // empty: the row has no third cell
        bool warned;
    };
    // The two large values are there for their low 16 bits: 65538 would wrap to 2 and -65535 to 1,
    // both acceptable counts, so the range has to be checked before the number is narrowed.
    const Case cases[] = {
        {"0", true},  {"-2", true}, {"many", true}, {"65538", true},
        {"-65535", true}, {"5", true}, {"1", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("piece count \"") + c.cell + "\"");
        // An empty cell drops the tab as well, so the row really ends after its title.
        const std::string row = *c.cell ? std::string("odd\tOdd\t") + c.cell : "odd\tOdd";
        NodeFiles files({{"text/inventory.txt", "inventory\nfirst\tFirst\n" + row + "\nlast\tLast\n"}});
        // The state is shared by all the cases, and the slots taken in the previous one would
        // otherwise be merged into this read.
        m_state.ClearProgress();
        testing::internal::CaptureStderr();
        LoadNodeData();
        const std::string told = testing::internal::GetCapturedStderr();
        const InventoryItem* odd = m_bar.Model().FindItem("odd");
        ASSERT_NE(odd, nullptr);
        EXPECT_EQ(odd->pieceCount, 1);
        // Comparing with the flag fails the case for a missing warning and for an unwanted one.
        EXPECT_EQ(told.find("warning: inventory: item \"odd\"") != std::string::npos, c.warned) << told;

        // The item is taken again both straight away and after "last" has its slot, so a repeat
        // that moved it would show in the slots below.
        m_loop.AddEvents("take first noshow, take odd noshow, take odd noshow, take last noshow, take odd noshow",
                         nullptr);
        // The bound turns a queue that never empties into a failure instead of a hang.
        for (int i = 0; i < 10 && m_loop.IsBusy(); ++i)
            m_loop.Update(0.01f);
        EXPECT_FALSE(m_loop.IsBusy());
        EXPECT_TRUE(m_bar.Model().HasItem("odd"));
        // Each item's profile byte holds its bar slot, counted from 1, in the order the items were
        // first taken.
        const int slots[3] = {1, 2, 3};
        for (int16_t i = 0; i < 3; ++i)
            EXPECT_EQ(m_state.GetItemState(i), slots[i]) << m_bar.Model().Items()[static_cast<size_t>(i)]->name;
    }
}

// The name field holds 15 characters: the lookups and the item's pictures use the cut
// name, as data made for it expects.
TEST_F(NodeDataTest, ItemNamesAreCutToTheirFifteenCharacterField)
{
    NodeFiles files({{"text/inventory.txt",
                      "inventory\nfifteen_letters\tFits\nsixteen_letters_\tCut\nmuch_longer_name_1\tPiece\n"}});
    LoadNodeData();
    ASSERT_EQ(m_bar.Model().Items().size(), 3u);
    EXPECT_EQ(m_bar.Model().Items()[0]->name, "fifteen_letters");
    EXPECT_EQ(m_bar.Model().Items()[1]->name, "sixteen_letters");
    EXPECT_EQ(m_bar.Model().Items()[2]->name, "much_longer_nam");
    // The number is taken from the name after the cut, so a long piece name loses its place in the
    // whole.
    EXPECT_EQ(m_bar.Model().Items()[2]->pieceNumber, 0) << "the \"_1\" was cut off with the rest";
    // Only the stored name is cut, not the text looked up: the full 16 characters match nothing.
    EXPECT_EQ(m_bar.Model().FindItem("sixteen_letters_"), nullptr);

    m_loop.AddEvents("take sixteen_letters noshow, take fifteen_letters noshow, use sixteen_letters", nullptr);
    for (int i = 0; i < 10 && m_loop.IsBusy(); ++i)
        m_loop.Update(0.01f);
    const InventoryItem* cut = m_bar.Model().FindItem("SIXTEEN_LETTERS");
    ASSERT_NE(cut, nullptr);
    // The item was taken first and so has slot 1; "use" leaves it there and only makes it the
    // consumed item.
    EXPECT_EQ(cut->state, 1);
    EXPECT_EQ(m_bar.Model().ConsumedItem(), cut) << "\"use\" finds it by the cut name";
    ASSERT_NE(cut->icon, nullptr);
    EXPECT_EQ(cut->icon->m_fileName, "inventory\\sixteen_letters_ico.png");
}

TEST_F(NodeDataTest, TagsMirrorTheirLowByteIntoTheProfile)
{
    NodeFiles files({{"text/tags.txt", "tags\na\nb\n"}});
    LoadNodeData();
    // The table keeps the full number while the profile has one byte for it: -1 is stored as 255,
    // and 256 as 0.
    SetNodeTag("B", -1);
    EXPECT_EQ(GetNodeTag("b"), -1);
    EXPECT_EQ(m_state.GetTagValue(1), 255);
    SetNodeTag("b", 256);
    EXPECT_EQ(m_state.GetTagValue(1), 0);
    SetNodeTag("b", -1);
    LoadNodeData();
    EXPECT_EQ(GetNodeTag("b"), 255) << "after the next read only the low byte is left";

    // An unknown name reads as -1, just as a tag set to -1 does, so the profile bytes on both
    // sides of "b" are checked too, to show that nothing was written.
    SetNodeTag("unknown", 5);
    EXPECT_EQ(GetNodeTag("unknown"), -1);
    EXPECT_EQ(m_state.GetTagValue(0), 0);
    EXPECT_EQ(m_state.GetTagValue(2), 0);
}

// Each table gets one row more than its limit, so the last names, item96, tag128 and entry32, are
// the ones to be dropped.
TEST_F(NodeDataTest, RowsBeyondTheProfileArraysAreDropped)
{
    std::string items = "inventory\n", tags = "tags\n", journal = "journal\n";
    for (int i = 0; i < 97; ++i)
        items += "item" + std::to_string(i) + "\tItem\n";
    for (int i = 0; i < 129; ++i)
        tags += "tag" + std::to_string(i) + "\n";
    for (int i = 0; i < 33; ++i)
        journal += "entry" + std::to_string(i) + "\t1\n";
    // Bytes just past each array: journal byte 0 follows the items, item byte 0 the
    // tags, the node byte the journal.
    m_state.SetJournalOrder(0, 7);
    // Slot 1 is also where a lone owned item belongs, so closing up the bar during the read does
    // not change this byte.
    m_state.SetItemState(0, 1);
    m_state.SetNode(3);
    NodeFiles files({{"text/inventory.txt", items}, {"text/tags.txt", tags}, {"text/journal.txt", journal}});
    {
        CWarningCapture capture;
        LoadNodeData();
        EXPECT_EQ(capture.Warnings(WarnArea::kScript),
                  (std::vector<std::string>{"node file: more inventory items than the profile holds (96); row dropped",
                                            "node file: more tags than the profile holds (128); row dropped",
                                            "node file: more journal entries than the profile holds (32); row dropped"}))
            << "one per row dropped";
    }
    EXPECT_EQ(m_bar.Model().FindItem("item96"), nullptr);
    EXPECT_NE(m_bar.Model().FindItem("item95"), nullptr);
    EXPECT_EQ(g_NodeData.tags.size(), 128u);
    EXPECT_EQ(GetNodeTag("tag128"), -1);
    EXPECT_EQ(g_NodeData.journal.size(), 32u);

    // These two calls write tables back to the profile. A kept entry32 would have its order at
    // journal position 32, which is the node byte, and a kept tag128 its value at tag position
    // 128, which is item byte 0.
    UnlockJournalEntries();
    SetNodeTag("tag128", 1);
    EXPECT_EQ(m_state.GetJournalOrder(0), 7);
    EXPECT_EQ(m_state.GetItemState(0), 1);
    EXPECT_EQ(m_state.GetNode(), 3);
}

TEST_F(NodeDataTest, TutorialRows)
{
    NodeFiles files({{"text/tutorial.txt",
                      "tutorial\nplain\t-1\t-1 -1\tText\nplaced\t3\t400 300\tArrow\nbare\t2\n"},
                     {"text/gen.txt", "tutorial\nfirst_bare\t5\n"}});
    LoadNodeData();
    ASSERT_EQ(g_NodeData.tutorial.size(), 4u);
    const TutorialRow& firstBare = *g_NodeData.tutorial[0]; // gen.txt is read first
    EXPECT_EQ(firstBare.tag, "first_bare");
    // No row with a place comes before this one, so it gets -1 for both coordinates.
    EXPECT_EQ(firstBare.x, -1);
    EXPECT_EQ(firstBare.y, -1);
    const TutorialRow& plain = *g_NodeData.tutorial[1];
    EXPECT_EQ(plain.arrow, -1);
    EXPECT_EQ(plain.x, -1);
    EXPECT_EQ(plain.y, -1);
    const TutorialRow& placed = *g_NodeData.tutorial[2];
    EXPECT_EQ(placed.arrow, 3);
    EXPECT_EQ(placed.x, 400);
    EXPECT_EQ(placed.y, 300);
    EXPECT_EQ(placed.text, "Arrow");
    const TutorialRow& bare = *g_NodeData.tutorial[3];
    EXPECT_EQ(bare.arrow, 2);
    EXPECT_EQ(bare.x, 400) << "a row without a place takes the one before it in the file";
    EXPECT_EQ(bare.y, 300);
}

TEST_F(NodeDataTest, PuzzleRowLookup)
{
    NodeFiles files({{"text/puzzles.txt", "puzzles\nshed_list\thog\t7\t3\nmill\twheel\t2\t4\textra\n"}});
    LoadNodeData();
    // The starting values differ from the cells of the row, so a destination that was not written
    // can be told from one that was.
    std::string column2 = "x", column4 = "x", column5 = "kept";
    int16_t column3 = -5;
    GetNodeEvent("SHED_LIST", &column2, &column3, &column4, &column5);
    EXPECT_EQ(column2, "hog");
    EXPECT_EQ(column3, 7);
    EXPECT_EQ(column4, "3");
    EXPECT_EQ(column5, "kept") << "no fifth column: the destination stays";
    // A null destination skips its column; the others are still filled.
    GetNodeEvent("mill", nullptr, nullptr, &column4, &column5);
    EXPECT_EQ(column4, "4");
    EXPECT_EQ(column5, "extra");
    // An unknown name writes to no destination, so the values of the first lookup remain.
    GetNodeEvent("missing", &column2, &column3, &column4, &column5);
    EXPECT_EQ(column2, "hog");
    EXPECT_EQ(column3, 7);
}

TEST_F(NodeDataTest, SubtitleRowsAreAppendedOncePerMovie)
{
    NodeFiles files({{"text/dialogue.txt", "dialogue\nintro\t1\tconstable\tHello.\t0\n"},
                     {"text/outro.txt", "outro\t1\thero\tFirst.\t0\t0.5\t3.0\noutro\t2\thero\tSecond.\t0\t3.5\t6\n\nlost\t1\tx\ty\t0\n"}});
    LoadNodeData();
    for (int showing = 0; showing < 2; ++showing) {
        // This file has no section word: its rows are read from the first line on. The caller
        // opens the stream and closes it again.
        CDataStream* stream = OpenTextFile("text\\outro.txt");
        ASSERT_NE(stream, nullptr);
        AppendConversationRows(stream);
        CloseDataStream(stream);
        // One row from dialogue.txt and two from outro.txt. The second showing finds its rows
        // already held and adds none, and "lost" stays out because it follows an empty line.
        EXPECT_EQ(g_NodeData.conversation.size(), 3u) << "showing " << showing;
    }
    EXPECT_EQ(g_NodeData.conversation[2]->text, "Second.");
    EXPECT_EQ(g_NodeData.conversation[2]->start, 3.5f);
    EXPECT_EQ(g_NodeData.conversation[2]->end, 6.0f);
}

TEST_F(NodeDataTest, GoingToANode)
{
    NodeFiles files({{"text/events.txt", "events\ngame_start\tscene change town_square, fade in\n"},
                     {"text/tags.txt", "tags\ndone\n"}});
    struct Case {
        const char* what;
        int node;        // the profile's node before
        int16_t target;  // -1: "node" without a number
        int nodeAfter;
        std::vector<std::string> queued;
        bool cleared;
        const char* location = "town_hall";
    };
    // Node 0 becomes 1 and runs game_start with the progress kept. A saved node above 0 stays and
    // goes back to the last location. A given number becomes the node, clears the progress and
    // runs game_start as well.
    const Case cases[] = {
        {"new game", 0, -1, 1, {"scene|change|town_square", "fade|in"}, false},
        // The location is read from the profile when the change runs.
        {"saved game", 2, -1, 2, {"fade|out", "scene|change|last_location", "fade|in"}, false},
        {"jump to node 3", 2, 3, 3, {"scene|change|town_square", "fade|in"}, true},
        // A saved location is a name, never script.
        {"saved game, location with a comma", 2, -1, 2, {"fade|out", "scene|change|last_location", "fade|in"}, false, "a,tag done 7"},
        {"saved game, location with a condition", 2, -1, 2, {"fade|out", "scene|change|last_location", "fade|in"}, false, "(0)x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_loop.ClearEvents();
        m_state.SetNode(c.node);
        m_state.SetLastLocation(c.location);
        // Only the profile is set here, and the test never loads the tables itself, so the tag
        // checked below can only come from the read inside GoToNode.
        m_state.SetTagValue(0, 1);
        uint8_t block[64];
        std::memset(block, 1, sizeof block);
        m_state.SetPuzzleState(0, block);
        // Two puzzle states are stored because a jump treats them differently: number 0 is cleared
        // and number 8 survives.
        m_state.SetPuzzleState(8, block);
        GoToNode(c.target);
        EXPECT_EQ(m_state.GetNode(), c.nodeAfter);
        EXPECT_EQ(QueueOf(m_loop), c.queued);
        EXPECT_EQ(m_loop.GetThisObject(), nullptr);
        EXPECT_EQ(GetNodeTag("done"), c.cleared ? 0 : 1) << "the tables are read after the profile changed";
        EXPECT_EQ(m_state.GetPuzzleState(0, block), !c.cleared);
        EXPECT_TRUE(m_state.GetPuzzleState(8, block));
        EXPECT_EQ(m_state.GetLastLocation(), c.cleared ? "" : c.location);
    }
}

// A plain test instead of the fixture, whose bar is still installed when TearDown frees the
// tables.
TEST(NodeData, FreeingAfterTheBarIsGoneLeavesItAlone)
{
    Installed<CGameState> state;
    auto bar = MakeInstalled<CInventoryBar>();
    auto* item = new InventoryItem;
    item->name = "key";
    bar->Model().AddItem(item);
    // Gives the free something to clear, so that the final check could not pass without it.
    g_NodeData.events.push_back(std::make_unique<NodeEvent>());
    bar.reset(); // shutdown deletes the bar before the tables
    FreeNodeData();
    EXPECT_TRUE(g_NodeData.events.empty());
}

TEST(NodeData, MissingFilesAreSkipped)
{
    TempDir empty;
    // The data folder exists but holds no archive, so every node file is missing at once. No bar
    // is installed either, and the load has to cope with both.
    MakeDirs(empty.Path() + "/data");
    CacheIn cache(empty.Path());
    Installed<CGameState> state;
    LoadNodeData();
    EXPECT_TRUE(g_NodeData.events.empty());
    EXPECT_EQ(GetNodeEvent("game_start"), "");
}
