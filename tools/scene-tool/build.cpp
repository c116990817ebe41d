// Compiles the text form of a scene into a scene file: the directives are written in
// the order they come, each object as its type tag, its full record and its class
// chunks, so that the game's reader reads back exactly what the text says.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "objects/objectrecord.h"
#include "scene/scene.h"
#include "scenetext.h"
#include "scenetool.h"

namespace {

using scenetext::Cell;

// The longest texts the readers keep, in characters (their buffers hold one more
// byte, the zero). An object's counted strings store their length, zero included, in
// an int16.
constexpr size_t kMaxConditionText = kSceneConditionSize - 1;
constexpr size_t kMaxAmbientPath = kAmbientPathSize - 1;
constexpr size_t kMaxSceneScript = kSceneScriptSize - 1;
// With its closing zero, a text of 32766 characters has a stored length of 32767, the largest an
// int16 holds.
constexpr size_t kMaxRecordText = 32766;

// Gathers what the lines between "object" and "end" say. Nothing of it reaches the output before
// WriteObject, so those lines may come in any order. A chunk of every class is present with its
// default values, and the tag decides which one is written.
struct ObjectSpec {
    uint32_t tag = 0;
    int line = 0;
    ObjectRecord record;
    SprtChunk sprt;
    // Set by "sprt-fields none". The values in sprt stay as they are, but WriteObject leaves the
    // chunk out.
    bool sprtOmitted = false;
    AnimChunk anim;
    BnkxChunk bnkx;
    HotsChunk hots;
    ItemChunk item;
    PathChunk path;
    SystChunk syst;
    std::optional<int> classFields; // the class chunk's stored count, when overridden
    bool classOmitted = false;
};

// Keep this in step with the switch in WriteObject. A type accepted here without a case there
// would be written as its record and SPRT chunk, with no class chunk and no message.
bool KnownObjectTag(uint32_t tag)
{
    return tag == kTag2DOB || tag == kTag2DAN || tag == kTagBINK || tag == kTagSPOT || tag == kTagITEM ||
           tag == kTagPATH || tag == kTagPART;
}

// Packs the first character into the highest byte, so "2DOB" becomes 0x32444F42. The uint8_t casts
// keep a character above 127 from spreading its sign over the other bytes. A text of any other
// length than four is refused and the tag left alone.
bool TagFromText(const std::string& text, uint32_t* tag)
{
    if (text.size() != 4)
        return false;
    *tag = uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
    return true;
}

// A class chunk with its stored field count overridden, when the source says so.
template <typename Chunk>
Chunk Counted(Chunk chunk, const std::optional<int>& fieldCount)
{
    // The chunk came in by value, so this changes a copy. Without an override the count stays at
    // the chunk type's own default.
    chunk.fieldCount = fieldCount.value_or(chunk.fieldCount);
    return chunk;
}

// Takes the source one line at a time through Line, then Finish once after the last. Whether
// m_object is set decides if a line is read as a scene directive or an object directive. A failed
// line does not stop it, so that one run can report several errors; the bytes are therefore worth
// writing only if every Line and Finish itself returned true.
class CCompiler {
public:
    explicit CCompiler(const std::string& source) : m_source(source) {}

    bool Line(int number, const std::vector<Cell>& cells);
    bool Finish();
    const std::string& Bytes() const { return m_out.Bytes(); }

private:
    bool Scene(const std::string& word, const std::vector<Cell>& cells);
    bool Object(const std::string& word, const std::vector<Cell>& cells);
    bool ObjectClass(const std::string& word, const std::vector<Cell>& cells, bool* known);
    bool Particles(const std::string& word, const std::vector<Cell>& cells, bool* known);
    bool Raw(const std::vector<Cell>& cells);
    void WriteObject(const ObjectSpec& spec);
    void FlushPairs();

    bool Fail(const char* format, ...);
    bool Count(const std::vector<Cell>& cells, size_t least, size_t most);
    bool Text(const Cell& cell, size_t limit, std::string* text);
    bool Float(const Cell& cell, float* value);
    bool Int(const Cell& cell, long long min, long long max, long long* value);
    bool I16(const Cell& cell, int16_t* value);
    bool I32(const Cell& cell, int32_t* value);
    bool Byte(const Cell& cell, uint8_t* value);
    bool FieldCount(const Cell& cell, std::optional<int>* count, bool* omitted);
    bool Requires(uint32_t tag, const std::string& word);

    std::string m_source;
    // The line that Fail names. Line sets it before anything can fail, and Finish moves it back to
    // the start of an unclosed object.
    int m_line = 0;
    CRecordWriter m_out;
    // Set from "object" to its "end". While it is set, each line that has words goes to Object.
    std::optional<ObjectSpec> m_object;
    // The chunk tag of the pair list being gathered in m_pairs; 0 means that no list is waiting.
    uint32_t m_pairTag = 0;
    std::vector<ConditionPair> m_pairs;
    bool m_done = false;
};

// Returns false in every case, so that a check can end with "return Fail(...)" or sit at the end
// of an || chain. vsnprintf cuts a message at 511 characters, which keeps long source text from
// overrunning the buffer.
bool CCompiler::Fail(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "scene-tool: %s:%d: %s\n", m_source.c_str(), m_line, text);
    return false;
}

// Both bounds are inclusive and leave out the directive word. That word is cells[0], so the list
// must not be empty; Line has returned before this for a line without cells.
bool CCompiler::Count(const std::vector<Cell>& cells, size_t least, size_t most)
{
    const size_t given = cells.size() - 1;
    if (given >= least && given <= most)
        return true;
    if (least == most)
        return Fail("\"%s\" takes %zu value%s", cells[0].text.c_str(), least, least == 1 ? "" : "s");
    return Fail("\"%s\" takes %zu to %zu values", cells[0].text.c_str(), least, most);
}

// The limit counts bytes, without the closing zero, and a limit of 0 would switch the check off.
// Quoted and bare cells are both accepted. A text that is too long is refused rather than cut, and
// the target keeps its old value; the message shows its first 60 bytes followed by "...".
bool CCompiler::Text(const Cell& cell, size_t limit, std::string* text)
{
    if (limit > 0 && cell.text.size() > limit) {
        const bool shown = cell.text.size() <= 60;
        return Fail("\"%s%s\" is longer than its field's %zu characters", cell.text.substr(0, 60).c_str(),
                    shown ? "" : "...", limit);
    }
    *text = cell.text;
    return true;
}

// A quoted cell counts as text even when it holds digits, so "5" in quotes is refused here and in
// Int.
bool CCompiler::Float(const Cell& cell, float* value)
{
    if (cell.quoted || !scenetext::ParseFloat(cell.text, value))
        return Fail("\"%s\" is not a number a float holds", cell.text.c_str());
    return true;
}

// Works in long long because the callers' ranges run from INT32_MIN up to UINT32_MAX, which no
// 32-bit type spans. The wrappers below pass the exact range of their target type, so their casts
// lose nothing.
bool CCompiler::Int(const Cell& cell, long long min, long long max, long long* value)
{
    if (cell.quoted || !scenetext::ParseInteger(cell.text, min, max, value))
        return Fail("\"%s\" is not a whole number from %lld to %lld", cell.text.c_str(), min, max);
    return true;
}

bool CCompiler::I16(const Cell& cell, int16_t* value)
{
    long long v = 0;
    if (!Int(cell, -32768, 32767, &v))
        return false;
    *value = static_cast<int16_t>(v);
    return true;
}

bool CCompiler::I32(const Cell& cell, int32_t* value)
{
    long long v = 0;
    if (!Int(cell, INT32_MIN, INT32_MAX, &v))
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The flags read through this are plain bytes: 7 is accepted and stored as 7, not turned into 1.
bool CCompiler::Byte(const Cell& cell, uint8_t* value)
{
    long long v = 0;
    if (!Int(cell, 0, 255, &v))
        return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

// Reads either a count or the bare word none, which leaves the chunk out. A later line wins:
// "chunk-fields none" and then "chunk-fields 3" clears the omission and stores 3. With none the
// count is left untouched, so the omitted flag has to be looked at first, as WriteObject does.
bool CCompiler::FieldCount(const Cell& cell, std::optional<int>* count, bool* omitted)
{
    if (!cell.quoted && cell.text == "none") {
        *omitted = true;
        return true;
    }
    int16_t v = 0;
    if (!I16(cell, &v))
        return false;
    *omitted = false;
    *count = v;
    return true;
}

// Needs an open object, since it reads m_object without a check. Its callers are reached through
// Object, which Line calls only while one is open.
bool CCompiler::Requires(uint32_t tag, const std::string& word)
{
    if (m_object->tag == tag)
        return true;
    return Fail("\"%s\" belongs to another object class", word.c_str());
}

// Writes the gathered pairs as one chunk, the tag and then the list, and empties the list for the
// next run. Calling it with nothing waiting is harmless, so callers need not check first.
void CCompiler::FlushPairs()
{
    if (m_pairTag == 0)
        return;
    m_out.PutU32(m_pairTag);
    m_out.PutPairList(m_pairs);
    m_pairTag = 0;
    m_pairs.clear();
}

bool CCompiler::Line(int number, const std::vector<Cell>& cells)
{
    m_line = number;
    // An empty line returns before any dispatch, so it neither ends a run of pair lines nor counts
    // as text after "done".
    if (cells.empty())
        return true;
    if (m_done)
        return Fail("\"%s\" after \"done\": the reader stops at DONE", cells[0].text.c_str());
    if (cells[0].quoted)
        return Fail("a line begins with a directive word");
    const std::string& word = cells[0].text;
    if (m_object)
        return Object(word, cells);
    return Scene(word, cells);
}

// Handles the lines outside objects. Apart from pairs, which wait for their run to end, and
// objects, which wait for "end", each directive goes straight to the output, so the order of the
// text is the order of the chunks.
bool CCompiler::Scene(const std::string& word, const std::vector<Cell>& cells)
{
    // Consecutive pair lines of one list make one chunk; anything else ends it.
    uint32_t pairTag = 0;
    // Two "start" lines, one "hint" and another "start" give three chunks: EVNT with two pairs,
    // HINT with one, and EVNT with one.
    if (word == "ambient")
        pairTag = FourCC("MUSC");
    else if (word == "start")
        pairTag = FourCC("EVNT");
    else if (word == "hint")
        pairTag = FourCC("HINT");
    else if (word == "skip")
        pairTag = FourCC("SKIP");
    if (pairTag != 0) {
        ConditionPair pair;
        const size_t limit = word == "ambient" ? kMaxAmbientPath : kMaxSceneScript;
        // The pair is checked in full before the waiting list is touched, so a bad line neither
        // adds to the list nor ends it.
        if (!Count(cells, 2, 2) || !Text(cells[1], kMaxConditionText, &pair.condition) ||
            !Text(cells[2], limit, &pair.value))
            return false;
        // On the first pair of a run m_pairTag is 0 and the flush does nothing; on a change of
        // list it writes the old one before the tag is replaced.
        if (pairTag != m_pairTag)
            FlushPairs();
        m_pairTag = pairTag;
        m_pairs.push_back(std::move(pair));
        return true;
    }
    // Must come before any of the writes below, or the waiting pairs would land after a directive
    // that follows them in the text.
    FlushPairs();

    std::string text;
    int16_t value = 0;
    if (word == "scene" || word == "screen" || word == "previous") {
        // These are field sizes with the closing zero counted, so a scene name may have 255
        // characters and the other two 31.
        const int size = word == "scene" ? 256 : 32;
        if (!Count(cells, 1, 1) || !Text(cells[1], size - 1, &text))
            return false;
        m_out.PutU32(word == "scene" ? FourCC("SCEN") : word == "screen" ? FourCC("PUZZ") : FourCC("PREV"));
        m_out.PutFixedText(text, size);
        return true;
    }
    if (word == "show" || word == "dim" || word == "scroll") {
        if (!Count(cells, 1, 1) || !I16(cells[1], &value))
            return false;
        m_out.PutU32(word == "show" ? FourCC("SHOW") : word == "dim" ? FourCC("LOAD") : FourCC("SCRL"));
        m_out.PutI16(value);
        return true;
    }
    if (word == "object") {
        uint32_t tag = 0;
        if (!Count(cells, 1, 1))
            return false;
        // The tag is taken from the text whether quoted or not. No object is opened for an unknown
        // type, so the lines that belonged to it are then read as scene directives and bring
        // messages of their own.
        if (!TagFromText(cells[1].text, &tag) || !KnownObjectTag(tag))
            return Fail("\"%s\" is not an object type (2DOB 2DAN BINK SPOT ITEM PATH PART)", cells[1].text.c_str());
        m_object.emplace();
        m_object->tag = tag;
        // Kept for Finish, which reports a missing "end" at the line where the object began.
        m_object->line = m_line;
        return true;
    }
    // Raw bytes can stand between objects but not inside one: there the word reaches Object, which
    // does not know it.
    if (word == "raw")
        return Raw(cells);
    if (word == "done") {
        if (!Count(cells, 0, 0))
            return false;
        m_out.PutU32(FourCC("DONE"));
        m_done = true;
        return true;
    }
    if (word == "end")
        return Fail("\"end\" without an object");
    return Fail("unknown directive \"%s\"", word.c_str());
}

// Turns each cell into bytes in the order given. They are gathered in a writer of their own and
// appended at the end, so a bad cell halfway leaves nothing of the line in the output.
bool CCompiler::Raw(const std::vector<Cell>& cells)
{
    CRecordWriter raw;
    for (size_t i = 1; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        if (cell.quoted) {
            // Just the characters of the text: neither a length nor a closing zero is added here.
            raw.PutRaw(cell.text);
            continue;
        }
        const std::string& t = cell.text;
        // The first colon splits kind from value; a bare cell without one is read as hex digits.
        const size_t colon = t.find(':');
        if (colon == std::string::npos) {
            if (t.size() % 2 != 0)
                return Fail("raw \"%s\": hex bytes come in pairs of digits", t.c_str());
            std::string bytes;
            for (size_t k = 0; k < t.size(); k += 2) {
                long long byte = 0;
                // The "0x" in front makes the pair read as hexadecimal: 0a1F becomes the bytes
                // 0x0A and 0x1F.
                if (!scenetext::ParseInteger("0x" + t.substr(k, 2), 0, 255, &byte))
                    return Fail("raw \"%s\" is not hex", t.c_str());
                bytes.push_back(static_cast<char>(byte));
            }
            raw.PutRaw(bytes);
            continue;
        }
        const std::string kind = t.substr(0, colon);
        // Marked as not quoted, because Int and Float refuse quoted cells.
        const Cell value{t.substr(colon + 1), false};
        long long v = 0;
        float f = 0.0f;
        uint32_t tag = 0;
        // The i16 and i32 ranges cover the signed and the unsigned reading alike, so i32:-1 and
        // i32:4294967295 put the same value. A number that Int or Float refuses falls through to
        // the last branch, so its own message is followed by the general one.
        if (kind == "i16" && Int(value, -32768, 65535, &v))
            raw.PutI16(static_cast<int>(v));
        else if (kind == "i32" && Int(value, INT32_MIN, UINT32_MAX, &v))
            raw.PutU32(static_cast<uint32_t>(v));
        else if (kind == "f32" && Float(value, &f))
            raw.PutF32(f);
        else if (kind == "tag" && TagFromText(value.text, &tag))
            raw.PutU32(tag);
        else
            return Fail("raw \"%s\": use hex bytes, \"text\", i16:N, i32:N, f32:X or tag:ABCD", t.c_str());
    }
    m_out.PutRaw(raw.Bytes());
    return true;
}

// Stores one line in the open object. A repeated directive with a single value replaces the
// earlier one, while description, when, cursor-when and polygon lines add to their lists. Words of
// one class are passed on to ObjectClass.
bool CCompiler::Object(const std::string& word, const std::vector<Cell>& cells)
{
    ObjectSpec& o = *m_object;
    ObjectRecord& r = o.record;
    if (word == "end") {
        if (!Count(cells, 0, 0))
            return false;
        // The object is written before the reset, because o and r refer into m_object and are gone
        // after it.
        WriteObject(o);
        m_object.reset();
        return true;
    }
    if (word == "file")
        return Count(cells, 1, 1) && Text(cells[1], kFileNameSize - 1, &r.fileName);
    if (word == "name" || word == "action" || word == "visible" || word == "sound") {
        std::optional<std::string>& target = word == "name"     ? r.objectName
                                             : word == "action" ? r.defaultAction
                                             : word == "visible" ? r.visibilityCondition
                                                                 : r.soundPath;
        // Text fills a plain string, which is then assigned to the optional. An empty text still
        // sets the optional, which is not the same as leaving the directive out.
        std::string text;
        if (!Count(cells, 1, 1) || !Text(cells[1], kMaxRecordText, &text))
            return false;
        target = text;
        return true;
    }
    if (word == "position")
        return Count(cells, 3, 3) && Float(cells[1], &r.x) && Float(cells[2], &r.y) && Float(cells[3], &r.z);
    if (word == "rotation") {
        if (!Count(cells, 3, 3) || !Float(cells[1], &r.yaw) || !Float(cells[2], &r.pitch) || !Float(cells[3], &r.roll))
            return false;
        // The sprite family's SPRT chunk repeats the rotation, and the reader takes it from there.
        o.sprt.yaw = r.yaw;
        o.sprt.pitch = r.pitch;
        o.sprt.roll = r.roll;
        return true;
    }
    if (word == "rect")
        return Count(cells, 4, 4) && I32(cells[1], &r.hitLeft) && I32(cells[2], &r.hitTop) &&
               I32(cells[3], &r.hitRight) && I32(cells[4], &r.hitBottom);
    if (word == "scale") {
        // Count lets one to three values pass, so two values (three cells with the word) need
        // their own refusal. When Count itself failed it has already printed its message, and this
        // only returns false.
        if (!Count(cells, 1, 3) || cells.size() == 3)
            return cells.size() == 3 ? Fail("\"scale\" takes one value (all three alike) or three") : false;
        if (!Float(cells[1], &r.scaleX))
            return false;
        // Two cells mean one value: "scale 2" fills the record with 2, -1, -1, whereas "scale 2 2
        // 2" fills it with 2, 2, 2.
        if (cells.size() == 2) {
            r.scaleY = r.scaleZ = -1.0f; // stored as "the same as x"
            return true;
        }
        return Float(cells[2], &r.scaleY) && Float(cells[3], &r.scaleZ);
    }
    if (word == "description" || word == "when" || word == "cursor-when") {
        ConditionPair pair;
        if (!Count(cells, 2, 2) || !Text(cells[1], kMaxRecordText, &pair.condition) ||
            !Text(cells[2], kMaxRecordText, &pair.value))
            return false;
        // The three directives share one form and differ only in their list; the pairs keep the
        // order of the text.
        std::vector<ConditionPair>& list = word == "description" ? r.descriptionPairs
                                           : word == "when"      ? r.actionPairs
                                                                 : r.cursorPairs;
        list.push_back(std::move(pair));
        return true;
    }
    if (word == "polygon") {
        // The cell count includes the word, so valid lines have 3, 5, 7 and so on. "polygon 0 0 10
        // 0 10 10" has seven cells and gives three points.
        if (cells.size() < 3 || (cells.size() - 1) % 2 != 0)
            return Fail("\"polygon\" takes pairs of coordinates: x y x y ...");
        for (size_t i = 1; i + 1 < cells.size(); i += 2) {
            int32_t x = 0, y = 0;
            if (!I32(cells[i], &x) || !I32(cells[i + 1], &y))
                return false;
            // Points are added to those already there, so a long outline can be spread over
            // several polygon lines.
            r.polygon.push_back({x, y});
        }
        return true;
    }
    if (word == "cursor")
        return Count(cells, 1, 1) && I16(cells[1], &r.defaultCursor);
    if (word == "locked")
        return Count(cells, 1, 1) && Byte(cells[1], &r.locked);
    if (word == "ignore-clicks")
        return Count(cells, 1, 1) && Byte(cells[1], &r.ignoreClicks);
    if (word == "sound-flag")
        return Count(cells, 1, 1) && Byte(cells[1], &r.soundFlag);
    if (word == "sound-frame")
        return Count(cells, 1, 1) && I16(cells[1], &r.soundStartFrame);
    if (word == "reserved1")
        return Count(cells, 1, 1) && Byte(cells[1], &r.reservedFlag1);
    if (word == "reserved2")
        return Count(cells, 1, 1) && Byte(cells[1], &r.reservedFlag2);
    // Overrides the field count stored in the object record. It takes a number and not none, as
    // the record itself is always written.
    if (word == "fields") {
        int16_t count = 0;
        if (!Count(cells, 1, 1) || !I16(cells[1], &count))
            return false;
        r.fieldCount = count;
        return true;
    }
    if (word == "scrolling" || word == "sprt-fields") {
        if (o.tag == kTagPART)
            return Fail("a particle system has no SPRT chunk");
        // When the direction is unknown, Fail prints the message and its false ends the && chain
        // before the speed is read.
        if (word == "scrolling")
            return Count(cells, 2, 2) &&
                   (scenetext::ParseScroll(cells[1].text, &o.sprt.scrollDirection) ||
                    Fail("\"%s\" is not a scroll direction (none left right up down)", cells[1].text.c_str())) &&
                   Float(cells[2], &o.sprt.scrollSpeed);
        std::optional<int> count;
        if (!Count(cells, 1, 1) || !FieldCount(cells[1], &count, &o.sprtOmitted))
            return false;
        // After "sprt-fields none" there is no count and the chunk keeps its own. The class count
        // is held apart in classFields instead, because one directive serves six chunk types, and
        // Counted applies it to the chosen one.
        if (count)
            o.sprt.fieldCount = *count;
        return true;
    }
    if (word == "chunk-fields") {
        if (o.tag == kTag2DOB)
            return Fail("a sprite has no class chunk");
        return Count(cells, 1, 1) && FieldCount(cells[1], &o.classFields, &o.classOmitted);
    }
    bool known = false;
    // False means that an error has been printed already. True with known still false means that
    // no class has such a word, which is reported here.
    if (!ObjectClass(word, cells, &known))
        return false;
    if (!known)
        return Fail("unknown object directive \"%s\"", word.c_str());
    return true;
}

// Handles the words that belong to one class. Requires stands first in each test, so "fps" in a
// sprite is reported as belonging to another class rather than as unknown or miscounted. known
// starts out true, and Particles, the last to look, clears it.
bool CCompiler::ObjectClass(const std::string& word, const std::vector<Cell>& cells, bool* known)
{
    ObjectSpec& o = *m_object;
    *known = true;
    // Animation.
    if (word == "flags") {
        // The flags use all 32 bits, and a value such as 0xFFFFFFFF would not fit a signed int.
        long long v = 0;
        if (!Requires(kTag2DAN, word) || !Count(cells, 1, 1) || !Int(cells[1], 0, UINT32_MAX, &v))
            return false;
        o.anim.flags = static_cast<uint32_t>(v);
        return true;
    }
    if (word == "fps")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && Float(cells[1], &o.anim.framesPerSecond);
    if (word == "interval")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && Float(cells[1], &o.anim.interval);
    if (word == "loops")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && I16(cells[1], &o.anim.loops);
    if (word == "increment")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && I16(cells[1], &o.anim.framesPerIncrement);
    if (word == "start-frame")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && I16(cells[1], &o.anim.startFrame);
    if (word == "sound-direction")
        return Requires(kTag2DAN, word) && Count(cells, 1, 1) && I16(cells[1], &o.anim.soundDirection);
    // Video.
    if (word == "loop")
        return Requires(kTagBINK, word) && Count(cells, 1, 1) && Byte(cells[1], &o.bnkx.loop);
    // Hot spot.
    if (word == "over" || word == "over-sound" || word == "click-sound") {
        std::string text;
        if (!Requires(kTagSPOT, word) || !Count(cells, 1, 1) || !Text(cells[1], kMaxRecordText, &text))
            return false;
        std::optional<std::string>& target = word == "over"         ? o.hots.mouseOverObject
                                             : word == "over-sound" ? o.hots.mouseOverSound
                                                                    : o.hots.clickSound;
        target = text;
        return true;
    }
    // Item.
    if (word == "set")
        return Requires(kTagITEM, word) && Count(cells, 1, 1) && I16(cells[1], &o.item.partOfSet);
    if (word == "bonus")
        return Requires(kTagITEM, word) && Count(cells, 1, 1) && I16(cells[1], &o.item.bonusRound);
    if (word == "required")
        return Requires(kTagITEM, word) && Count(cells, 1, 1) && I16(cells[1], &o.item.required);
    // Path.
    if (word == "path-type")
        return Requires(kTagPATH, word) && Count(cells, 1, 1) && I16(cells[1], &o.path.pathType);
    return Particles(word, cells, known);
}

bool CCompiler::Particles(const std::string& word, const std::vector<Cell>& cells, bool* known)
{
    SystChunk& s = m_object->syst;
    // Each particle word has to be listed here as well as tested below. A word missing here is
    // reported as unknown; a word listed without a test of its own would fall to the last return
    // and be read as variance.
    const char* const words[] = {"colour", "velocity", "density", "frequency", "intensity", "radius", "bounce",
                                 "size", "lifespan", "type", "cycle", "glow", "preload", "wiggle", "gravity",
                                 "fade-times", "variance"};
    bool particleWord = false;
    for (const char* w : words)
        particleWord = particleWord || word == w;
    // Returning true is deliberate: an unknown word is not yet an error here, and Object reports
    // it once.
    if (!particleWord) {
        *known = false;
        return true;
    }
    if (!Requires(kTagPART, word))
        return false;
    if (word == "colour")
        return Count(cells, 3, 3) && Float(cells[1], &s.red) && Float(cells[2], &s.green) && Float(cells[3], &s.blue);
    if (word == "velocity")
        return Count(cells, 3, 3) && Float(cells[1], &s.velocityX) && Float(cells[2], &s.velocityY) &&
               Float(cells[3], &s.velocityZ);
    if (word == "density")
        return Count(cells, 1, 1) && I16(cells[1], &s.density);
    if (word == "frequency")
        return Count(cells, 1, 1) && Float(cells[1], &s.frequency);
    if (word == "intensity")
        return Count(cells, 1, 1) && I16(cells[1], &s.intensity);
    if (word == "radius")
        return Count(cells, 1, 1) && I16(cells[1], &s.radius);
    if (word == "bounce")
        return Count(cells, 2, 2) && Float(cells[1], &s.bounceFactor) && I16(cells[2], &s.maxBounces);
    if (word == "size")
        return Count(cells, 1, 1) && Float(cells[1], &s.size);
    if (word == "lifespan")
        return Count(cells, 1, 1) && Float(cells[1], &s.lifespan);
    if (word == "type")
        return Count(cells, 1, 1) && I16(cells[1], &s.type);
    if (word == "cycle")
        return Count(cells, 3, 3) && Byte(cells[1], &s.cycle) && Float(cells[2], &s.onTime) &&
               Float(cells[3], &s.offTime);
    if (word == "glow")
        return Count(cells, 1, 1) && Byte(cells[1], &s.glow);
    if (word == "preload")
        return Count(cells, 1, 1) && Byte(cells[1], &s.preload);
    if (word == "wiggle")
        return Count(cells, 2, 2) && Float(cells[1], &s.wiggleFactor) && Float(cells[2], &s.wiggleSpeed);
    if (word == "gravity")
        return Count(cells, 1, 1) && Float(cells[1], &s.gravity);
    if (word == "fade-times")
        return Count(cells, 2, 2) && Float(cells[1], &s.fadeInTime) && Float(cells[2], &s.fadeOutTime);
    // What remains is variance, the one listed word without a test above.
    return Count(cells, 3, 3) && I16(cells[1], &s.varianceX) && I16(cells[2], &s.varianceY) &&
           I16(cells[3], &s.varianceZ);
}

// The order is fixed: type tag, record, SPRT chunk, class chunk. A particle system has no SPRT
// chunk, and a sprite ends after its own.
void CCompiler::WriteObject(const ObjectSpec& o)
{
    m_out.PutU32(o.tag);
    WriteObjectRecord(m_out, o.record);
    if (o.tag != kTagPART && !o.sprtOmitted)
        WriteSprtChunk(m_out, o.sprt);
    if (o.classOmitted || o.tag == kTag2DOB)
        return;
    // Every class chunk is written, with all its fields unless told otherwise: an
    // item without its chunk would make the reader take the next item's type tag
    // (the same four letters) for it.
    switch (o.tag) {
    case kTag2DAN: WriteAnimChunk(m_out, Counted(o.anim, o.classFields)); break;
    case kTagBINK: WriteBnkxChunk(m_out, Counted(o.bnkx, o.classFields)); break;
    case kTagSPOT: WriteHotsChunk(m_out, Counted(o.hots, o.classFields)); break;
    case kTagITEM: WriteItemChunk(m_out, Counted(o.item, o.classFields)); break;
    case kTagPATH: WritePathChunk(m_out, Counted(o.path, o.classFields)); break;
    case kTagPART: WriteSystChunk(m_out, Counted(o.syst, o.classFields)); break;
    default: break;
    }
}

// To be called once after the last line; without it, pairs at the very end of the text would not
// be written. A missing "end" is an error, but a missing "done" gives just a message and the build
// still succeeds.
bool CCompiler::Finish()
{
    if (m_object) {
        m_line = m_object->line;
        return Fail("object without \"end\"");
    }
    FlushPairs();
    if (!m_done)
        std::fprintf(stderr, "scene-tool: %s: no \"done\": the file ends without DONE\n", m_source.c_str());
    return true;
}

} // namespace

// Returns 0 on success and 1 on any failure. The output is opened after the whole source has
// compiled, so a source with errors leaves an existing file at outPath as it was.
int BuildScene(const char* sourcePath, const char* outPath)
{
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scene-tool: cannot read %s\n", sourcePath);
        return 1;
    }
    CCompiler compiler(sourcePath);
    std::string line;
    int number = 0;
    bool good = true;
    while (std::getline(in, line)) {
        ++number;
        std::vector<Cell> cells;
        std::string error;
        if (!scenetext::SplitLine(line, &cells, &error)) {
            std::fprintf(stderr, "scene-tool: %s:%d: %s\n", sourcePath, number, error.c_str());
            good = false;
            // A line that cannot be split does not reach the compiler, but the lines after it are
            // still checked.
            continue;
        }
        // The call stands to the left of && so that it runs even when an earlier line has failed;
        // the other way round, the first error would hide the rest. The same holds for Finish
        // below.
        good = compiler.Line(number, cells) && good;
    }
    good = compiler.Finish() && good;
    if (!good)
        return 1;
    FILE* out = std::fopen(outPath, "wb");
    if (!out) {
        std::fprintf(stderr, "scene-tool: cannot write %s\n", outPath);
        return 1;
    }
    const std::string& bytes = compiler.Bytes();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail to reach the disk only then.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "scene-tool: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
