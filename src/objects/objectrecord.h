// The byte layout of object records in scene files: four-character codes, counted
// strings, condition-pair lists and the framing that every class chunk shares.
// CRecordReader reads them from a scene's data stream for the objects' LoadRecord;
// CRecordWriter writes the same bytes for the scene tool and for test fixtures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/datastream.h"

// A four-character code: the letters read as a big-endian number, so the file,
// which stores the number little-endian, holds them in reverse ("2DOB" as "BOD2").
constexpr uint32_t FourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// Object type tags.
constexpr uint32_t kTag2DOB = FourCC("2DOB");
constexpr uint32_t kTag2DAN = FourCC("2DAN");
constexpr uint32_t kTagBINK = FourCC("BINK");
constexpr uint32_t kTagSPOT = FourCC("SPOT");
constexpr uint32_t kTagITEM = FourCC("ITEM");
constexpr uint32_t kTagPATH = FourCC("PATH");
constexpr uint32_t kTagPART = FourCC("PART");
// Class chunk tags (the item chunk shares its tag with the item type).
constexpr uint32_t kTagSPRT = FourCC("SPRT");
constexpr uint32_t kTag2DSP = FourCC("2DSP");
constexpr uint32_t kTagBNKX = FourCC("BNKX");
constexpr uint32_t kTagHOTS = FourCC("HOTS");
constexpr uint32_t kTagPA7H = FourCC("PA7H");
constexpr uint32_t kTagSYST = FourCC("SYST");

constexpr int kObjectRecordFields = 29;
constexpr int kFileNameSize = 256;

// One entry of a condition-pair list: a condition and the value it guards.
struct ConditionPair {
    std::string condition;
    std::string value;
};

// Little-endian reads from a data stream. The first short read marks the reader
// failed; from then on every read fails and leaves its output untouched, so a
// record cut short keeps the defaults of every field it did not reach.
class CRecordReader {
public:
    explicit CRecordReader(CDataStream* stream);

    bool ReadI16(int16_t* value);
    bool ReadI32(int32_t* value);
    bool ReadU32(uint32_t* value);
    bool ReadF32(float* value);
    // A position, scale or rotation, which goes on to the drawing calls: a value that
    // is not finite reads as fallback (0; 1 for a scale). The reader's first such
    // value is told on stderr, naming the record by its file name.
    bool ReadFiniteF32(float* value, float fallback, const std::string& record);
    bool ReadByte(uint8_t* value);
    // A zero-padded text field of size bytes; the text ends at the first zero byte,
    // and at size - 1 bytes when the field holds none.
    bool ReadFixedText(std::string* text, int size);
    // An i16 length n and n bytes with their terminating zero; n <= 0 means no text.
    bool ReadString(std::optional<std::string>* text);
    // An i16 count and that many (condition, value) pairs, appended in file order; a
    // pair string stored with a length of 0 or less reads as an empty text.
    bool ReadPairList(std::vector<ConditionPair>* pairs);

    // The framing of a class chunk: a u32 tag and an i16 field count. True when the
    // tag is the expected one; otherwise the stream is put back to where the tag began
    // and the chunk counts as absent.
    bool BeginChunk(uint32_t tag);
    // Whether field k (from 1) of the chunk begun last is stored: the first always is;
    // a count of 0 or less, or above the chunk's number of fields, stores all of them.
    bool HasChunkField(int k) const;

    bool Failed() const { return m_failed; }

private:
    bool ReadRaw(void* destination, size_t size);

    CDataStream* m_stream;
    bool m_failed = false;
    bool m_toldNonFinite = false;
    int16_t m_chunkCount = 0;
};

// Little-endian writes into a byte string.
class CRecordWriter {
public:
    void PutI16(int value);
    void PutI32(int32_t value);
    void PutU32(uint32_t value);
    void PutF32(float value);
    void PutByte(int value);
    // size bytes: the text cut to size - 1 bytes, then zeros.
    void PutFixedText(const std::string& text, int size);
    // No text is stored as length 0; a text as its length with the zero, then the bytes.
    void PutString(const std::optional<std::string>& text);
    void PutPairList(const std::vector<ConditionPair>& pairs);
    // A chunk's tag and field count; the caller then writes the fields it counts.
    void BeginChunk(uint32_t tag, int fieldCount);
    void PutRaw(const std::string& bytes);

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The base fields of an object record as the scene tool writes them.
struct ObjectRecord {
    // Stored as the record's field count; the writer then writes the fields that
    // count makes the reader read (all 29 for a count below 0 or above 29).
    int fieldCount = kObjectRecordFields;
    std::string fileName;
    std::optional<std::string> objectName;
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0, roll = 0;
    int32_t hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0;
    std::optional<std::string> defaultAction;
    std::vector<ConditionPair> descriptionPairs;
    std::vector<ConditionPair> actionPairs;
    float scaleX = 1.0f;
    std::optional<std::string> visibilityCondition;
    float scaleY = -1.0f; // -1: the same as scale x
    float scaleZ = -1.0f;
    uint8_t reservedFlag1 = 1;
    uint8_t locked = 0;
    uint8_t ignoreClicks = 0;
    std::optional<std::string> soundPath;
    uint8_t soundFlag = 0;
    int16_t soundStartFrame = 0;
    int16_t defaultCursor = 0;
    std::vector<ConditionPair> cursorPairs;
    std::vector<std::pair<int32_t, int32_t>> polygon;
    uint8_t reservedFlag2 = 0;
};

// The sprite family's chunk, read right after the base fields.
struct SprtChunk {
    int fieldCount = 5; // 0 or less, or above 5: all five
    int16_t scrollDirection = 0;
    float scrollSpeed = 1000.0f;
    float yaw = 0, pitch = 0, roll = 0;
};

// The other class chunks, with the class defaults. Each chunk's fieldCount is stored as
// its count, and the writer then writes the fields that count makes the reader read.
struct AnimChunk { // 2DSP
    int fieldCount = 7;
    uint32_t flags = 1;
    float framesPerSecond = 10.0f;
    float interval = 5.0f;
    int16_t loops = 1;
    int16_t framesPerIncrement = 1;
    int16_t startFrame = 0;
    int16_t soundDirection = 0;
};

struct BnkxChunk {
    int fieldCount = 1;
    uint8_t loop = 1;
};

struct HotsChunk {
    int fieldCount = 3;
    std::optional<std::string> mouseOverObject;
    std::optional<std::string> mouseOverSound;
    std::optional<std::string> clickSound;
};

struct ItemChunk {
    int fieldCount = 3;
    int16_t partOfSet = 0;
    int16_t bonusRound = 0;
    int16_t required = 0;
};

struct PathChunk { // PA7H
    int fieldCount = 1;
    int16_t pathType = 0;
};

struct SystChunk {
    int fieldCount = 28;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float velocityX = 10.0f, velocityY = 50.0f, velocityZ = 10.0f;
    int16_t density = 5;
    float frequency = 0.1f;
    int16_t intensity = 1;
    int16_t radius = 1;
    float bounceFactor = 0.25f;
    int16_t maxBounces = 0;
    float size = 1.0f;
    float lifespan = 99.0f;
    int16_t type = 0;
    uint8_t cycle = 0;
    float onTime = 3.0f;
    float offTime = 5.0f;
    uint8_t glow = 0;
    uint8_t preload = 1;
    float wiggleFactor = 0.0f;
    float wiggleSpeed = 0.0f;
    float gravity = 9.8f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    int16_t varianceX = 0, varianceY = 0, varianceZ = 0;
};

// Number of the fields 1..total that a chunk count makes the reader read.
int ChunkFieldsStored(int count, int total);
// Number of the base fields that a record's count makes the reader read: all of them
// for a count below 0 or above 29 (a count of 0 reads none, unlike a chunk's).
int ObjectFieldsStored(int count);

// Reads past the record of an object of a type (its base fields, then the class
// chunks its class reads) as the object's own reader does, without an object and
// telling nothing; *fileName gets the record's file name once the base fields are
// read whole (when the object would load its image). False for a tag that names no
// class or a record cut short.
bool SkipObjectRecord(CRecordReader& in, uint32_t typeTag, std::string* fileName);

void WriteObjectRecord(CRecordWriter& writer, const ObjectRecord& record);
void WriteSprtChunk(CRecordWriter& writer, const SprtChunk& chunk);
void WriteAnimChunk(CRecordWriter& writer, const AnimChunk& chunk);
void WriteBnkxChunk(CRecordWriter& writer, const BnkxChunk& chunk);
void WriteHotsChunk(CRecordWriter& writer, const HotsChunk& chunk);
void WriteItemChunk(CRecordWriter& writer, const ItemChunk& chunk);
void WritePathChunk(CRecordWriter& writer, const PathChunk& chunk);
void WriteSystChunk(CRecordWriter& writer, const SystChunk& chunk);
