// Reading and writing the byte framing of object records (see objectrecord.h).
#include "objects/objectrecord.h"

#include <cmath>
#include <cstring>

#include "base/warning.h"
#include "files/helpers.h"

namespace {

// Assembling the value from single bytes makes it independent of the host's byte order and
// alignment: 01 02 00 00 gives 0x0201, that is 513.
uint32_t LittleU32(const unsigned char* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The cast brings back the sign: FF FF is 65535 as an int and becomes -1.
int16_t LittleI16(const unsigned char* b)
{
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

// The kinds of field a record stores, for reading past one (a u32 is read as an i32).
enum class Field : uint8_t { kI16, kI32, kF32, kByte, kFileName, kString, kPairs, kPolygon };

using F = Field;

// Entry field - 1 describes the field that WriteObjectRecord writes under case field: entry 13 is
// a pair list, as case 14 writes descriptionPairs. The two must change together, or
// SkipObjectRecord loses its place in the stream at the first field that differs.
constexpr Field kBaseFields[kObjectRecordFields] = {
    F::kFileName, F::kString, F::kF32,    F::kF32,  F::kF32,  F::kF32,    F::kF32,   F::kF32,
    F::kI32,      F::kI32,    F::kI32,    F::kI32,  F::kString, F::kPairs, F::kPairs, F::kF32,
    F::kString,   F::kF32,    F::kF32,    F::kByte, F::kByte, F::kByte,   F::kString, F::kByte,
    F::kI16,      F::kI16,    F::kPairs,  F::kPolygon, F::kByte,
};

// Only the first count entries of fields mean anything. The rest are zero-initialised, which reads
// as kI16, so a loop over them has to stop at count. The array is as long as the longest chunk,
// SYST.
struct ChunkLayout {
    uint32_t tag;
    int count;
    Field fields[28];
};

constexpr ChunkLayout kSprtChunk = {kTagSPRT, 5, {F::kI16, F::kF32, F::kF32, F::kF32, F::kF32}};
constexpr ChunkLayout kAnimChunk = {kTag2DSP, 7, {F::kI32, F::kF32, F::kF32, F::kI16, F::kI16, F::kI16, F::kI16}};
constexpr ChunkLayout kBnkxChunk = {kTagBNKX, 1, {F::kByte}};
constexpr ChunkLayout kHotsChunk = {kTagHOTS, 3, {F::kString, F::kString, F::kString}};
constexpr ChunkLayout kItemChunk = {kTagITEM, 3, {F::kI16, F::kI16, F::kI16}};
constexpr ChunkLayout kPathChunk = {kTagPA7H, 1, {F::kI16}};
// The order and widths mirror the cases of WriteSystChunk, from red as field 1 to varianceZ as
// field 28.
constexpr ChunkLayout kSystChunk = {
    kTagSYST, 28, {F::kF32, F::kF32, F::kF32, F::kF32, F::kF32, F::kF32, F::kI16, F::kF32, F::kI16, F::kI16,
                   F::kF32, F::kI16, F::kF32, F::kF32, F::kI16, F::kByte, F::kF32, F::kF32, F::kByte, F::kByte,
                   F::kF32, F::kF32, F::kF32, F::kF32, F::kF32, F::kI16, F::kI16, F::kI16}};

// The class chunks each type's reader looks for after the base fields, in order.
struct TypeLayout {
    uint32_t tag;
    // Chunks are tried in this order, and a type with a single chunk has null in the second place.
    const ChunkLayout* chunks[2];
};

constexpr TypeLayout kTypeLayouts[] = {
    {kTag2DOB, {&kSprtChunk, nullptr}},     {kTag2DAN, {&kSprtChunk, &kAnimChunk}},
    {kTagBINK, {&kSprtChunk, &kBnkxChunk}}, {kTagSPOT, {&kSprtChunk, &kHotsChunk}},
    {kTagITEM, {&kSprtChunk, &kItemChunk}}, {kTagPATH, {&kSprtChunk, &kPathChunk}},
    {kTagPART, {&kSystChunk, nullptr}},
};

// Fields are decoded and dropped instead of seeking over them, because strings, pair lists and
// polygons reveal their size only through their own counts. Only kFileName writes to text; the
// other kinds leave it alone.
bool SkipField(CRecordReader& in, Field field, std::string* text)
{
    int16_t i16;
    int32_t i32;
    uint8_t byte;
    std::optional<std::string> string;
    std::vector<ConditionPair> pairs;
    switch (field) {
    case Field::kI16: return in.ReadI16(&i16);
    case Field::kI32:
    case Field::kF32: return in.ReadI32(&i32);
    case Field::kByte: return in.ReadByte(&byte);
    case Field::kFileName: return in.ReadFixedText(text, kFileNameSize);
    case Field::kString: return in.ReadString(&string);
    case Field::kPairs: return in.ReadPairList(&pairs);
    case Field::kPolygon:
        if (!in.ReadI16(&i16))
            return false;
        // A point is two i32 values, 8 bytes, so a polygon of 3 points takes 2 + 24 bytes. A zero
        // or negative count reads no points and still succeeds.
        for (int i = 0; i < i16; ++i) {
            if (!in.ReadI32(&i32) || !in.ReadI32(&i32))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

CRecordReader::CRecordReader(CDataStream* stream) : m_stream(stream)
{
    // Starting out failed lets the reads and BeginChunk return false without touching the null
    // stream.
    if (!stream)
        m_failed = true;
}

// The typed reads all end here. Failure is sticky: after one short read the later ones return
// false without moving the stream, so a caller may run several reads and look at Failed() once at
// the end.
bool CRecordReader::ReadRaw(void* destination, size_t size)
{
    if (m_failed)
        return false;
    if (size == 0)
        return true;
    if (ReadDataStream(destination, 1, size, m_stream) != size) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CRecordReader::ReadI16(int16_t* value)
{
    unsigned char b[2];
    if (!ReadRaw(b, sizeof b))
        return false;
    *value = LittleI16(b);
    return true;
}

bool CRecordReader::ReadU32(uint32_t* value)
{
    unsigned char b[4];
    if (!ReadRaw(b, sizeof b))
        return false;
    *value = LittleU32(b);
    return true;
}

// The four bytes keep their bit pattern: FE FF FF FF is read as 0xFFFFFFFE and becomes -2.
bool CRecordReader::ReadI32(int32_t* value)
{
    uint32_t u;
    if (!ReadU32(&u))
        return false;
    *value = static_cast<int32_t>(u);
    return true;
}

bool CRecordReader::ReadF32(float* value)
{
    uint32_t u;
    if (!ReadU32(&u))
        return false;
    // Copies the bits without converting the number, so NaN and infinity come through unchanged;
    // ReadFiniteF32 is the variant that replaces them.
    std::memcpy(value, &u, sizeof u);
    return true;
}

// A value that is not finite still counts as a successful read: its four bytes are consumed, the
// fallback is stored and the next field lines up. False means only that the stream ran short. The
// warning is given once per reader, however many such values it meets.
bool CRecordReader::ReadFiniteF32(float* value, float fallback, const std::string& record)
{
    float read;
    if (!ReadF32(&read))
        return false;
    if (std::isfinite(read)) {
        *value = read;
        return true;
    }
    if (!m_toldNonFinite)
        Warn(WarnArea::kObject,
             "object record \"%s\" holds a position, scale or rotation that is not "
             "a finite number; 0 is taken (1 for a scale)",
             record.c_str());
    m_toldNonFinite = true;
    *value = fallback;
    return true;
}

bool CRecordReader::ReadByte(uint8_t* value)
{
    return ReadRaw(value, 1);
}

// The whole field is consumed whatever the length of the text in it, so the next field starts size
// bytes further on. The size must be at least 1, since the last byte is overwritten.
bool CRecordReader::ReadFixedText(std::string* text, int size)
{
    std::vector<char> field(static_cast<size_t>(size));
    if (!ReadRaw(field.data(), field.size()))
        return false;
    field.back() = '\0'; // the stored field need not be terminated
    text->assign(field.data());
    return true;
}

// The stored length includes the terminating zero, so absent and empty differ: length 0 or below
// gives no string, length 1 an empty one. Length 4 with the bytes 'a', 'b', 0, 'x' gives "ab", and
// all four bytes are consumed.
bool CRecordReader::ReadString(std::optional<std::string>* text)
{
    int16_t length;
    if (!ReadI16(&length))
        return false;
    if (length <= 0) {
        text->reset();
        return true;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!ReadRaw(bytes.data(), bytes.size()))
        return false;
    bytes.resize(std::strlen(bytes.c_str())); // up to the terminating zero
    *text = std::move(bytes);
    return true;
}

// Pairs are appended; what the list already holds stays. An absent condition or value becomes an
// empty text. On failure the pairs read so far remain in the list.
bool CRecordReader::ReadPairList(std::vector<ConditionPair>* pairs)
{
    int16_t count;
    if (!ReadI16(&count))
        return false;
    for (int i = 0; i < count; ++i) {
        std::optional<std::string> condition, value;
        if (!ReadString(&condition) || !ReadString(&value))
            return false;
        pairs->push_back({condition.value_or(std::string()), value.value_or(std::string())});
    }
    return true;
}

// Looks ahead at the six header bytes, four of tag and two of field count. With another tag, or
// too few bytes left, the position goes back to where it was and the reader is not marked as
// failed, so a chunk may be missing and the caller can try the next tag. On a match the count is
// kept for HasChunkField.
bool CRecordReader::BeginChunk(uint32_t tag)
{
    if (m_failed)
        return false;
    int32_t start = 0;
    GetDataStreamPos(m_stream, &start);
    unsigned char b[6];
    if (ReadDataStream(b, 1, sizeof b, m_stream) == sizeof b) {
        if (LittleU32(b) == tag) {
            m_chunkCount = LittleI16(b + 4);
            return true;
        }
    }
    SetDataStreamPos(m_stream, &start);
    return false;
}

// A count of 0 or less means that all fields are stored. With a count of 3, fields 1 to 3 are
// there and 4 is not. A count above the chunk's real size is not caught here; the caller has to
// stop at its own last field.
bool CRecordReader::HasChunkField(int k) const
{
    return k == 1 || m_chunkCount <= 0 || m_chunkCount >= k;
}

// Must agree with the reader's HasChunkField. For a chunk of 5 fields, counts 0 and 9 both give 5,
// and 3 gives 3.
int ChunkFieldsStored(int count, int total)
{
    return (count <= 0 || count > total) ? total : count;
}

// Unlike in a chunk, 0 here really means no fields; only a negative or too large count stands for
// the full set.
int ObjectFieldsStored(int count)
{
    return (count < 0 || count > kObjectRecordFields) ? kObjectRecordFields : count;
}

// Only the low 16 bits are kept, low byte first: -2 is written as FE FF, and 40000 would read back
// as -25536. Callers with list sizes therefore cap them at 32767 first.
void CRecordWriter::PutI16(int value)
{
    const uint16_t u = static_cast<uint16_t>(value);
    m_bytes.push_back(static_cast<char>(u & 0xFF));
    m_bytes.push_back(static_cast<char>(u >> 8));
}

void CRecordWriter::PutU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void CRecordWriter::PutI32(int32_t value)
{
    PutU32(static_cast<uint32_t>(value));
}

void CRecordWriter::PutF32(float value)
{
    uint32_t u;
    std::memcpy(&u, &value, sizeof u);
    PutU32(u);
}

void CRecordWriter::PutByte(int value)
{
    m_bytes.push_back(static_cast<char>(value & 0xFF));
}

// Exactly size bytes are appended; the zero fill pads a shorter text, so the reader can take the
// field without a length.
void CRecordWriter::PutFixedText(const std::string& text, int size)
{
    std::string field(static_cast<size_t>(size), '\0');
    CopyBounded(field.data(), field.size(), text);
    m_bytes += field;
}

// An absent string is written as length 0 alone, an empty one as length 1 and a zero byte, which
// lets ReadString tell them apart.
void CRecordWriter::PutString(const std::optional<std::string>& text)
{
    if (!text) {
        PutI16(0);
        return;
    }
    // The length counts the terminating zero and must fit the i16.
    const size_t n = text->size() < 32766 ? text->size() : 32766;
    PutI16(static_cast<int>(n + 1));
    m_bytes.append(text->data(), n);
    m_bytes.push_back('\0');
}

void CRecordWriter::PutPairList(const std::vector<ConditionPair>& pairs)
{
    // The count is an i16, so pairs beyond 32767 are dropped; count and pairs written always
    // match.
    const size_t n = pairs.size() < 32767 ? pairs.size() : 32767;
    PutI16(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        // Inside a pair even an empty text keeps its terminating zero.
        PutString(pairs[i].condition);
        PutString(pairs[i].value);
    }
}

// Writes the six bytes CRecordReader::BeginChunk expects. The count is stored as given, even 0 or
// too large; the chunk writers work out separately how many fields follow.
void CRecordWriter::BeginChunk(uint32_t tag, int fieldCount)
{
    PutU32(tag);
    PutI16(fieldCount);
}

void CRecordWriter::PutRaw(const std::string& bytes)
{
    m_bytes += bytes;
}

// Moves the stream past one record without building an object and hands back its file name. The
// type comes from the caller, and an unknown one is refused before anything is read. fileName is
// set once the base fields are through, so it may hold a name even when a later chunk makes the
// result false.
bool SkipObjectRecord(CRecordReader& in, uint32_t typeTag, std::string* fileName)
{
    const TypeLayout* type = nullptr;
    for (const TypeLayout& layout : kTypeLayouts) {
        if (layout.tag == typeTag)
            type = &layout;
    }
    if (!type)
        return false;
    std::string name;
    int16_t stored = 0;
    if (!in.ReadI16(&stored))
        return false;
    const int count = ObjectFieldsStored(stored);
    for (int field = 1; field <= count; ++field) {
        if (!SkipField(in, kBaseFields[field - 1], &name))
            return false;
    }
    *fileName = name;
    for (const ChunkLayout* chunk : type->chunks) {
        // A chunk that is not there is passed over without an error, since BeginChunk has put the
        // position back.
        if (!chunk || !in.BeginChunk(chunk->tag))
            continue;
        // Two limits are needed: the layout's count stops a header that claims too many fields,
        // HasChunkField one that stores fewer. A SPRT chunk with count 2 is left after an i16 and
        // an f32, 6 bytes.
        for (int field = 1; field <= chunk->count && in.HasChunkField(field); ++field) {
            if (!SkipField(in, chunk->fields[field - 1], &name))
                return false;
        }
    }
    return !in.Failed();
}

// The count is written unchanged, and the number of fields after it comes from the same
// ObjectFieldsStored the reading side uses, so a short record stays short. The case numbers are
// positions in the stored record: renumbering one changes the format. Note that
// visibilityCondition sits between scaleX and scaleY.
void WriteObjectRecord(CRecordWriter& writer, const ObjectRecord& r)
{
    writer.PutI16(r.fieldCount);
    const int n = ObjectFieldsStored(r.fieldCount);
    for (int field = 1; field <= n; ++field) {
        switch (field) {
        case 1: writer.PutFixedText(r.fileName, kFileNameSize); break;
        case 2: writer.PutString(r.objectName); break;
        case 3: writer.PutF32(r.x); break;
        case 4: writer.PutF32(r.y); break;
        case 5: writer.PutF32(r.z); break;
        case 6: writer.PutF32(r.yaw); break;
        case 7: writer.PutF32(r.pitch); break;
        case 8: writer.PutF32(r.roll); break;
        case 9: writer.PutI32(r.hitLeft); break;
        case 10: writer.PutI32(r.hitTop); break;
        case 11: writer.PutI32(r.hitRight); break;
        case 12: writer.PutI32(r.hitBottom); break;
        case 13: writer.PutString(r.defaultAction); break;
        case 14: writer.PutPairList(r.descriptionPairs); break;
        case 15: writer.PutPairList(r.actionPairs); break;
        case 16: writer.PutF32(r.scaleX); break;
        case 17: writer.PutString(r.visibilityCondition); break;
        case 18: writer.PutF32(r.scaleY); break;
        case 19: writer.PutF32(r.scaleZ); break;
        case 20: writer.PutByte(r.reservedFlag1); break;
        case 21: writer.PutByte(r.locked); break;
        case 22: writer.PutByte(r.ignoreClicks); break;
        case 23: writer.PutString(r.soundPath); break;
        case 24: writer.PutByte(r.soundFlag); break;
        case 25: writer.PutI16(r.soundStartFrame); break;
        case 26: writer.PutI16(r.defaultCursor); break;
        case 27: writer.PutPairList(r.cursorPairs); break;
        case 28: {
            // The points are cut to the same limit as the count, so a reader never meets more
            // points than it was told of.
            const size_t count = r.polygon.size() < 32767 ? r.polygon.size() : 32767;
            writer.PutI16(static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                writer.PutI32(r.polygon[i].first);
                writer.PutI32(r.polygon[i].second);
            }
            break;
        }
        case 29: writer.PutByte(r.reservedFlag2); break;
        }
    }
}

// Fields can be left off only from the end: count 3 writes the direction, speed and yaw, 10 bytes
// after the header, and count 0 writes all five.
void WriteSprtChunk(CRecordWriter& writer, const SprtChunk& chunk)
{
    writer.BeginChunk(kTagSPRT, chunk.fieldCount);
    const int n = ChunkFieldsStored(chunk.fieldCount, 5);
    if (n >= 1) writer.PutI16(chunk.scrollDirection);
    if (n >= 2) writer.PutF32(chunk.scrollSpeed);
    if (n >= 3) writer.PutF32(chunk.yaw);
    if (n >= 4) writer.PutF32(chunk.pitch);
    if (n >= 5) writer.PutF32(chunk.roll);
}

void WriteAnimChunk(CRecordWriter& writer, const AnimChunk& chunk)
{
    writer.BeginChunk(kTag2DSP, chunk.fieldCount);
    const int n = ChunkFieldsStored(chunk.fieldCount, 7);
    // Flags are unsigned here and kI32 in kAnimChunk; both are the same four bytes.
    if (n >= 1) writer.PutU32(chunk.flags);
    if (n >= 2) writer.PutF32(chunk.framesPerSecond);
    if (n >= 3) writer.PutF32(chunk.interval);
    if (n >= 4) writer.PutI16(chunk.loops);
    if (n >= 5) writer.PutI16(chunk.framesPerIncrement);
    if (n >= 6) writer.PutI16(chunk.startFrame);
    if (n >= 7) writer.PutI16(chunk.soundDirection);
}

void WriteBnkxChunk(CRecordWriter& writer, const BnkxChunk& chunk)
{
    writer.BeginChunk(kTagBNKX, chunk.fieldCount);
    // No count check is needed: with a single field, ChunkFieldsStored would give 1 for any count.
    writer.PutByte(chunk.loop);
}

// A string that is absent but within the count still takes its two length bytes, so the strings
// after it keep their places.
void WriteHotsChunk(CRecordWriter& writer, const HotsChunk& chunk)
{
    writer.BeginChunk(kTagHOTS, chunk.fieldCount);
    const int n = ChunkFieldsStored(chunk.fieldCount, 3);
    if (n >= 1) writer.PutString(chunk.mouseOverObject);
    if (n >= 2) writer.PutString(chunk.mouseOverSound);
    if (n >= 3) writer.PutString(chunk.clickSound);
}

void WriteItemChunk(CRecordWriter& writer, const ItemChunk& chunk)
{
    writer.BeginChunk(kTagITEM, chunk.fieldCount);
    const int n = ChunkFieldsStored(chunk.fieldCount, 3);
    if (n >= 1) writer.PutI16(chunk.partOfSet);
    if (n >= 2) writer.PutI16(chunk.bonusRound);
    if (n >= 3) writer.PutI16(chunk.required);
}

void WritePathChunk(CRecordWriter& writer, const PathChunk& chunk)
{
    writer.BeginChunk(kTagPA7H, chunk.fieldCount);
    // The only field, so it is written whatever the count says, as HasChunkField(1) is always
    // true.
    writer.PutI16(chunk.pathType);
}

// Cases run in the order of kSystChunk, and each Put call must have the width listed there. A
// count of 20 ends the chunk after preload and leaves out the wiggle, gravity, fade and variance
// fields.
void WriteSystChunk(CRecordWriter& writer, const SystChunk& c)
{
    writer.BeginChunk(kTagSYST, c.fieldCount);
    const int n = ChunkFieldsStored(c.fieldCount, 28);
    for (int field = 1; field <= n; ++field) {
        switch (field) {
        case 1: writer.PutF32(c.red); break;
        case 2: writer.PutF32(c.green); break;
        case 3: writer.PutF32(c.blue); break;
        case 4: writer.PutF32(c.velocityX); break;
        case 5: writer.PutF32(c.velocityY); break;
        case 6: writer.PutF32(c.velocityZ); break;
        case 7: writer.PutI16(c.density); break;
        case 8: writer.PutF32(c.frequency); break;
        case 9: writer.PutI16(c.intensity); break;
        case 10: writer.PutI16(c.radius); break;
        case 11: writer.PutF32(c.bounceFactor); break;
        case 12: writer.PutI16(c.maxBounces); break;
        case 13: writer.PutF32(c.size); break;
        case 14: writer.PutF32(c.lifespan); break;
        case 15: writer.PutI16(c.type); break;
        case 16: writer.PutByte(c.cycle); break;
        case 17: writer.PutF32(c.onTime); break;
        case 18: writer.PutF32(c.offTime); break;
        case 19: writer.PutByte(c.glow); break;
        case 20: writer.PutByte(c.preload); break;
        case 21: writer.PutF32(c.wiggleFactor); break;
        case 22: writer.PutF32(c.wiggleSpeed); break;
        case 23: writer.PutF32(c.gravity); break;
        case 24: writer.PutF32(c.fadeInTime); break;
        case 25: writer.PutF32(c.fadeOutTime); break;
        case 26: writer.PutI16(c.varianceX); break;
        case 27: writer.PutI16(c.varianceY); break;
        case 28: writer.PutI16(c.varianceZ); break;
        }
    }
}
