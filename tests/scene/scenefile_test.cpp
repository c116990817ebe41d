// Scene files through the game's reader, from packed archives: the chunk loop and its
// edge cases, the popup layout, the object limit, texts longer than the reader keeps,
// the byte layout of every class chunk, and the object factory.
#include <gtest/gtest.h>

#include <functional>

#include "objects/objanim.h"
#include "objects/objbink.h"
#include "objects/objhotspot.h"
#include "objects/objitem.h"
#include "objects/objparticles.h"
#include "objects/objpath.h"
#include "objects/objsprite.h"
#include "scene_fixture.h"
#include "script/eventloop.h"
#include "support/managers.h"

using namespace testing_support;

namespace {

// An object of the sprite family with a picture, or none ("").
std::string Sprite(const std::string& file, float x, float y, float z, const std::string& more = "")
{
    // The extra text goes in just before "end", so it must consist of whole lines, each with its
    // own line break.
    return "object 2DOB\n  file \"" + file + "\"\n  position " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(z) + "\n" + more + "end\n";
}

// Spells the tags in list order, highest byte first, with a space after each, so that one string
// comparison checks both classes and order, as in "2DOB SPOT ".
std::string Types(const CScene& scene)
{
    std::string types;
    for (const auto& object : scene.Objects()) {
        const uint32_t t = object->GetTypeTag();
        types += std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)} + " ";
    }
    return types;
}

void ExpectAt(const CScene& scene, size_t index, float x, float y)
{
    // A fatal assertion leaves only this helper, not the calling test, but it does keep a short
    // list from being indexed past its end.
    ASSERT_LT(index, scene.Objects().size());
    EXPECT_EQ(scene.Objects()[index]->m_position.x, x) << "object " << index;
    EXPECT_EQ(scene.Objects()[index]->m_position.y, y) << "object " << index;
}

// The sizes decide how far a popup is moved, and the names matter too: a file ending in _back is
// preferred as the background, while small.png can become one only through its depth.
const char kBack[] = "scenes\\test\\test_back.png";   // 600 x 400
const char kFull[] = "scenes\\test\\full_back.png";   // 1024 x 768
const char kOther[] = "scenes\\test\\other_back.png"; // 300 x 200
const char kSmall[] = "scenes\\test\\small.png";      // 50 x 50

} // namespace

TEST(SceneFile, FixtureTable)
{
    // Each is longer than the reader keeps for its kind of text: 255 characters of a condition,
    // 515 of a script and 259 of a path.
    const std::string longCondition(300, 'c'), longScript(600, 's'), longPath(300, 'p');
    struct Case {
        const char* what;
        std::string source;
        std::function<void(const CScene&)> check;
    };
    // The layout cases centre the background in 1024 x 768: for 600 x 400 the shift is ((1024 -
    // 600) / 2, (768 - 400) / 2) = (212, 184), and with the bar shown y drops by 62 to 122. An
    // object at (10, 20) thus lands at (222, 142). The 50 x 50 background gets (487, 359 - 62) =
    // (487, 297). Many cases end with "show 0" because it reads as 0 only if the reader is still
    // in step after the odd chunk.
    const std::vector<Case> cases = {
        {"DONE alone", "done\n",
         [](const CScene& s) {
             // Nothing was set, so these are the defaults that a scene keeps for settings its file
             // leaves out: the bar shown and no dimming.
             EXPECT_EQ(s.Objects().size(), 0u);
             EXPECT_EQ(s.screenSpec, "");
             EXPECT_EQ(s.showsBar, 1);
             EXPECT_EQ(s.dimsBelow, 0);
             EXPECT_TRUE(s.startList.empty() && s.ambientList.empty() && s.hintList.empty() && s.skipList.empty());
         }},
        {"an unknown tag between objects is skipped",
         Sprite("", 1, 2, 3) + "raw tag:XYZW\n" + "object SPOT\n  file \"\"\n  position 4 5 6\nend\ndone\n",
         [](const CScene& s) {
             // The unknown tag carries no data, so the next object follows it at once; its
             // position comes out right only if no more than the tag was passed over.
             EXPECT_EQ(Types(s), "2DOB SPOT ");
             ExpectAt(s, 1, 4, 5);
         }},
        {"without DONE the objects read so far are laid out as usual",
         Sprite(kBack, 0, 0, -5000) + Sprite(kSmall, 10, 20, 0),
         [](const CScene& s) {
             // The layout runs at the end of the data as well as at DONE: 10 + 212 = 222 and 20 +
             // 184 - 62 = 142.
             EXPECT_EQ(s.Objects().size(), 2u);
             ExpectAt(s, 1, 222, 142);
         }},
        {"a 600 x 400 background with SHOW 0 centres by (212, 184)",
         "show 0\n" + Sprite(kBack, 0, 0, -5000) + Sprite(kSmall, 10, 20, 0, "  rect 10 20 60 70\n") + "done\n",
         [](const CScene& s) {
             // The background moves along with the rest, and so does the hit rectangle, or clicks
             // would miss the moved picture: left 10 + 212 = 222, bottom 70 + 184 = 254.
             ExpectAt(s, 0, 212, 184);
             ExpectAt(s, 1, 222, 204);
             EXPECT_EQ(s.Objects()[1]->m_hitRect.left, 222);
             EXPECT_EQ(s.Objects()[1]->m_hitRect.bottom, 254);
             EXPECT_EQ(s.dimsBelow, 1) << "a popup dims the scenes below, LOAD or not";
         }},
        {"with the bar shown it goes 62 higher",
         Sprite(kBack, 0, 0, -5000) + Sprite(kSmall, 10, 20, 0, "  polygon 0 0 10 0 10 10\n") + "done\n",
         [](const CScene& s) {
             // The points of a polygon move with their object: the third, (10, 10), goes to (10 +
             // 212, 10 + 122).
             ExpectAt(s, 1, 222, 142);
             EXPECT_EQ(s.Objects()[1]->m_polygon[2].x, 222);
             EXPECT_EQ(s.Objects()[1]->m_polygon[2].y, 132);
             EXPECT_EQ(s.dimsBelow, 1);
         }},
        {"a 1024 x 768 background at -5000 moves nothing",
         Sprite(kFull, 0, 0, -5000) + Sprite(kSmall, 10, 20, 0) + "done\n",
         [](const CScene& s) {
             // The bar is shown here by default, yet the object is not raised by 62: a background
             // of full size switches off the whole shift, not just the centring.
             ExpectAt(s, 1, 10, 20);
             EXPECT_EQ(s.dimsBelow, 0);
         }},
        {"a _back object at another depth is passed over for a later one at -5000",
         Sprite(kOther, 0, 0, 0) + Sprite(kSmall, 10, 20, 0) + Sprite(kBack, 0, 0, -5000) + "done\n",
         [](const CScene& s) { ExpectAt(s, 1, 222, 142); }},
        {"without a _back object the first object at -5000 is the background",
         Sprite(kSmall, 0, 0, 0) + Sprite(kSmall, 0, 0, -5000) + "done\n",
         [](const CScene& s) { ExpectAt(s, 0, 487, 297); }},
        {"a background whose picture failed to load moves nothing",
         Sprite("scenes\\test\\missing_back.png", 0, 0, -5000) + Sprite(kSmall, 10, 20, 0) + "done\n",
         [](const CScene& s) {
             // Without a picture there is no size to centre by, so the scene is not treated as a
             // popup and does not dim the scenes below it.
             ExpectAt(s, 1, 10, 20);
             EXPECT_EQ(s.dimsBelow, 0);
         }},
        {"two EVNT chunks make one list in file order",
         "start \"a\" \"b\"\nshow 1\nstart \"c\" \"d\"\nstart \"e\" \"f\"\ndone\n",
         [](const CScene& s) {
             // The "show" line between them splits the starts into two chunks, the second with two
             // entries. Taking the first condition, the second text and the third condition gives
             // "ade" only if the second chunk was appended and did not replace the first.
             ASSERT_EQ(s.startList.size(), 3u);
             EXPECT_EQ(s.startList[0].condition + s.startList[1].text + s.startList[2].condition, "ade");
         }},
        {"a MUSC count of 0 adds nothing and the next chunk is read", "raw tag:MUSC i16:0\nshow 0\ndone\n",
         [](const CScene& s) {
             EXPECT_TRUE(s.ambientList.empty());
             EXPECT_EQ(s.showsBar, 0);
         }},
        {"a negative count adds nothing", "raw tag:HINT i16:-4\nshow 0\ndone\n",
         [](const CScene& s) {
             // The count is signed: read as unsigned, -4 would be 65532 entries and would swallow
             // the rest of the file.
             EXPECT_TRUE(s.hintList.empty());
             EXPECT_EQ(s.showsBar, 0);
         }},
        {"repeated settings overwrite", "scene \"a\"\nscene \"b\"\nshow 0\nshow 1\ndim 3\nscreen \"x y\"\ndone\n",
         [](const CScene& s) {
             // The last value wins for each setting, and "dim" keeps its number instead of being
             // reduced to 0 or 1.
             EXPECT_EQ(s.identifier, "b");
             EXPECT_EQ(s.showsBar, 1);
             EXPECT_EQ(s.dimsBelow, 3);
             EXPECT_EQ(s.screenSpec, "x y");
         }},
        {"texts longer than the reader's buffers are cut and the file reads on",
         // The tool refuses such texts, so they are written as raw bytes.
         "raw tag:EVNT i16:1 i16:301 \"" + longCondition + "\" 00 i16:601 \"" + longScript +
             "\" 00\nraw tag:MUSC i16:1 i16:1 00 i16:301 \"" + longPath + "\" 00\nshow 0\ndone\n",
         [](const CScene& s) {
             // The stored lengths of 301 and 601 include the closing zero. The characters beyond
             // the limit are dropped but their bytes are still consumed; otherwise the next length
             // would be read from the middle of the text.
             ASSERT_EQ(s.startList.size(), 1u);
             EXPECT_EQ(s.startList[0].condition, std::string(255, 'c'));
             EXPECT_EQ(s.startList[0].text, std::string(515, 's'));
             ASSERT_EQ(s.ambientList.size(), 1u);
             EXPECT_EQ(s.ambientList[0].text, std::string(259, 'p'));
             EXPECT_EQ(s.showsBar, 0);
         }},
        {"pair texts of length 0 or less are empty and carry no bytes",
         "raw tag:SKIP i16:1 i16:0 i16:-3\nshow 0\ndone\n",
         [](const CScene& s) {
             // The entry is still added, with both texts empty. Not even a closing zero follows
             // such a length, so the next tag comes directly after the second one.
             ASSERT_EQ(s.skipList.size(), 1u);
             EXPECT_EQ(s.skipList[0].condition + s.skipList[0].text, "");
             EXPECT_EQ(s.showsBar, 0);
         }},
        {"a chunk cut short by the end of the data ends the file", Sprite("", 1, 2, 3) + "raw tag:SCEN \"abc\"\n",
         [](const CScene& s) {
             // SCEN holds a fixed text of 256 bytes and only three are there. The partial text is
             // dropped, while the object read before it stays.
             EXPECT_EQ(s.Objects().size(), 1u);
             EXPECT_EQ(s.identifier, "");
         }},
    };

    SceneTree tree;
    // Pictures must be in the tree before it is packed, because the layout needs their sizes when
    // the scenes are read.
    tree.Image(kBack, 600, 400, 0xFF336699);
    tree.Image(kFull, 1024, 768, 0xFF112233);
    tree.Image(kOther, 300, 200, 0xFF445566);
    tree.Image(kSmall, 50, 50, 0xFF778899);
    // All sources are compiled first, so one packing serves every case. The part of the name
    // before the underscore, "test", is the folder, which is also where the pictures lie.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(tree.Scene("test_case" + std::to_string(i), cases[i].source), 0) << cases[i].what;
    tree.Open();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        CScene scene;
        // Reading succeeds for every case, even those without DONE or cut short: a damaged ending
        // is not reported as a failure. Each case gets a fresh scene, so no setting carries over.
        EXPECT_TRUE(scene.ReadSceneFile(ScenePath("test_case" + std::to_string(i)).c_str()));
        // A fatal assertion inside a check leaves only that check, and the remaining cases still
        // run.
        cases[i].check(scene);
    }
}

// Past the limit the records are still read (and dropped), so the rest of the file,
// here an EVNT chunk, reads as meant.
TEST(SceneFile, ObjectsPastTheLimitAreReadPastAndLeftOut)
{
    std::string source;
    // The x position is the object's index, so the last object kept shows exactly where the list
    // was cut.
    for (int i = 0; i < 1003; ++i)
        source += Sprite("", static_cast<float>(i), 0, 0);
    // With 1003 sprites before it, this is the fourth object past the limit of 1000. It has a
    // class chunk of its own, which the reader must get past although the object is left out.
    source += "object ITEM\n  file \"\"\n  position 7 7 7\n  set 1\nend\n";
    source += "start \"\" \"tag seen\"\ndone\n";
    SceneTree tree;
    ASSERT_EQ(tree.Scene("test_many", source), 0);
    tree.Open();
    CScene scene;
    // The capture must start before the read, since the warning is written while the file is being
    // read.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(scene.ReadSceneFile(ScenePath("test_many").c_str()));
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_EQ(scene.Objects().size(), kMaxSceneObjects);
    // Index 999 is the thousandth object: the first ones are kept and the later ones dropped, not
    // the other way round.
    EXPECT_EQ(scene.Objects().back()->m_position.x, 999.0f);
    ASSERT_EQ(scene.startList.size(), 1u);
    EXPECT_EQ(scene.startList[0].text, "tag seen");
    EXPECT_NE(warnings.find("4 objects past the limit"), std::string::npos) << warnings;
}

TEST(SceneFile, AMissingFileLeavesAnEmptyListAndSaysSo)
{
    SceneTree tree;
    // The archives hold another scene, so the failure below comes from the missing name and not
    // from an empty tree.
    ASSERT_EQ(tree.Scene("test_there", "show 0\ndone\n"), 0);
    tree.Open();
    CScene scene;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(scene.ReadSceneFile(ScenePath("test_elsewhere").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("test_elsewhere"), std::string::npos);
    // The list exists even after a failure, so code that walks the objects needs no null check,
    // and the settings keep their defaults.
    ASSERT_NE(scene.objects, nullptr);
    EXPECT_EQ(scene.Objects().size(), 0u);
    EXPECT_EQ(scene.showsBar, 1);

    // No path at all is a valid request, unlike a path that is not found: it succeeds and also
    // gives an empty list.
    CScene empty;
    EXPECT_TRUE(empty.ReadSceneFile(nullptr)) << "the empty movie scene";
    ASSERT_NE(empty.objects, nullptr);
    EXPECT_EQ(empty.Objects().size(), 0u);
}

// The class chunks as they lie in the file, at the offsets of the format: the writer
// and the reader could agree with each other and still both be wrong.
TEST(SceneFile, ClassChunksLieWhereTheFormatPutsThem)
{
    // The values differ from one another within each chunk, so two swapped fields would show up in
    // the bytes.
    const std::string source = "object 2DAN\n  file \"\"\n  position 0 0 0\n  flags 0x241\n  fps 12\n  interval 2.5\n"
                               "  loops 3\n  increment 4\n  start-frame 5\n  sound-direction 2\nend\n"
                               "object BINK\n  file \"\"\n  position 0 0 0\n  loop 0\nend\n"
                               "object SPOT\n  file \"\"\n  position 0 0 0\n  over \"ab\"\n  click-sound \"c\"\nend\n"
                               "object ITEM\n  file \"\"\n  position 0 0 0\n  set 1\n  bonus 2\n  required 3\nend\n"
                               "object PATH\n  file \"\"\n  position 0 0 0\n  path-type 9\nend\n"
                               "object PART\n  file \"\"\n  position 0 0 0\n  velocity 1 -2 3\n  variance 4 5 6\n"
                               "  cycle 1 1.5 2.5\nend\ndone\n";
    SceneTree tree;
    ASSERT_EQ(tree.Scene("test_chunks", source), 0);
    // The compiled file is read straight from the tree, without packing it or passing it through
    // the game's reader, so only the writer's output is judged.
    const std::string bytes = ReadFile(tree.HostPath(ScenePath("test_chunks")));
    // Sizes in bytes of the base fields that follow an object's tag, and of the SPRT chunk with
    // its own tag.
    const size_t record = 335, sprt = 24;
    size_t at = 4 + record + sprt; // after the animation's tag, record and SPRT
    // A slice that reaches past the end of the file comes back shorter than the expected text and
    // so fails the comparison.
    auto Expect = [&](size_t offset, const std::string& expected) {
        EXPECT_EQ(bytes.substr(offset, expected.size()), expected) << "at " << offset;
    };
    // These strings contain zero bytes, so each needs its explicit length; without it the text
    // would end at the first zero. The flags 0x241 lie lowest byte first, as 41 02 00 00.
    Expect(at, std::string("PSD2\x07\x00\x41\x02\x00\x00", 10));
    Expect(at + 10, std::string("\x00\x00\x40\x41", 4)); // 12.0f
    Expect(at + 18, std::string("\x03\x00\x04\x00\x05\x00\x02\x00", 8));
    // The animation's chunk is 26 bytes: 4 for the tag, 2 for the count, 4 each for flags, rate
    // and interval, and 2 each for the last four fields.
    at += 26;
    Expect(at, "KNIB");
    Expect(at + 4 + record + sprt, std::string("XKNB\x01\x00\x00", 7));
    at += 4 + record + sprt + 7;
    Expect(at, "TOPS");
    // The sound left out has length 0 and no bytes, while the texts present count their closing
    // zero: "ab" has length 3. The literal is split before "ab" and "c" because those letters are
    // hex digits and would be taken into the \x00 before them.
    Expect(at + 4 + record + sprt, std::string("STOH\x03\x00\x03\x00" "ab\x00\x00\x00\x02\x00" "c\x00", 17));
    at += 4 + record + sprt + 17;
    Expect(at, "METI");
    // The class chunk of an item has the same tag as the object itself, so the two can be told
    // apart only by where they stand.
    Expect(at + 4 + record + sprt, std::string("METI\x03\x00\x01\x00\x02\x00\x03\x00", 12));
    at += 4 + record + sprt + 12;
    Expect(at, "HTAP");
    Expect(at + 4 + record + sprt, std::string("H7AP\x01\x00\x09\x00", 8));
    at += 4 + record + sprt + 8;
    Expect(at, "TRAP");
    // Particles go straight from the base fields to their class chunk, so the 24 bytes of SPRT are
    // not added here.
    const size_t syst = at + 4 + record; // no SPRT
    Expect(syst, std::string("TSYS\x1c\x00", 6));
    // Tag and count take 6 bytes, three colour values 12 and velocity x 4, which puts velocity y
    // at 22.
    Expect(syst + 22, std::string("\x00\x00\x00\xc0", 4)); // velocity y -2.0f
    Expect(syst + 56, std::string("\x01\x00\x00\xc0\x3f", 5)); // cycle 1, on time 1.5f
    Expect(syst + 87, std::string("\x04\x00\x05\x00\x06\x00", 6));
    // The last chunk ends after 93 bytes and only DONE follows, so the total also rules out stray
    // bytes at the end.
    EXPECT_EQ(bytes.size(), syst + 93 + 4);
    Expect(syst + 93, "ENOD");
}

TEST(ObjectFactory, CreatesEachClassWithItsDefaultsUpToTheLimit)
{
    CObjectFactory factory;
    struct Case {
        uint32_t tag;
        std::function<bool(CGameObject*)> isClass;
    };
    // The first check compares the exact class with typeid, since a dynamic_cast would also accept
    // a class derived from the sprite. The order of the rows fixes the indices used further down:
    // 3 is the hot spot, 5 the path and 6 the particles.
    const Case cases[] = {
        {kTag2DOB, [](CGameObject* o) { return typeid(*o) == typeid(CObjSprite); }},
        {kTag2DAN, [](CGameObject* o) { return dynamic_cast<CObjAnim*>(o) != nullptr; }},
        {kTagBINK, [](CGameObject* o) { return dynamic_cast<CObjBink*>(o) != nullptr; }},
        {kTagSPOT, [](CGameObject* o) { return dynamic_cast<CObjHotSpot*>(o) != nullptr; }},
        {kTagITEM, [](CGameObject* o) { return dynamic_cast<CObjItem*>(o) != nullptr; }},
        {kTagPATH, [](CGameObject* o) { return dynamic_cast<CObjPath*>(o) != nullptr; }},
        {kTagPART, [](CGameObject* o) { return dynamic_cast<CObjParticles*>(o) != nullptr; }},
    };
    for (const Case& c : cases) {
        CGameObject* object = factory.CreateObject(c.tag);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isClass(object));
        EXPECT_EQ(object->GetTypeTag(), c.tag);
    }
    // SPRT names a chunk inside an object, not a class. The factory returns null for it and adds
    // nothing, so the count stays at 7.
    EXPECT_EQ(factory.CreateObject(FourCC("SPRT")), nullptr);
    EXPECT_EQ(factory.Count(), 7u);
    EXPECT_EQ(factory.Objects()[3]->m_position.z, 5000.0f) << "a hot spot starts at (400, 300), depth 5000";
    EXPECT_EQ(factory.Objects()[5]->m_position.x, 400.0f) << "so does a path";
    const auto* particles = static_cast<const CObjParticles*>(factory.Objects()[6].get());
    EXPECT_EQ(particles->m_density, 5);
    EXPECT_EQ(particles->m_velocity.y, 50.0f);

    // The assertion also ends the loop: if creation failed early, the count would stop growing and
    // the loop would never finish.
    while (factory.Count() < kMaxSceneObjects)
        ASSERT_NE(factory.CreateObject(kTag2DOB), nullptr);
    // At the limit the factory answers null and leaves the list as it was, so callers have to test
    // the result.
    EXPECT_EQ(factory.CreateObject(kTag2DOB), nullptr);
    EXPECT_EQ(factory.Count(), kMaxSceneObjects);
}

// No queued command may keep pointing at an object the factory deleted.
TEST(ObjectFactory, DeletingAnObjectClearsTheEventLoopsThis)
{
    // Declared before the factories so that it outlives them: their destructors still have to
    // reach it to clear its object.
    Installed<CEventLoop> loop;
    {
        CObjectFactory factory;
        CGameObject* a = factory.CreateObject(kTag2DOB);
        CGameObject* b = factory.CreateObject(kTagSPOT);
        CGameObject* c = factory.CreateObject(kTagSPOT);
        loop.SetThisObject(a);
        // Two hot spots in a row must both go, leaving only the sprite. The loop's object is of
        // another type, so it must survive the removal.
        factory.RemoveObjectsOfType(kTagSPOT);
        EXPECT_EQ(loop.GetThisObject(), a) << "another object stays";
        EXPECT_EQ(factory.Count(), 1u);
        (void)b;
        (void)c;
        CGameObject* d = factory.CreateObject(kTagITEM);
        loop.SetThisObject(d);
        factory.RemoveObject(d);
        EXPECT_EQ(loop.GetThisObject(), nullptr);
        EXPECT_EQ(factory.Count(), 1u);
        // Leaves the loop pointing at the one object still in the list, so that the factory's
        // destructor has something to clear at the end of the block.
        loop.SetThisObject(factory.Objects()[0].get());
    }
    EXPECT_EQ(loop.GetThisObject(), nullptr) << "the factory's destructor";

    // Removal by type once more, this time with the loop's object among those removed.
    CObjectFactory factory;
    CGameObject* spot = factory.CreateObject(kTagSPOT);
    loop.SetThisObject(spot);
    factory.RemoveObjectsOfType(kTagSPOT);
    EXPECT_EQ(loop.GetThisObject(), nullptr);
}

// A class chunk stored with fewer fields than it has (or none) keeps the class's
// defaults for the rest, and the object after it still reads from the right place.
TEST(SceneFile, ShortAndMissingClassChunksKeepTheDefaults)
{
    struct Case {
        const char* what;
        std::string object;
        std::function<void(const CGameObject*)> check;
    };
    // In these sources "chunk-fields N" stores only the first N fields, or no chunk at all for
    // "none". A field named in the source but left out of the file must therefore read as the
    // class's default: the first case asks for 12 frames per second and expects 10.
    const std::vector<Case> cases = {
        {"2DSP with one field: the flags only",
         "object 2DAN\n  file \"\"\n  position 0 0 0\n  flags 0x6\n  fps 12\n  loops 3\n  chunk-fields 1\nend\n",
         [](const CGameObject* o) {
             const auto* a = dynamic_cast<const CObjAnim*>(o);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->m_flags, 0x6u);
             EXPECT_EQ(a->m_framesPerSecond, 10.0f);
             EXPECT_EQ(a->m_loops, 1);
         }},
        {"2DSP with a count of 0: every field",
         "object 2DAN\n  file \"\"\n  position 0 0 0\n  flags 0x6\n  sound-direction 2\n  chunk-fields 0\nend\n",
         [](const CGameObject* o) {
             // A count of 0 means that every field is stored, unlike in the scene's lists, where
             // it means no entries. The sound direction is the last field, so its value shows that
             // the whole chunk was read.
             const auto* a = dynamic_cast<const CObjAnim*>(o);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->m_flags, 0x6u);
             EXPECT_EQ(a->m_soundDirection, 2);
         }},
        {"no SPRT: the 2DSP after the base fields is still found",
         "object 2DAN\n  file \"\"\n  position 0 0 0\n  flags 0x20\n  sprt-fields none\nend\n",
         [](const CGameObject* o) { EXPECT_EQ(dynamic_cast<const CObjAnim*>(o)->m_flags, 0x20u); }},
        {"no 2DSP: the defaults",
         "object 2DAN\n  file \"\"\n  position 0 0 0\n  flags 0x20\n  fps 3\n  chunk-fields none\nend\n",
         [](const CGameObject* o) {
             // Neither the flags 0x20 nor the rate of 3 reached the file, so both values come from
             // the class itself.
             const auto* a = dynamic_cast<const CObjAnim*>(o);
             EXPECT_EQ(a->m_flags, kAnimPlayWhenClicked);
             EXPECT_EQ(a->m_framesPerSecond, 10.0f);
         }},
        {"BNKX reads its one field whatever its count",
         "object BINK\n  file \"\"\n  position 0 0 0\n  loop 0\n  chunk-fields 4\nend\n",
         [](const CGameObject* o) { EXPECT_EQ(dynamic_cast<const CObjBink*>(o)->m_loop, 0); }},
        {"HOTS with one field: the mouse-over object; the sounds stay empty",
         "object SPOT\n  file \"\"\n  position 0 0 0\n  over \"lamp\"\n  over-sound \"a.ogg\"\n"
         "  click-sound \"b.ogg\"\n  chunk-fields 1\nend\n",
         [](const CGameObject* o) {
             // The sounds stay without a value, which is not the same as holding an empty text.
             const auto* h = dynamic_cast<const CObjHotSpot*>(o);
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(h->m_mouseOverObject.value_or("(none)"), "lamp");
             EXPECT_FALSE(h->m_mouseOverSound.has_value());
             EXPECT_FALSE(h->m_clickSound.has_value());
         }},
        {"ITEM with two fields: required stays 0",
         "object ITEM\n  file \"\"\n  position 0 0 0\n  set 4\n  bonus 5\n  required 6\n  chunk-fields 2\nend\n",
         [](const CGameObject* o) {
             const auto* i = dynamic_cast<const CObjItem*>(o);
             ASSERT_NE(i, nullptr);
             EXPECT_EQ(i->m_partOfSet, 4);
             EXPECT_EQ(i->m_bonusRound, 5);
             EXPECT_EQ(i->m_required, 0);
         }},
        {"no PA7H: path type 0",
         "object PATH\n  file \"\"\n  position 0 0 0\n  path-type 3\n  chunk-fields none\nend\n",
         [](const CGameObject* o) { EXPECT_EQ(dynamic_cast<const CObjPath*>(o)->m_pathType, 0); }},
        {"SYST with one field: red only",
         "object PART\n  file \"\"\n  position 0 0 0\n  colour 0.5 0.25 0.125\n  density 9\n  chunk-fields 1\nend\n",
         [](const CGameObject* o) {
             // A colour counts as three fields, so one field carries red alone. Green keeps its
             // default of 1 and not the 0.25 of the source.
             const auto* p = dynamic_cast<const CObjParticles*>(o);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->m_colour[0], 0.5f);
             EXPECT_EQ(p->m_colour[1], 1.0f);
             EXPECT_EQ(p->m_density, 5);
         }},
        {"SYST with 7 fields: through density",
         "object PART\n  file \"\"\n  position 0 0 0\n  velocity 1 2 3\n  density 9\n  frequency 0.5\n"
         "  chunk-fields 7\nend\n",
         [](const CGameObject* o) {
             // Three colour parts, three velocity parts and the density make seven. The frequency
             // comes next and so keeps its default of 0.1.
             const auto* p = dynamic_cast<const CObjParticles*>(o);
             EXPECT_EQ(p->m_velocity.z, 3.0f);
             EXPECT_EQ(p->m_density, 9);
             EXPECT_EQ(p->m_frequency, 0.1f);
         }},
        {"SYST with a count above 28: every field",
         "object PART\n  file \"\"\n  position 0 0 0\n  variance 1 2 3\n  chunk-fields 40\nend\n",
         [](const CGameObject* o) { EXPECT_EQ(dynamic_cast<const CObjParticles*>(o)->m_variance[2], 3); }},
    };
    SceneTree tree;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Every object under test is followed by the same plain sprite, which comes out as a
        // sprite at (7, 8, 9) only if the reader took exactly the bytes of the short or missing
        // chunk. It has no picture, so no popup layout moves it.
        ASSERT_EQ(tree.Scene("test_short" + std::to_string(i), cases[i].object + Sprite("", 7, 8, 9) + "done\n"), 0)
            << cases[i].what;
    }
    tree.Open();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        CScene scene;
        ASSERT_TRUE(scene.ReadSceneFile(ScenePath("test_short" + std::to_string(i)).c_str()));
        // Must be fatal, because both entries are indexed directly below.
        ASSERT_EQ(scene.Objects().size(), 2u);
        cases[i].check(scene.Objects()[0].get());
        EXPECT_EQ(scene.Objects()[1]->GetTypeTag(), kTag2DOB);
        ExpectAt(scene, 1, 7, 8);
        EXPECT_EQ(scene.Objects()[1]->m_position.z, 9.0f);
    }
}

// The scene chunks as they lie in the file: tags stored reversed, the fixed texts at
// their full sizes, the counted texts with their zero (an empty one has length 1).
TEST(SceneFile, SceneChunksLieWhereTheFormatPutsThem)
{
    SceneTree tree;
    // Every kind of scene chunk appears once, with an empty condition in the ambient list and an
    // empty text in the skip list to show how empty texts are stored.
    ASSERT_EQ(tree.Scene("test_bytes", "scene \"s\\a.slm\"\nscreen \"x y\"\nprevious \"p\"\nshow 0\ndim 1\nscroll 2\n"
                                       "ambient \"\" \"a.ogg\"\nstart \"!tag seen\" \"tag seen\"\nhint \"c\" \"d\"\n"
                                       "skip \"e\" \"\"\ndone\n"),
              0);
    const std::string bytes = ReadFile(tree.HostPath(ScenePath("test_bytes")));
    // The fixed texts are filled with zeros to their full size: 7 + 249 = 256 bytes for the
    // scene's name, and 32 each for the screen (3 + 29) and the previous scene (1 + 31).
    std::string expected = "NECS" + std::string("s\\a.slm").append(249, '\0');
    expected += "ZZUP" + std::string("x y").append(29, '\0');
    expected += "VERP" + std::string("p").append(31, '\0');
    // Three settings of 6 bytes each, a tag and a 16-bit value. The literal is split before "DAOL"
    // because D is a hex digit and would be read as part of the \x00 before it.
    expected += std::string("WOHS\x00\x00" "DAOL\x01\x00" "LRCS\x02\x00", 18);
    // The empty condition is stored as length 1 and a single zero, and "a.ogg" as length 6 with
    // its zero included.
    expected += std::string("CSUM\x01\x00\x01\x00\x00\x06\x00" "a.ogg\x00", 17);
    // The lengths are 0x0a for the nine characters of "!tag seen" plus the zero, and 0x09 for the
    // eight of "tag seen" plus theirs.
    expected += std::string("TNVE\x01\x00\x0a\x00" "!tag seen\x00\x09\x00" "tag seen\x00", 29);
    expected += std::string("TNIH\x01\x00\x02\x00" "c\x00\x02\x00" "d\x00", 14);
    expected += std::string("PIKS\x01\x00\x02\x00" "e\x00\x01\x00\x00", 13);
    expected += "ENOD";
    // Comparing the whole file also shows that the chunks stand in the order of the source with no
    // padding between them.
    EXPECT_EQ(bytes, expected);
}
