// The find-the-objects list on its own: seeded lists (sixteen distinct positions, the
// required items at positions of their own, invisible items never drawn, sets whole),
// lists over too few choices or hostile draws that end, restoring with the found
// masks and refusing records that do not fit, a set counted down in the panel, and
// the hint.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/random.h"
#include "screens/hog/hoglist.h"
#include "screens/scripted_random.h"

using puzzle_fixture::Constant;

namespace {

HogRandom Seeded(unsigned int seed)
{
    SeedGameRandom(seed);
    return [] { return GameRandom(); };
}

// Items numbered as their objects: plain ones, then the sets given as lists of item
// indexes (every part an item of its own, each naming all parts).
struct Scene {
    std::vector<HogItem> items;

    Scene& Plain(int count, bool visible = true, bool required = false)
    {
        for (int i = 0; i < count; ++i) {
            HogItem item;
            item.object = static_cast<int>(items.size());
            item.visible = visible;
            item.required = required;
            items.push_back(item);
        }
        return *this;
    }
    Scene& Set(int parts, bool required = false)
    {
        const int first = static_cast<int>(items.size());
        std::vector<int> objects;
        for (int i = 0; i < parts; ++i)
            objects.push_back(first + i);
        for (int i = 0; i < parts; ++i) {
            HogItem item;
            item.object = first + i;
            item.required = required && i == 0;
            item.parts = objects;
            items.push_back(item);
        }
        return *this;
    }
};

HogRecord Record(std::initializer_list<int> leading, int rest = kHogNoItem)
{
    HogRecord record;
    record.fill(static_cast<uint8_t>(rest));
    int p = 0;
    for (const int value : leading)
        record[p++] = static_cast<uint8_t>(value);
    return record;
}

// The position's objects, as the list holds them.
std::vector<int> ObjectsAt(const CHogList& list, int position)
{
    std::vector<int> objects;
    for (const HogListEntry& entry : list.Entries()) {
        if (entry.position == position)
            objects.push_back(entry.object);
    }
    return objects;
}

// What the panel would show, in position order: "name" for the entry's object number,
// "(n)" for a count, "~" for the fading name, "-" for a position showing nothing.
std::string Panel(const CHogList& list, const HogRecord& found, int lastFound)
{
    std::string text;
    for (int p = 0; p < kHogPositions; ++p) {
        const HogPanelLine line = list.PanelLine(p, found, lastFound);
        if (line.entry < 0)
            break;
        if (!text.empty())
            text += ' ';
        if (!line.shown) {
            text += '-';
            continue;
        }
        text += std::to_string(list.Entries()[line.entry].object);
        if (line.unfound > 0) {
            text += '(';
            text += std::to_string(line.unfound);
            text += ')';
        }
        if (line.fading)
            text += "~";
    }
    return text;
}

TEST(HogList, SeededListsKeepTheirRules)
{
    // 24 plain items (two of them invisible), two required ones and a set of three.
    Scene scene;
    scene.Plain(10).Plain(2, false).Plain(12).Plain(1, true, true).Plain(1, true, true).Set(3);
    const std::set<int> invisible = {10, 11};
    std::set<std::string> lists;
    for (unsigned int seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        CHogList list;
        HogRecord record{};
        ASSERT_TRUE(list.Build(scene.items, Seeded(seed), &record));
        std::set<int> objects;
        int requiredAt[2] = {-1, -1};
        for (int p = 0; p < kHogPositions; ++p) {
            const int index = record[p];
            ASSERT_LT(index, static_cast<int>(scene.items.size()));
            EXPECT_EQ(invisible.count(index), 0u) << "an invisible item is never drawn";
            const std::vector<int> at = ObjectsAt(list, p);
            const std::vector<int>& parts = scene.items[index].parts;
            EXPECT_EQ(at, parts.empty() ? std::vector<int>{index} : parts) << "position " << p;
            for (const int object : at)
                EXPECT_TRUE(objects.insert(object).second) << "object " << object << " listed twice";
            if (index == 24 || index == 25)
                requiredAt[index - 24] = p;
        }
        EXPECT_GE(requiredAt[0], 0) << "the required items are always listed";
        EXPECT_GE(requiredAt[1], 0);
        EXPECT_EQ(list.completedCount, 0);
        EXPECT_EQ(list.FilledPositions(), kHogPositions);
        lists.insert(std::string(record.begin(), record.end()));

        // The same seed draws the same list.
        CHogList again;
        HogRecord second{};
        ASSERT_TRUE(again.Build(scene.items, Seeded(seed), &second));
        EXPECT_EQ(second, record);
    }
    EXPECT_GT(lists.size(), 250u) << "seeds give different lists";
}

// The second required item takes the position drawn after the first one's, drawn again
// only while the two are equal: the same draws give the same list.
TEST(HogList, TheSecondRequiredPositionIsRedrawnOnlyWhileItMatchesTheFirst)
{
    Scene scene;
    scene.Plain(1, true, true).Plain(1, true, true).Plain(18);
    struct Case {
        const char* name;
        std::vector<int> draws;
        int second;
    };
    const Case cases[] = {
        {"two different positions", {5, 9, 3}, 9},
        {"the same position twice, then another", {5, 5, 12, 3}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHogList list;
        HogRecord record{};
        ASSERT_TRUE(list.Build(scene.items, puzzle_fixture::Cycle(c.draws), &record));
        EXPECT_EQ(record[5], 0) << "the first required item";
        EXPECT_EQ(record[c.second], 1) << "the second required item";
    }
}

TEST(HogList, SetPartsTakeOneBitEach)
{
    Scene scene;
    scene.Set(3, true).Plain(20);
    CHogList list;
    HogRecord record{};
    ASSERT_TRUE(list.Build(scene.items, Seeded(7), &record));
    int position = -1;
    for (int p = 0; p < kHogPositions; ++p) {
        if (record[p] == 0)
            position = p;
    }
    ASSERT_GE(position, 0) << "the required set is listed under the index of its required item";
    std::vector<int> bits;
    for (const HogListEntry& entry : list.Entries()) {
        if (entry.position == position) {
            bits.push_back(entry.partBit);
            EXPECT_TRUE(entry.isPart);
        }
    }
    EXPECT_EQ(bits, (std::vector<int>{1, 2, 4}));
}

// Draws that could spin for ever end, and what can be drawn is drawn.
TEST(HogList, DrawsEndOverFewChoicesAndHostileSources)
{
    struct Case {
        const char* name;
        Scene scene;
        HogRandom random;
        bool built;
        HogRecord record;
    };
    Scene five;
    five.Plain(2).Plain(1, false).Plain(2);
    Scene requiredLate;
    requiredLate.Plain(3).Plain(1, true, true);
    Scene twenty;
    twenty.Plain(20);
    Scene twoRequired;
    twoRequired.Plain(1, true, true).Plain(1, true, true).Plain(18);
    Scene hidden;
    hidden.Plain(4, false);
    Scene sameSet; // both required items are parts of one set
    sameSet.Set(2).Plain(16);
    sameSet.items[0].required = sameSet.items[1].required = true;
    const Case cases[] = {
        {"five items, one invisible: four positions, the rest empty", five, Constant(0), true,
         Record({0, 1, 3, 4})},
        {"a required item whose position lies past the choices moves up", requiredLate, Constant(15), true,
         Record({0, 1, 2, 3})},
        {"a source that always gives 0 takes the next item each time", twenty, Constant(0), true,
         Record({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"two required items drawn to one position part", twoRequired, Constant(5), true,
         Record({5, 6, 7, 8, 9, 0, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18})},
        {"nothing visible: no list", hidden, Constant(3), false, HogRecord{}},
        {"two required parts of one set bring it in once", sameSet, Constant(0), true,
         Record({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHogList list;
        HogRecord record{};
        EXPECT_EQ(list.Build(c.scene.items, c.random, &record), c.built);
        EXPECT_EQ(record, c.record);
        std::set<int> objects;
        for (const HogListEntry& entry : list.Entries())
            EXPECT_TRUE(objects.insert(entry.object).second) << "object " << entry.object << " listed twice";
    }
    CHogList none;
    HogRecord untouched = Record({9});
    EXPECT_FALSE(none.Build({}, Constant(0), &untouched)) << "a scene without items";
    EXPECT_EQ(untouched, Record({9}));
}

// A set with a part the scene does not show can never be completed, and a stored list
// holding it is refused on the next visit: no new list takes it, drawn or required.
TEST(HogList, ASetWithAPartNotShownIsNeverListedSoEveryNewListRestores)
{
    Scene drawn;
    drawn.Plain(20).Set(3);
    drawn.items[22].visible = false; // the set's third part
    Scene required;
    required.Set(3, true).Plain(20);
    required.items[2].visible = false;
    for (const Scene* scene : {&drawn, &required}) {
        const int setAt = scene == &drawn ? 20 : 0;
        for (unsigned int seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(seed);
            CHogList list;
            HogRecord record{};
            ASSERT_TRUE(list.Build(scene->items, Seeded(seed), &record));
            EXPECT_EQ(list.FilledPositions(), kHogPositions);
            for (const HogListEntry& entry : list.Entries())
                ASSERT_FALSE(entry.object >= setAt && entry.object < setAt + 3) << "the set was listed";
            CHogList again;
            EXPECT_EQ(again.Restore(scene->items, record, HogRecord{}), HogRestore::Restored);
        }
    }
}

TEST(HogList, RestoresTheListWithItsFinds)
{
    Scene scene;
    scene.Plain(16).Set(3);
    // Positions 0 to 14 hold items 0 to 14, position 15 the set (stored under its
    // second part); item 3 and the set's first and third parts were found.
    HogRecord listRecord = Record({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17});
    HogRecord found{};
    found[3] = 1;
    found[15] = 1 | 4;
    CHogList list;
    ASSERT_EQ(list.Restore(scene.items, listRecord, found), HogRestore::Restored);
    EXPECT_EQ(list.completedCount, 1);
    EXPECT_EQ(ObjectsAt(list, 15), (std::vector<int>{16, 17, 18}));
    EXPECT_EQ(list.CountUnfoundParts(15, found), 1);
    EXPECT_TRUE(list.Entries()[list.FindEntryAt(3)].found);
    EXPECT_EQ(list.FindUnfound(3), -1);
    EXPECT_EQ(list.FindUnfound(16), -1);
    EXPECT_EQ(list.FindUnfound(17), list.FindEntryAt(15) + 1);

    // Finding the last part completes its position; the panel forgets it.
    EXPECT_TRUE(list.MarkFound(list.FindUnfound(17), &found));
    EXPECT_EQ(found[15], 7);
    EXPECT_EQ(list.completedCount, 2);
    EXPECT_FALSE(list.MarkFound(list.FindEntryAt(3), &found)) << "an entry is found once";
    EXPECT_EQ(list.completedCount, 2);

    // A record with no list, one found to the end, and records that do not fit the scene.
    EXPECT_EQ(list.Restore(scene.items, Record({0, 0, 5}, 0), found), HogRestore::NoList);
    HogRecord allFound;
    allFound.fill(1);
    allFound[15] = 7;
    EXPECT_EQ(list.Restore(scene.items, listRecord, allFound), HogRestore::NoList);
    EXPECT_TRUE(list.Entries().empty()) << "nothing listed that could never complete";
    EXPECT_EQ(list.completedCount, 0);
    allFound[15] = 3;
    EXPECT_EQ(list.Restore(scene.items, listRecord, allFound), HogRestore::Restored) << "one part left to find";
    struct Refused {
        const char* name;
        HogRecord record;
    };
    const Refused refused[] = {
        {"an index past the scene's items", Record({0, 1, 19})},
        {"one item twice", Record({0, 1, 1})},
        {"two parts of one set", Record({0, 16, 18})},
        {"an empty position before a filled one", Record({0, kHogNoItem, 2})},
        {"no position filled", Record({})},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(list.Restore(scene.items, r.record, HogRecord{}), HogRestore::Refused);
        EXPECT_TRUE(list.Entries().empty());
        EXPECT_EQ(list.completedCount, 0);
    }
    EXPECT_EQ(list.Restore(scene.items, Record({4, 2}), HogRecord{}), HogRestore::Restored)
        << "a short list ending in empty positions";
    EXPECT_EQ(list.FilledPositions(), 2);
}

TEST(HogList, APanelCountsASetDown)
{
    Scene scene;
    scene.Plain(1).Set(3);
    CHogList list;
    HogRecord found{};
    ASSERT_EQ(list.Restore(scene.items, Record({0, 2}), found), HogRestore::Restored);
    EXPECT_EQ(Panel(list, found, -1), "0 1(3)");
    const int second = list.FindUnfound(2);
    list.MarkFound(second, &found);
    EXPECT_EQ(Panel(list, found, second), "0 1(2)") << "a part found: the count falls";
    list.MarkFound(list.FindUnfound(1), &found);
    EXPECT_EQ(Panel(list, found, -1), "0 1") << "one part left: the name alone";
    EXPECT_EQ(list.completedCount, 0);
    const int last = list.FindUnfound(3);
    EXPECT_TRUE(list.MarkFound(last, &found));
    EXPECT_EQ(list.completedCount, 1) << "complete only with its third part";
    EXPECT_EQ(Panel(list, found, last), "0 1~") << "the set's name fades";
    EXPECT_EQ(Panel(list, found, -1), "0 -");
    const int single = list.FindEntryAt(0);
    list.MarkFound(single, &found);
    EXPECT_EQ(Panel(list, found, single), "0~ -") << "a newer find: the set's name is gone at once";
    EXPECT_TRUE(list.IsComplete());
}

TEST(HogList, TheHintPointsAtAThingStillToFind)
{
    Scene scene;
    scene.Plain(16);
    CHogList list;
    HogRecord found{};
    ASSERT_EQ(list.Restore(scene.items, Record({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), found),
              HogRestore::Restored);
    for (int i = 0; i < 15; ++i)
        list.MarkFound(i, &found);
    EXPECT_EQ(list.HintEntry(Constant(0)), 15) << "a source stuck on a found entry";
    EXPECT_EQ(list.HintEntry(Seeded(3)), 15);
    list.MarkFound(15, &found);
    EXPECT_EQ(list.HintEntry(Constant(0)), -1) << "everything found: no hint";
    CHogList empty;
    EXPECT_EQ(empty.HintEntry(Constant(0)), -1);
}

} // namespace
