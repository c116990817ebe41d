// The list of a find-the-objects screen, apart from its scene: drawing sixteen list
// positions among the scene's items (the required ones first placed at random
// positions, a set coming in whole), restoring a stored list and its found masks,
// marking finds, and what the panel shows for each position. The screen describes
// its items by small object numbers of its own and maps them back to its objects.
//
// The stored form is the profile's pair of 16-byte records: the list record holds,
// for each position, the index of the chosen item among the scene's items in file
// order; the found record holds the mask of the found parts of each position.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screens/puzzles/blockfields.h"

constexpr int kHogPositions = 16;
constexpr int kHogRequiredItems = 2;    // at most two items are placed by force
constexpr int kHogSetParts = 8;         // a found mask holds eight parts
// A position left empty because the scene offered fewer than sixteen choices; the
// index 255 is therefore never drawn.
constexpr uint8_t kHogNoItem = 255;
constexpr int kHogDrawableItems = kHogNoItem; // items 0 to 254 can be listed

using HogRecord = std::array<uint8_t, kHogPositions>;
// The draws: the game-wide generator in the game, a scripted sequence in tests.
using HogRandom = PuzzleRandom;

// One item of the scene, in file order.
struct HogItem {
    int object = -1;        // the screen's number for the item's object
    bool visible = true;
    bool required = false;
    // For an item of a set: every object bearing the set's name, in file order (the
    // item itself among them), at most kHogSetParts. Empty for a single item.
    std::vector<int> parts;
};

struct HogListEntry {
    int object = -1;        // the screen's number for the object
    bool found = false;
    int16_t position = 0;   // 0 to 15
    uint8_t partBit = 1;    // its bit in the position's found mask
    bool isPart = false;    // one part of a set
};

// What the panel shows for a position.
struct HogPanelLine {
    bool shown = false;
    int entry = -1;         // the entry whose object names the line
    int unfound = 0;        // for a set with two or more parts to find: their count, else 0
    bool fading = false;    // the name of the last find, at the fading alpha
};

enum class HogRestore {
    Restored,
    NoList,    // the record holds no list (bytes 0 and 1 are zero), or one found to the end
    Refused,   // the record does not fit the scene's items; nothing was restored
};

class CHogList {
public:
    // A record holds a list when its byte 0 or byte 1 is not zero.
    static bool HasList(const HogRecord& list);

    // Draws a new list over the items that can be found (shown, or a set whose every
    // part is shown, since Restore refuses any other); the found masks start empty.
    // False, with no entries and the record untouched, when no position could be
    // filled (no items, or none that can be listed).
    bool Build(const std::vector<HogItem>& items, const HogRandom& random, HogRecord* list);
    // Restores a stored list; found entries are marked and the completed positions
    // counted. A list whose every position is found counts as no list. A record naming
    // an item the scene lacks, the same object twice, an empty position before a filled
    // one, or a thing still to find that is not visible is refused, so that the caller
    // draws anew.
    HogRestore Restore(const std::vector<HogItem>& items, const HogRecord& list, const HogRecord& found);
    void Clear();

    // Marks an entry found and its bit in the found record; true when that completed
    // its position (a single item, or the last part of a set).
    bool MarkFound(int entry, HogRecord* found);
    // Parts at the position whose bit is not set in the found record.
    int CountUnfoundParts(int position, const HogRecord& found) const;
    bool IsListed(int object) const;
    // The first entry at the position, or -1.
    int FindEntryAt(int position) const;
    // The first entry of the object that is not found yet, or -1.
    int FindUnfound(int object) const;
    bool AllFound() const;
    // Positions that hold entries (sixteen unless the scene offered fewer choices).
    int FilledPositions() const;
    // Every filled position is complete.
    bool IsComplete() const { return completedCount >= FilledPositions(); }
    // A random entry still to be found, or -1 when none is left.
    int HintEntry(const HogRandom& random) const;
    // The panel line of a position; lastFound is the entry whose name fades, or -1.
    HogPanelLine PanelLine(int position, const HogRecord& found, int lastFound) const;

    const std::vector<HogListEntry>& Entries() const { return m_entries; }

    int16_t listSize = kHogPositions;
    int16_t completedCount = 0;

private:
    void AddItem(const HogItem& item, int position, uint8_t foundMask);
    bool CanDraw(const HogItem& item, const std::vector<int>& reserved) const;

    std::vector<HogListEntry> m_entries; // in the order added
};
