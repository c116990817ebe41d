// Object records: every base field through the writer and the reader, the field
// counting rule, records cut short, the class-chunk framing, and reading past a
// record without its object.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "objects/gameobject.h"
#include "objects/objectfactory.h"
#include "objects/objectrecord.h"
#include "record_stream.h"

namespace {

ObjectRecord FullRecord()
{
    ObjectRecord r;
    r.fileName = "scenes\\test\\door.png";
    r.objectName = "door";
    r.x = 12.5f;
    r.y = -40.0f;
    r.z = 300.0f;
    r.yaw = 0.25f;
    r.pitch = -0.5f;
    r.roll = 1.5f;
    r.hitLeft = 10;
    r.hitTop = 20;
    r.hitRight = 110;
    r.hitBottom = 220;
    r.defaultAction = "fade out, scene change town_square, fade in";
    r.descriptionPairs = {{"1", "a door"}};
    r.actionPairs = {{"using key", "use key"}, {"", "conv gen_locked"}};
    r.scaleX = 0.5f;
    r.visibilityCondition = "!tag door_open";
    r.scaleY = 0.75f;
    r.scaleZ = 2.0f;
    r.reservedFlag1 = 0;
    r.locked = 1;
    r.ignoreClicks = 1;
    r.soundPath = "sounds\\creak.ogg";
    r.soundFlag = 1;
    r.soundStartFrame = 7;
    r.defaultCursor = 3;
    r.cursorPairs = {{"tag door_open", "4"}};
    r.polygon = {{-5, 0}, {10, 0}, {10, 10}, {0, 10}};
    r.reservedFlag2 = 1;
    return r;
}

std::string Bytes(const ObjectRecord& record, const std::string& tail = "")
{
    CRecordWriter writer;
    WriteObjectRecord(writer, record);
    writer.PutRaw(tail);
    return writer.Bytes();
}

} // namespace

TEST(ObjectRecord, EveryBaseFieldReadsBack)
{
    const ObjectRecord r = FullRecord();
    TestStream stream(Bytes(r, "TAIL"));
    CGameObject object;
    EXPECT_FALSE(object.LoadRecord(stream.Get())); // the base Load has no image to load
    EXPECT_EQ(stream.Position(), static_cast<long>(Bytes(r).size()));

    EXPECT_EQ(object.m_fileName, r.fileName);
    EXPECT_STREQ(object.GetObjectName(), "door");
    EXPECT_FLOAT_EQ(object.m_position.x, 12.5f);
    EXPECT_FLOAT_EQ(object.m_position.y, -40.0f);
    EXPECT_FLOAT_EQ(object.m_position.z, 300.0f);
    EXPECT_FLOAT_EQ(object.m_rotation.x, 0.25f);
    EXPECT_FLOAT_EQ(object.m_rotation.y, -0.5f);
    EXPECT_FLOAT_EQ(object.m_rotation.z, 1.5f);
    EXPECT_EQ(object.m_hitRect.left, 10);
    EXPECT_EQ(object.m_hitRect.top, 20);
    EXPECT_EQ(object.m_hitRect.right, 110);
    EXPECT_EQ(object.m_hitRect.bottom, 220);
    EXPECT_EQ(object.m_defaultAction.value_or("?"), *r.defaultAction);
    ASSERT_EQ(object.m_descriptionPairs.size(), 1u);
    EXPECT_EQ(object.m_descriptionPairs[0].value, "a door");
    ASSERT_EQ(object.m_actionPairs.size(), 2u);
    EXPECT_EQ(object.m_actionPairs[0].condition, "using key");
    EXPECT_EQ(object.m_actionPairs[0].value, "use key");
    EXPECT_EQ(object.m_actionPairs[1].condition, "");
    EXPECT_FLOAT_EQ(object.m_scale.x, 0.5f);
    EXPECT_EQ(object.m_visibilityCondition.value_or("?"), "!tag door_open");
    EXPECT_FLOAT_EQ(object.m_scale.y, 0.75f);
    EXPECT_FLOAT_EQ(object.m_scale.z, 2.0f);
    EXPECT_EQ(object.m_reservedFlag1, 0);
    EXPECT_EQ(object.m_locked, 1);
    EXPECT_EQ(object.m_ignoreClicks, 1);
    EXPECT_EQ(object.m_sound.value_or("?"), "sounds\\creak.ogg");
    EXPECT_EQ(object.m_soundFlag, 1);
    EXPECT_EQ(object.m_soundStartFrame, 7);
    EXPECT_EQ(object.m_defaultCursor, 3);
    ASSERT_EQ(object.m_cursorPairs.size(), 1u);
    EXPECT_EQ(object.m_cursorPairs[0].value, "4");
    ASSERT_EQ(object.m_polygon.size(), 4u);
    EXPECT_EQ(object.m_polygon[0].x, -5);
    EXPECT_EQ(object.m_polygon[2].y, 10);
    EXPECT_EQ(object.m_reservedFlag2, 1);
}

TEST(ObjectRecord, MinimalRecordIs335Bytes)
{
    ObjectRecord r;
    EXPECT_EQ(Bytes(r).size(), 335u);
}

// The field count decides how many base fields are stored and read; the reader
// must stop exactly where the writer did.
TEST(ObjectRecord, FieldCountTable)
{
    struct Case {
        int count;
        bool hasFileName;
        bool hasRect;
        float scaleX, scaleY, scaleZ;
        bool hasPolygon;
    };
    const Case cases[] = {
        {0, false, false, 1.0f, 1.0f, 1.0f, false},
        {1, true, false, 1.0f, 1.0f, 1.0f, false},
        {15, true, true, 1.0f, 1.0f, 1.0f, false},
        {16, true, true, 0.5f, 0.5f, 0.5f, false}, // scale y and z follow scale x
        {18, true, true, 0.5f, 0.75f, 0.5f, false},
        {29, true, true, 0.5f, 0.75f, 2.0f, true},
        {-1, true, true, 0.5f, 0.75f, 2.0f, true},
        {40, true, true, 0.5f, 0.75f, 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ObjectRecord r = FullRecord();
        r.fieldCount = c.count;
        const std::string bytes = Bytes(r);
        TestStream stream(bytes + "TRPS");
        CGameObject object;
        object.LoadRecord(stream.Get());
        EXPECT_EQ(stream.Position(), static_cast<long>(bytes.size()));
        EXPECT_EQ(object.m_fileName.empty(), !c.hasFileName);
        EXPECT_EQ(object.m_hitRect.right, c.hasRect ? 110 : 0);
        EXPECT_FLOAT_EQ(object.m_scale.x, c.scaleX);
        EXPECT_FLOAT_EQ(object.m_scale.y, c.scaleY);
        EXPECT_FLOAT_EQ(object.m_scale.z, c.scaleZ);
        EXPECT_EQ(object.m_polygon.size(), c.hasPolygon ? 4u : 0u);
    }
}

// A record that ends early (end of the scene data) keeps the fields read so far and
// the defaults of the rest, reads nothing beyond the data and reports failure.
TEST(ObjectRecord, CutShortKeepsDefaults)
{
    const std::string whole = Bytes(FullRecord());
    // Inside the count, the file name, the object name, the hit rectangle, the
    // default action, the pair lists, the polygon, and before the last byte.
    const size_t cuts[] = {1, 100, 261, 300, 320, 420, whole.size() - 10, whole.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        TestStream stream(whole.substr(0, cut));
        CGameObject object;
        EXPECT_FALSE(object.LoadRecord(stream.Get()));
        EXPECT_LE(stream.Position(), static_cast<long>(cut));
        if (cut < 258) {
            EXPECT_TRUE(object.m_fileName.empty());
        }
        if (cut < 300) {
            EXPECT_FALSE(object.m_defaultAction.has_value());
            EXPECT_FLOAT_EQ(object.m_scale.x, 1.0f);
            EXPECT_FLOAT_EQ(object.m_scale.y, 1.0f);
        }
        EXPECT_LE(object.m_polygon.size(), 4u);
    }
}

TEST(ObjectRecord, HostileLengthsAndCounts)
{
    // A file name without its terminator, a negative string length, a negative pair
    // count, pair strings of length 0, and a polygon of more than 100 points.
    CRecordWriter w;
    w.PutI16(29);
    w.PutRaw(std::string(256, 'a'));
    w.PutI16(-7); // object name: no text
    for (int i = 0; i < 6; ++i)
        w.PutF32(0.0f);
    for (int i = 0; i < 4; ++i)
        w.PutI32(0);
    w.PutI16(0);  // default action
    w.PutI16(-3); // description pairs: none
    w.PutI16(1);  // one action pair with two strings of length 0
    w.PutI16(0);
    w.PutI16(0);
    w.PutF32(1.0f);
    w.PutI16(0);
    w.PutF32(-1.0f);
    w.PutF32(-1.0f);
    for (int i = 0; i < 3; ++i)
        w.PutByte(0);
    w.PutI16(0);
    w.PutByte(0);
    w.PutI16(0);
    w.PutI16(0);
    w.PutI16(0);
    w.PutI16(150);
    for (int i = 0; i < 150; ++i) {
        w.PutI32(i);
        w.PutI32(-i);
    }
    w.PutByte(1);

    TestStream stream(w.Bytes());
    CGameObject object;
    object.LoadRecord(stream.Get());
    EXPECT_EQ(stream.Position(), static_cast<long>(w.Bytes().size()));
    EXPECT_EQ(object.m_fileName, std::string(255, 'a'));
    EXPECT_FALSE(object.m_objectName.has_value());
    EXPECT_TRUE(object.m_descriptionPairs.empty());
    ASSERT_EQ(object.m_actionPairs.size(), 1u);
    EXPECT_EQ(object.m_actionPairs[0].condition, "");
    EXPECT_EQ(object.m_polygon.size(), 150u);
    EXPECT_EQ(object.m_reservedFlag2, 1);
}

// Numbers that are not finite would go on to the drawing calls: a position or a
// rotation reads as 0, a scale as 1, and the record is told of once.
TEST(ObjectRecord, NonFiniteNumbersReadAsZeroOrOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ObjectRecord r = FullRecord();
    r.x = nan;
    r.y = inf;
    r.z = -inf;
    r.yaw = nan;
    r.pitch = -nan;
    r.roll = inf;
    r.scaleX = nan;
    r.scaleY = inf;
    r.scaleZ = -inf;
    TestStream stream(Bytes(r));
    CGameObject object;
    testing::internal::CaptureStderr();
    object.LoadRecord(stream.Get());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stream.Position(), static_cast<long>(Bytes(r).size())) << "every field is still read";
    EXPECT_EQ(object.m_position.x, 0.0f);
    EXPECT_EQ(object.m_position.y, 0.0f);
    EXPECT_EQ(object.m_position.z, 0.0f);
    EXPECT_EQ(object.m_rotation.x, 0.0f);
    EXPECT_EQ(object.m_rotation.y, 0.0f);
    EXPECT_EQ(object.m_rotation.z, 0.0f);
    EXPECT_EQ(object.m_scale.x, 1.0f);
    EXPECT_EQ(object.m_scale.y, 1.0f);
    EXPECT_EQ(object.m_scale.z, 1.0f);
    EXPECT_EQ(object.m_hitRect.right, 110) << "the fields after them are read as stored";
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("door.png"), std::string::npos) << told;

    // Finite values, even huge ones, are kept; a stored -1 still follows scale x.
    ObjectRecord finite = FullRecord();
    finite.x = -3.0e38f;
    finite.scaleY = -1.0f;
    TestStream finiteStream(Bytes(finite));
    CGameObject kept;
    testing::internal::CaptureStderr();
    kept.LoadRecord(finiteStream.Get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kept.m_position.x, -3.0e38f);
    EXPECT_EQ(kept.m_scale.y, 0.5f);
}

// The chunk framing: count 1 stores the first field only, 0 or more than the
// chunk's fields stores all, and a wrong tag leaves the stream where the tag began.
TEST(ObjectRecord, ChunkFraming)
{
    struct Case {
        int count;
        int fieldsRead;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {5, 5}, {0, 5}, {-2, 5}, {9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SprtChunk chunk;
        chunk.fieldCount = c.count;
        CRecordWriter w;
        WriteSprtChunk(w, chunk);
        EXPECT_EQ(w.Bytes().size(), 6u + (c.fieldsRead >= 1 ? 2 : 0) + 4u * (c.fieldsRead - 1));
        TestStream stream(w.Bytes());
        CRecordReader in(stream.Get());
        ASSERT_TRUE(in.BeginChunk(kTagSPRT));
        int present = 0;
        for (int k = 1; k <= 5; ++k)
            present += in.HasChunkField(k) ? 1 : 0;
        EXPECT_EQ(present, c.fieldsRead);
    }

    CRecordWriter w;
    WriteSprtChunk(w, SprtChunk{});
    TestStream stream(w.Bytes());
    SeekDataStream(stream.Get(), 0, SEEK_SET);
    CRecordReader in(stream.Get());
    EXPECT_FALSE(in.BeginChunk(kTagHOTS));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(w.Bytes().substr(0, 4), "TRPS"); // the letters stored in reverse

    TestStream shortStream("TRP");
    CRecordReader shortIn(shortStream.Get());
    EXPECT_FALSE(shortIn.BeginChunk(kTagSPRT));
    EXPECT_EQ(shortStream.Position(), 0);
}

namespace {

template <class Chunk>
void WriteCounted(CRecordWriter& w, void (*write)(CRecordWriter&, const Chunk&), int count, Chunk chunk = Chunk())
{
    chunk.fieldCount = count;
    write(w, chunk);
}

// A record of a class with its chunks: the chunks' field counts set to count (none:
// the chunks are left out), then a tail that no reader should touch.
std::string ClassRecord(uint32_t tag, const ObjectRecord& base, int count, bool chunks)
{
    CRecordWriter w;
    WriteObjectRecord(w, base);
    if (!chunks)
        return w.Bytes();
    if (tag != kTagPART)
        WriteCounted(w, WriteSprtChunk, count);
    HotsChunk hots;
    hots.mouseOverObject = "glow";
    hots.clickSound = "sounds\\click.ogg";
    switch (tag) {
    case kTag2DAN: WriteCounted(w, WriteAnimChunk, count); break;
    case kTagBINK: WriteCounted(w, WriteBnkxChunk, count); break;
    case kTagSPOT: WriteCounted(w, WriteHotsChunk, count, hots); break;
    case kTagITEM: WriteCounted(w, WriteItemChunk, count); break;
    case kTagPATH: WriteCounted(w, WritePathChunk, count); break;
    case kTagPART: WriteCounted(w, WriteSystChunk, count); break;
    }
    return w.Bytes();
}

} // namespace

// Reading past a record stops where the object's own reader stops, for every class,
// whole, with short or absent chunks, and cut short anywhere; it names the file the
// object would load once the base fields are read, and tells nothing.
TEST(ObjectRecord, SkippingARecordStopsWhereItsObjectStops)
{
    const uint32_t tags[] = {kTag2DOB, kTag2DAN, kTagBINK, kTagSPOT, kTagITEM, kTagPATH, kTagPART};
    ObjectRecord base = FullRecord();
    base.x = std::numeric_limits<float>::quiet_NaN(); // the object tells of it; the skip does not
    ObjectRecord few;
    few.fieldCount = 5;
    few.fileName = "scenes\\test\\few.png";
    const std::string tail = "LIATLIAT";
    for (const uint32_t tag : tags) {
        struct Variant {
            const char* what;
            std::string bytes;
        };
        const std::string whole = ClassRecord(tag, base, 0, true);
        const std::string baseOnly = ClassRecord(tag, base, 0, false);
        std::vector<Variant> variants = {
            {"whole", whole + tail},
            {"chunks of one field", ClassRecord(tag, base, 1, true) + tail},
            {"chunks of two fields", ClassRecord(tag, base, 2, true) + tail},
            {"chunks counting too many", ClassRecord(tag, base, 99, true) + tail},
            {"no chunks", baseOnly + tail},
            {"five base fields", ClassRecord(tag, few, 0, true) + tail},
        };
        // Cut inside the base fields, right after them, and inside the chunks.
        for (size_t cut : {size_t(3), size_t(270), baseOnly.size() - 1, baseOnly.size() + 3, whole.size() - 1})
            variants.push_back({"cut short", whole.substr(0, cut)});
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(v.what) + " " + std::to_string(v.bytes.size()) + " bytes, tag " +
                         std::to_string(tag));
            TestStream objectStream(v.bytes);
            std::unique_ptr<CGameObject> object = NewObjectOfType(tag);
            ASSERT_NE(object, nullptr);
            testing::internal::CaptureStderr();
            object->LoadRecord(objectStream.Get());
            testing::internal::GetCapturedStderr();

            TestStream skipStream(v.bytes);
            CRecordReader in(skipStream.Get());
            std::string file = "(none)";
            testing::internal::CaptureStderr();
            const bool whole = SkipObjectRecord(in, tag, &file);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(skipStream.Position(), objectStream.Position());
            EXPECT_EQ(whole, skipStream.Position() < static_cast<long>(v.bytes.size()));
            if (v.bytes.size() > baseOnly.size() || v.bytes.find(tail) != std::string::npos) {
                EXPECT_EQ(file, object->GetFileName());
            } else if (v.bytes.size() < baseOnly.size()) {
                EXPECT_EQ(file, "(none)") << "a record cut inside its base fields loads no image";
            }
        }
    }

    TestStream unknown(tail);
    CRecordReader in(unknown.Get());
    std::string file;
    EXPECT_FALSE(SkipObjectRecord(in, FourCC("JUNK"), &file));
    EXPECT_EQ(unknown.Position(), 0);
}
