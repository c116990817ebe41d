// The game-data tables: the node files read into process-wide lists (events, tags,
// conversation lines, puzzle rows, tutorial tips, journal entries, tasks), merged with
// the current profile as they are read; inventory rows go to the inventory bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/conversation.h"

struct CDataStream;
class CObjSprite;

struct NodeEvent {
    std::string name;
    std::string command; // a CommandList
};

struct NodeTag {
    std::string name;
    int16_t value = 0; // the profile keeps only the low byte
    int16_t slot = 0;  // row position, 0 to 127
};

struct PuzzleRow {
    std::string name;
    std::string column2;
    int16_t column3 = 0;
    std::string column4; // the screen's save slot as decimal text
    std::string column5;
    bool hasColumn5 = false;
};

struct TutorialRow {
    std::string tag;
    int16_t arrow = -1; // -1 none, 0 to 7 a direction
    int16_t x = -1;     // -1, -1: the default place
    int16_t y = -1;
    std::string text;
};

struct JournalEntry {
    std::string name;
    std::string condition; // a ConditionExpression
    bool hasCondition = false;
    int16_t slot = 0;  // row position, 0 to 31
    int16_t order = 0; // 0 locked, else the unlock order
    CObjSprite* pageSprite = nullptr; // the journal's, created and deleted by it
};

struct TaskRow {
    std::string title;
    std::string showCondition;
    std::string doneCondition;
    std::string detail;
};

// The tables, each in file order and owning its rows.
struct NodeData {
    std::vector<std::unique_ptr<NodeEvent>> events;
    std::vector<std::unique_ptr<NodeTag>> tags;
    std::vector<std::unique_ptr<ConvLine>> conversation;
    std::vector<std::unique_ptr<PuzzleRow>> puzzles;
    std::vector<std::unique_ptr<TutorialRow>> tutorial;
    std::vector<std::unique_ptr<JournalEntry>> journal;
    std::vector<std::unique_ptr<TaskRow>> tasks;
};

extern NodeData g_NodeData;

// The node files in reading order.
constexpr int kNodeFileCount = 9;
extern const char* const kNodeFiles[kNodeFileCount];

void LoadNodeData();
void LoadNodeFile(const char* path);
void FreeNodeData();
// Appends a movie's subtitle rows (dialogue columns, no section word), unless the
// table holds rows of that conversation already.
void AppendConversationRows(CDataStream* stream);

// The command of the first event of that name; empty when there is none.
std::string GetNodeEvent(const char* name);
// The puzzle-row lookup: each given destination is filled; column 5 only when the row
// has one. Without a matching row nothing changes.
void GetNodeEvent(const char* name, std::string* column2, int16_t* column3, std::string* column4,
                  std::string* column5);
// -1 for a tag that no row has.
int16_t GetNodeTag(const char* name);
void SetNodeTag(const char* name, int16_t value);
bool UnlockJournalEntries();
void GoToNode(int16_t node);

// Cuts a table line into its raw cells at runs of tabs and line feeds (no unquoting).
void SplitNodeCells(const char* line, std::vector<std::string>& cells);
// True for a raw first cell that starts a section ("events", "tags", ...).
bool IsNodeSectionWord(const std::string& cell);
// The piece number that an item name implies: 1-4 for "_1" to "_4", else 0.
int16_t PieceNumberOf(const std::string& name);
