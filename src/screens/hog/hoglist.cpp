// The find-the-objects list (see hoglist.h). Every redraw is bounded: a draw is
// repeated while it names an item that cannot be taken, as the game always drew, but
// only when some item can be taken, and after a fixed number of tries the next one
// that can, in file order, is taken instead. A scene with too few choices therefore
// gets a shorter list, never a hang. A new list takes only what can be found (an item
// the scene shows, a set whose every part it shows), as a restored list must be.
#include "screens/hog/hoglist.h"

#include <algorithm>

namespace {

constexpr int kRedrawLimit = 1000;

// The objects an item brings into the list: its set's parts, or itself.
std::vector<int> ObjectsOf(const HogItem& item)
{
    if (item.parts.empty())
        return {item.object};
    std::vector<int> parts = item.parts;
    if (parts.size() > static_cast<size_t>(kHogSetParts))
        parts.resize(kHogSetParts);
    return parts;
}

bool Contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The scene shows the object, so a click can find it (an object that is no item of
// the scene's is left to the data linter, which refuses such set parts).
bool IsShown(const std::vector<HogItem>& items, int object)
{
    const auto item =
        std::find_if(items.begin(), items.end(), [object](const HogItem& i) { return i.object == object; });
    return item == items.end() || item->visible;
}

// Every object the item brings in can be found: the item, or each part of its set.
bool CanBeFound(const std::vector<HogItem>& items, const HogItem& item)
{
    for (const int object : ObjectsOf(item)) {
        if (!IsShown(items, object))
            return false;
    }
    return true;
}

// A draw below count, repeated while it is not acceptable; after the limit, the
// first acceptable value from the last draw on (wrapping). The caller knows that one
// exists.
template <class Acceptable>
int DrawAcceptable(const HogRandom& random, int count, Acceptable acceptable)
{
    int value = DrawBelow(random, count);
    for (int tries = 1; !acceptable(value) && tries < kRedrawLimit; ++tries)
        value = DrawBelow(random, count);
    for (int step = 0; step < count && !acceptable(value); ++step)
        value = (value + 1) % count;
    return value;
}

} // namespace

bool CHogList::HasList(const HogRecord& list)
{
    return list[0] != 0 || list[1] != 0;
}

void CHogList::Clear()
{
    m_entries.clear();
    completedCount = 0;
}

bool CHogList::IsListed(int object) const
{
    for (const HogListEntry& entry : m_entries) {
        if (entry.object == object)
            return true;
    }
    return false;
}

bool CHogList::CanDraw(const HogItem& item, const std::vector<int>& reserved) const
{
    for (const int object : ObjectsOf(item)) {
        if (IsListed(object) || Contains(reserved, object))
            return false;
    }
    return true;
}

void CHogList::AddItem(const HogItem& item, int position, uint8_t foundMask)
{
    const int16_t p = static_cast<int16_t>(position);
    if (item.parts.empty()) {
        m_entries.push_back({item.object, foundMask != 0, p, 1, false});
        if (foundMask != 0)
            ++completedCount;
        return;
    }
    uint8_t bit = 1;
    int unfound = 0;
    for (const int part : ObjectsOf(item)) {
        const bool found = (foundMask & bit) != 0;
        m_entries.push_back({part, found, p, bit, true});
        if (!found)
            ++unfound;
        bit = static_cast<uint8_t>(bit << 1);
    }
    if (unfound == 0)
        ++completedCount;
}

bool CHogList::Build(const std::vector<HogItem>& items, const HogRandom& random, HogRecord* list)
{
    Clear();
    const int itemCount = static_cast<int>(items.size());
    if (itemCount == 0)
        return false;

    // The visible required items (the first two), each at a position of its own.
    int required[kHogRequiredItems] = {-1, -1};
    int requiredPosition[kHogRequiredItems] = {-1, -1};
    bool placed[kHogRequiredItems] = {false, false};
    int requiredCount = 0;
    std::vector<int> reserved; // their objects, which no random draw may bring in
    for (int i = 0; i < itemCount && i < kHogDrawableItems && requiredCount < kHogRequiredItems; ++i) {
        if (!items[i].required || !CanBeFound(items, items[i]))
            continue;
        required[requiredCount] = i;
        // The second one's position is drawn again only while it equals the first one's.
        const int taken = requiredCount == 1 ? requiredPosition[0] : -1;
        requiredPosition[requiredCount] =
            DrawAcceptable(random, kHogPositions, [taken](int position) { return position != taken; });
        for (const int object : ObjectsOf(items[i]))
            reserved.push_back(object);
        ++requiredCount;
    }

    auto drawable = [&](int i) {
        return i < kHogDrawableItems && CanBeFound(items, items[i]) && i != required[0] && i != required[1] &&
               CanDraw(items[i], reserved);
    };

    HogRecord record;
    record.fill(kHogNoItem);
    int filled = 0;
    for (int p = 0; p < kHogPositions; ++p) {
        int chosen = -1;
        for (int k = 0; k < requiredCount && chosen < 0; ++k) {
            if (!placed[k] && requiredPosition[k] == p) {
                placed[k] = true;
                // Two required parts of one set would bring it in twice.
                if (CanDraw(items[required[k]], {}))
                    chosen = required[k];
            }
        }
        if (chosen < 0) {
            bool any = false;
            for (int i = 0; i < itemCount && !any; ++i)
                any = drawable(i);
            if (any) {
                chosen = DrawAcceptable(random, itemCount, drawable);
            } else {
                // No choice is left: a required item still to come takes this place,
                // so that empty positions stay at the end of the list.
                for (int k = 0; k < requiredCount && chosen < 0; ++k) {
                    if (!placed[k]) {
                        placed[k] = true;
                        if (CanDraw(items[required[k]], {}))
                            chosen = required[k];
                    }
                }
            }
        }
        if (chosen < 0)
            continue;
        record[p] = static_cast<uint8_t>(chosen);
        AddItem(items[chosen], p, 0);
        ++filled;
    }
    if (filled == 0) {
        Clear();
        return false;
    }
    *list = record;
    return true;
}

HogRestore CHogList::Restore(const std::vector<HogItem>& items, const HogRecord& list, const HogRecord& found)
{
    Clear();
    if (!HasList(list))
        return HogRestore::NoList;
    std::vector<int> seen;
    bool empty = false;
    int filled = 0;
    for (int p = 0; p < kHogPositions; ++p) {
        const int index = list[p];
        if (index == kHogNoItem) {
            empty = true;
            continue;
        }
        if (empty || index >= static_cast<int>(items.size()))
            return HogRestore::Refused;
        for (const int object : ObjectsOf(items[index])) {
            if (Contains(seen, object))
                return HogRestore::Refused;
            seen.push_back(object);
        }
        ++filled;
    }
    if (filled == 0)
        return HogRestore::Refused;
    for (int p = 0; p < kHogPositions; ++p) {
        if (list[p] != kHogNoItem)
            AddItem(items[list[p]], p, found[p]);
    }
    // A thing still to find that the scene does not show can never be clicked.
    for (const HogListEntry& entry : m_entries) {
        if (!entry.found && !IsShown(items, entry.object)) {
            Clear();
            return HogRestore::Refused;
        }
    }
    // Everything found already: a list that can never complete again stands for none.
    if (IsComplete()) {
        Clear();
        return HogRestore::NoList;
    }
    return HogRestore::Restored;
}

bool CHogList::MarkFound(int entry, HogRecord* found)
{
    if (entry < 0 || entry >= static_cast<int>(m_entries.size()) || m_entries[entry].found)
        return false;
    HogListEntry& e = m_entries[entry];
    e.found = true;
    (*found)[e.position] = static_cast<uint8_t>((*found)[e.position] | e.partBit);
    if (e.isPart && CountUnfoundParts(e.position, *found) != 0)
        return false;
    ++completedCount;
    return true;
}

int CHogList::CountUnfoundParts(int position, const HogRecord& found) const
{
    if (position < 0 || position >= kHogPositions)
        return 0;
    int count = 0;
    for (const HogListEntry& entry : m_entries) {
        if (entry.position == position && (found[position] & entry.partBit) == 0)
            ++count;
    }
    return count;
}

int CHogList::FindEntryAt(int position) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].position == position)
            return static_cast<int>(i);
    }
    return -1;
}

int CHogList::FindUnfound(int object) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].found && m_entries[i].object == object)
            return static_cast<int>(i);
    }
    return -1;
}

bool CHogList::AllFound() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const HogListEntry& e) { return e.found; });
}

int CHogList::FilledPositions() const
{
    int count = 0;
    for (int p = 0; p < kHogPositions; ++p) {
        if (FindEntryAt(p) >= 0)
            ++count;
    }
    return count;
}

int CHogList::HintEntry(const HogRandom& random) const
{
    if (AllFound())
        return -1;
    return DrawAcceptable(random, static_cast<int>(m_entries.size()),
                          [this](int i) { return !m_entries[i].found; });
}

HogPanelLine CHogList::PanelLine(int position, const HogRecord& found, int lastFound) const
{
    HogPanelLine line;
    line.entry = FindEntryAt(position);
    if (line.entry < 0)
        return line;
    const HogListEntry& first = m_entries[line.entry];
    const bool lastHere = lastFound >= 0 && lastFound < static_cast<int>(m_entries.size()) &&
                          m_entries[lastFound].position == position;
    if (!first.isPart) {
        line.shown = !first.found || lastFound == line.entry;
        line.fading = first.found && line.shown;
        return line;
    }
    const int unfound = CountUnfoundParts(position, found);
    if (unfound >= 2)
        line.unfound = unfound;
    line.shown = unfound > 0 || lastHere;
    line.fading = unfound == 0 && lastHere;
    return line;
}
