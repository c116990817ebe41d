// Reading the node files. A row's position in the inventory, tags and journal sections
// is its index into the profile arrays, so rows beyond those arrays are dropped with a
// warning instead of reaching into the neighbouring profile fields.
#include "script/nodedata.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/warning.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "script/numbers.h"
#include "script/scriptwarnings.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

// Turns tab-separated text tables into lists in memory, answers lookups by name and starts a
// node's script. LoadNodeData empties the lists and reads the files in turn; each line is cut by
// SplitNodeCells and is either a section word, which sets where the next rows go, or a row for
// FileReader::AddRow. Items, tags and journal entries copy their saved state from the profile
// while they are read, so the profile must be set before loading, as GoToNode does. Later tag and
// journal changes are written to both the row and the profile. Row pointers last until the next
// FreeNodeData.
NodeData g_NodeData;

// Hands out the live table, not a copy: FreeNodeData empties it and AppendConversationRows adds to
// it under the caller.
const std::vector<std::unique_ptr<ConvLine>>& ConversationRows()
{
    return g_NodeData.conversation;
}

// The section words inside a file decide what its rows are, not the file's name. Order still
// matters for duplicates, since the lookups by name return the first match.
const char* const kNodeFiles[kNodeFileCount] = {
    "text\\gen.txt",      "text\\events.txt",  "text\\inventory.txt",
    "text\\tags.txt",     "text\\puzzles.txt", "text\\dialogue.txt",
    "text\\journal.txt",  "text\\tutorial.txt", "text\\tasks.txt",
};

namespace {

enum class Section { None, Events, Inventory, Tags, Dialogue, Puzzles, Tutorial, Journal, Tasks };

// The cell is compared whole and raw, without regard to case, so a data row whose first cell is a
// bare section word such as tags would start that section instead.
Section SectionOf(const std::string& cell)
{
    static const struct {
        const char* word;
        Section section;
    } kWords[] = {
        {"events", Section::Events},     {"inventory", Section::Inventory},
        {"tags", Section::Tags},         {"dialogue", Section::Dialogue},
        {"puzzles", Section::Puzzles},   {"tutorial", Section::Tutorial},
        {"journal", Section::Journal},   {"tasks", Section::Tasks},
    };
    for (const auto& entry : kWords) {
        if (EqualsNoCase(cell, entry.word))
            return entry.section;
    }
    return Section::None;
}

// Cell k (0-based) unquoted, or empty when the line has fewer cells.
std::string Cell(const std::vector<std::string>& cells, size_t k)
{
    std::string text;
    if (k < cells.size())
        CopyUnquoted(text, cells[k].c_str());
    return text;
}

// Serves both the node files and a movie's subtitle rows. Missing cells give empty texts, and
// missing times read as 0.
std::unique_ptr<ConvLine> MakeConvLine(const std::vector<std::string>& cells)
{
    auto line = std::make_unique<ConvLine>();
    line->conversation = Cell(cells, 0);
    line->lineId = Cell(cells, 1);
    line->speaker = Cell(cells, 2);
    line->text = Cell(cells, 3);
    // Cell 5 is unused.
    line->start = ReadFloat(Cell(cells, 5));
    line->end = ReadFloat(Cell(cells, 6));
    return line;
}

// Lives for one file: the section and the row count do not carry over to the next file.
struct FileReader {
    Section section = Section::None;
    int row = 0;
    // A tip row without a position takes the one of the tip row before it in this file.
    int16_t tipX = -1;
    int16_t tipY = -1;

    void AddRow(const std::vector<std::string>& cells);
    void AddEvent(const std::vector<std::string>& cells);
    void AddItem(const std::vector<std::string>& cells);
    void AddTag(const std::vector<std::string>& cells);
    void AddPuzzle(const std::vector<std::string>& cells);
    void AddTutorial(const std::vector<std::string>& cells);
    void AddJournal(const std::vector<std::string>& cells);
    void AddTask(const std::vector<std::string>& cells);
};

void FileReader::AddRow(const std::vector<std::string>& cells)
{
    switch (section) {
    case Section::Events: AddEvent(cells); break;
    case Section::Inventory: AddItem(cells); break;
    case Section::Tags: AddTag(cells); break;
    case Section::Dialogue: g_NodeData.conversation.push_back(MakeConvLine(cells)); break;
    case Section::Puzzles: AddPuzzle(cells); break;
    case Section::Tutorial: AddTutorial(cells); break;
    case Section::Journal: AddJournal(cells); break;
    case Section::Tasks: AddTask(cells); break;
    // Rows ahead of a file's first section word are ignored and not counted.
    case Section::None: return;
    }
    // Dropped rows count as well, so the number stays the position in the section, and once a
    // limit is reached the rest of that section is dropped too.
    ++row;
}

void FileReader::AddEvent(const std::vector<std::string>& cells)
{
    auto event = std::make_unique<NodeEvent>();
    event->name = Cell(cells, 0);
    event->command = Cell(cells, 1);
    g_NodeData.events.push_back(std::move(event));
}

void FileReader::AddItem(const std::vector<std::string>& cells)
{
    if (row >= kItemSlots) {
        Warn(WarnArea::kScript, "node file: more inventory items than the profile holds (%d); row dropped", kItemSlots);
        return;
    }
    auto item = std::make_unique<InventoryItem>();
    // The name field holds 15 characters: the pictures and the lookups use the cut name.
    item->name = Cell(cells, 0).substr(0, kItemNameSize - 1);
    item->displayText = Cell(cells, 1);
    // Saturated, so that a huge count does not wrap into one the bar accepts.
    item->pieceCount = cells.size() > 2 ? static_cast<int16_t>(std::clamp<int>(ReadInteger(Cell(cells, 2)),
                                                                              INT16_MIN, INT16_MAX))
                                        : 1;
    // Taken from the cut name, so the suffix must fit into the 15 characters: "longpuzzlename_1"
    // has 16, is cut to "longpuzzlename_" and counts as no piece.
    item->pieceNumber = PieceNumberOf(item->name);
    item->index = static_cast<int16_t>(row);
    // The saved state is found by row position, not by name, so the index must be set first.
    // Without a profile the state is 0.
    item->state = g_GameState ? static_cast<int16_t>(g_GameState->GetItemState(item->index)) : 0;
    // The inventory model takes over the item; when there is no bar, the unique_ptr deletes it
    // here.
    if (g_InventoryBar)
        g_InventoryBar->Model().AddItem(item.release());
}

void FileReader::AddTag(const std::vector<std::string>& cells)
{
    if (row >= kTagSlots) {
        Warn(WarnArea::kScript, "node file: more tags than the profile holds (%d); row dropped", kTagSlots);
        return;
    }
    auto tag = std::make_unique<NodeTag>();
    tag->name = Cell(cells, 0);
    tag->slot = static_cast<int16_t>(row);
    // The saved value belongs to the slot, not to the name: moving a row in the tags section gives
    // the tag another tag's saved value.
    tag->value = g_GameState ? static_cast<int16_t>(g_GameState->GetTagValue(tag->slot)) : 0;
    g_NodeData.tags.push_back(std::move(tag));
}

void FileReader::AddPuzzle(const std::vector<std::string>& cells)
{
    auto puzzle = std::make_unique<PuzzleRow>();
    puzzle->name = Cell(cells, 0);
    puzzle->column2 = Cell(cells, 1);
    puzzle->column3 = static_cast<int16_t>(ReadInteger(Cell(cells, 2)));
    puzzle->column4 = Cell(cells, 3);
    // Tells a missing fifth cell from an empty one, so that the puzzle lookup can leave the
    // caller's text alone when there is none.
    puzzle->hasColumn5 = cells.size() > 4;
    puzzle->column5 = Cell(cells, 4);
    g_NodeData.puzzles.push_back(std::move(puzzle));
}

void FileReader::AddTutorial(const std::vector<std::string>& cells)
{
    auto tip = std::make_unique<TutorialRow>();
    tip->tag = Cell(cells, 0);
    if (cells.size() > 1)
        tip->arrow = static_cast<int16_t>(ReadInteger(Cell(cells, 1)));
    if (cells.size() > 2) {
        std::string x, y;
        SplitTokens(Cell(cells, 2).c_str(), " ", &x, &y);
        tipX = static_cast<int16_t>(ReadInteger(x));
        tipY = static_cast<int16_t>(ReadInteger(y));
    }
    tip->x = tipX;
    tip->y = tipY;
    tip->text = Cell(cells, 3);
    g_NodeData.tutorial.push_back(std::move(tip));
}

void FileReader::AddJournal(const std::vector<std::string>& cells)
{
    if (row >= kJournalSlots) {
        Warn(WarnArea::kScript, "node file: more journal entries than the profile holds (%d); row dropped",
             kJournalSlots);
        return;
    }
    auto entry = std::make_unique<JournalEntry>();
    entry->name = Cell(cells, 0);
    // An entry without a second cell has no condition and is passed over by UnlockJournalEntries.
    entry->hasCondition = cells.size() > 1;
    entry->condition = Cell(cells, 1);
    entry->slot = static_cast<int16_t>(row);
    // A nonzero order from the profile means that the entry is already unlocked, and it keeps its
    // place.
    entry->order = g_GameState ? static_cast<int16_t>(g_GameState->GetJournalOrder(entry->slot)) : 0;
    g_NodeData.journal.push_back(std::move(entry));
}

// Tasks have no slot in the profile, so their number needs no limit here.
void FileReader::AddTask(const std::vector<std::string>& cells)
{
    auto task = std::make_unique<TaskRow>();
    task->title = Cell(cells, 0);
    task->showCondition = Cell(cells, 1);
    task->doneCondition = Cell(cells, 2);
    task->detail = Cell(cells, 3);
    g_NodeData.tasks.push_back(std::move(task));
}

// The first match wins, and a null name is looked up as an empty one. The table keeps ownership of
// the row.
NodeTag* FindTag(const char* name)
{
    for (const auto& tag : g_NodeData.tags) {
        if (EqualsNoCase(tag->name, name ? name : ""))
            return tag.get();
    }
    return nullptr;
}

} // namespace

// A run of separators counts as one, so "a", two tabs and "b" give two cells, not three: a column
// left empty in the middle of a row moves the later ones to the left. A null or blank line gives
// no cells, which the readers take as the end of the data.
void SplitNodeCells(const char* line, std::vector<std::string>& cells)
{
    cells.clear();
    const char* p = line ? line : "";
    while (*p) {
        while (*p == '\t' || *p == '\n')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != '\t' && *p != '\n')
            ++p;
        cells.emplace_back(start, p);
    }
}

bool IsNodeSectionWord(const std::string& cell)
{
    return SectionOf(cell) != Section::None;
}

// The mark may stand anywhere in the name and "_1" is tested first, so "map_2" gives 2, but both
// "map_12" and "a_2_1" give 1.
int16_t PieceNumberOf(const std::string& name)
{
    static const char* const kParts[] = {"_1", "_2", "_3", "_4"};
    for (int16_t k = 0; k < 4; ++k) {
        if (name.find(kParts[k]) != std::string::npos)
            return static_cast<int16_t>(k + 1);
    }
    return 0;
}

// Adds to the tables without clearing them; a file that cannot be opened adds nothing and gives no
// warning.
void LoadNodeFile(const char* path)
{
    CDataStream* stream = OpenTextFile(path);
    if (!stream)
        return;
    FileReader reader;
    std::vector<std::string> cells;
    char buffer[kNodeLineSize];
    while (ReadTextLine(buffer, sizeof buffer, stream)) {
        SplitNodeCells(buffer, cells);
        if (cells.empty())
            break; // an empty line ends the file
        const Section section = SectionOf(cells[0]);
        if (section != Section::None) {
            reader.section = section;
            // Each section word starts again at position 0, even when the section has appeared
            // before, so the rows of a section with profile slots must stand together under one
            // word; a second block would share the first one's slots.
            reader.row = 0;
        } else {
            reader.AddRow(cells);
        }
    }
    CloseDataStream(stream);
}

namespace {

// The profile's item slots closed up against the rows just read (only the table tells
// a piece from an item of its own), so that the grid draws every owned item; the
// model's items take the slots the profile now holds.
void CloseUpItemSlots(CInventoryModel& items)
{
    if (!g_GameState)
        return;
    ItemRows rows;
    // Slots that no row claims stay marked as unused.
    rows.fill(kItemRowUnused);
    for (const auto& item : items.Items()) {
        if (item->index < 0 || item->index >= kItemSlots)
            continue;
        // A piece records the index of its whole: when the model names item 4 as the whole of item
        // 6, rows[6] becomes 4. A piece whose whole is not found, or is itself a piece, is marked
        // as having none.
        const InventoryItem* whole = item->pieceNumber != 0 ? items.FindWholeItem(item->name.c_str()) : nullptr;
        if (item->pieceNumber == 0)
            rows[item->index] = kItemRowOwn;
        else
            rows[item->index] = whole && whole->pieceNumber == 0 ? whole->index : kItemRowNoWhole;
    }
    if (!g_GameState->CompactItemSlots(rows))
        return;
    // AddItem copied these states before the slots were closed up, so they are read again.
    for (const auto& item : items.Items())
        item->state = static_cast<int16_t>(g_GameState->GetItemState(item->index));
}

} // namespace

void LoadNodeData()
{
    // Without this a second load would append every table to its old rows.
    FreeNodeData();
    for (const char* path : kNodeFiles)
        LoadNodeFile(path);
    // Done after all the files, when every item row is known. Relinking comes last so that it runs
    // on the states that CloseUpItemSlots has read again.
    if (g_InventoryBar) {
        CInventoryModel& items = g_InventoryBar->Model();
        items.DetachStrayPieces();
        CloseUpItemSlots(items);
        items.RelinkPieces();
    }
}

void FreeNodeData()
{
    // A tip shows one of the rows about to go (a "node" jump run by the click that
    // closed it, while it fades out): it ends here rather than draw freed rows.
    if (g_Tutorial && g_Tutorial->step)
        g_Tutorial->Finish();
    g_NodeData.conversation.clear();
    // At shutdown the bar is deleted first, and it freed its items itself.
    if (g_InventoryBar)
        g_InventoryBar->Model().FreeItems();
    g_NodeData.events.clear();
    // This does not delete the entries' page sprites, which belong to the journal.
    g_NodeData.journal.clear();
    g_NodeData.tasks.clear();
    g_NodeData.tags.clear();
    g_NodeData.puzzles.clear();
    g_NodeData.tutorial.clear();
}

// Reads up to the first blank line or the end and leaves the stream open for the caller to close.
void AppendConversationRows(CDataStream* stream)
{
    if (!stream)
        return;
    // A movie shown again must not add its rows a second time: the subtitles would run
    // on into the old copies.
    std::set<std::string> present;
    for (const auto& line : g_NodeData.conversation) {
        std::string key = line->conversation;
        // Lowered here and below, so that names differing only in case count as the same
        // conversation, as in the other lookups.
        for (char& c : key)
            c = LowerAscii(c);
        present.insert(key);
    }
    std::vector<std::string> cells;
    char buffer[kNodeLineSize];
    while (ReadTextLine(buffer, sizeof buffer, stream)) {
        SplitNodeCells(buffer, cells);
        if (cells.empty())
            break;
        std::unique_ptr<ConvLine> line = MakeConvLine(cells);
        std::string key = line->conversation;
        for (char& c : key)
            c = LowerAscii(c);
        // The set holds just the conversations known before reading and is not extended in the
        // loop; otherwise only the first row of a new conversation would be kept.
        if (present.count(key) == 0)
            g_NodeData.conversation.push_back(std::move(line));
    }
}

// Returns a copy, so the command outlives a reload of the tables. An unknown name gives a warning
// and an empty command list.
std::string GetNodeEvent(const char* name)
{
    for (const auto& event : g_NodeData.events) {
        if (EqualsNoCase(event->name, name ? name : ""))
            return event->command;
    }
    WarnInScript(std::string("no event \"") + (name ? name : "") + "\"");
    return std::string();
}

// Searches the puzzle rows, unlike the one-argument form, which searches the events. Null
// destinations are skipped.
void GetNodeEvent(const char* name, std::string* column2, int16_t* column3, std::string* column4,
                  std::string* column5)
{
    for (const auto& puzzle : g_NodeData.puzzles) {
        if (!EqualsNoCase(puzzle->name, name ? name : ""))
            continue;
        if (column2)
            *column2 = puzzle->column2;
        if (column3)
            *column3 = puzzle->column3;
        if (column4)
            *column4 = puzzle->column4;
        if (column5 && puzzle->hasColumn5)
            *column5 = puzzle->column5;
        return;
    }
    DebugNote(WarnArea::kScript, "no puzzle row \"%s\"", name ? name : "");
}

// The result alone does not tell a missing tag from one set to -1; only the missing one gives a
// warning.
int16_t GetNodeTag(const char* name)
{
    if (const NodeTag* tag = FindTag(name))
        return tag->value;
    WarnInScript(std::string("no tag \"") + (name ? name : "") + "\"");
    return -1;
}

void SetNodeTag(const char* name, int16_t value)
{
    NodeTag* tag = FindTag(name);
    if (!tag) {
        WarnInScript(std::string("no tag \"") + (name ? name : "") + "\"");
        return;
    }
    // The row keeps the whole value while the profile keeps its low byte, so 300 reads as 300
    // until the next load and as 44 after it.
    tag->value = value;
    if (g_GameState)
        g_GameState->SetTagValue(tag->slot, value);
}

bool UnlockJournalEntries()
{
    // Orders run from 1 without gaps, so the next one is the unlocked count plus one: with orders
    // 2, 0 and 1 it is 3.
    int next = 1;
    for (const auto& entry : g_NodeData.journal) {
        if (entry->order != 0)
            ++next;
    }
    bool changed = false;
    for (const auto& entry : g_NodeData.journal) {
        // An unlocked entry is not tested again, so it stays unlocked when its condition later
        // turns false. Entries that unlock in the same call are numbered in file order.
        if (entry->order != 0 || !entry->hasCondition || !EvaluateCondition(entry->condition.c_str()))
            continue;
        entry->order = static_cast<int16_t>(next);
        if (g_GameState)
            g_GameState->SetJournalOrder(entry->slot, next);
        ++next;
        changed = true;
    }
    return changed;
}

void GoToNode(int16_t node)
{
    if (!g_GameState)
        return;
    std::string script;
    // -1 means to continue: a profile with a node above 0 keeps its progress and returns to its
    // last location, while one without starts at node 1.
    if (node == -1 && g_GameState->GetNode() > 0) {
        LoadNodeData();
        // "fade out, scene change last_location, fade in": the location comes from the
        // save file when the change runs, and is never read as script (a "," or a
        // bracket in it would run commands of its own); a scene that is no location
        // is not entered.
        if (g_EventLoop)
            g_EventLoop->AddEvents("fade out, scene change last_location, fade in", nullptr);
        return;
    } else {
        if (node == -1) {
            g_GameState->SetNode(1);
        } else {
            // Only the low byte is kept, so 257 becomes node 1. The progress is cleared before the
            // load because the rows copy it from the profile as they are read.
            g_GameState->SetNode(node & 0xFF);
            g_GameState->ClearProgress();
        }
        LoadNodeData();
        // Looked up after the load, so it comes from the tables just read; without such an event
        // the script is empty.
        script = GetNodeEvent("game_start");
    }
    if (g_EventLoop)
        g_EventLoop->AddEvents(script.c_str(), nullptr);
}
