// Reading and writing puzzle save blocks field by field: any bad field refuses the
// block, and no offset outside the 64 bytes is ever read or written.
#include "screens/puzzles/blockfields.h"

#include <vector>

// Carries values between a 64-byte block and the caller's variables, in the direction chosen when
// the object is made by Reading or Writing. A bad byte leaves its variable untouched and clears
// m_ok, which nothing sets again, while the later fields are still walked. Values read are
// therefore usable only if IsOk holds after the last field, which is why ReadPuzzleBlock fills a
// scratch board first.
int WrapBelow(int value, int count)
{
    // The remainder takes the sign of value: -7 % 5 is -2, and adding 5 gives 3.
    const int rest = value % count;
    return rest < 0 ? rest + count : rest;
}

int DrawBelow(const PuzzleRandom& random, int count)
{
    return WrapBelow(random(), count);
}

CBlockFields CBlockFields::Reading(const PuzzleBlock& block)
{
    return CBlockFields(&block, nullptr);
}

CBlockFields CBlockFields::Writing(PuzzleBlock& block)
{
    return CBlockFields(nullptr, &block);
}

int CBlockFields::ReadByte(int offset)
{
    if (offset < 0 || offset >= kPuzzleBlockSize) {
        Refuse();
        // Stored bytes are 0 to 255, so callers can tell this from a real value.
        return -1;
    }
    return (*m_in)[offset];
}

void CBlockFields::WriteByte(int offset, int value)
{
    if (offset >= 0 && offset < kPuzzleBlockSize)
        (*m_out)[offset] = static_cast<uint8_t>(value);
}

void CBlockFields::Number(int offset, int& value, int low, int high)
{
    if (!IsReading()) {
        WriteByte(offset, value);
        return;
    }
    const int byte = ReadByte(offset);
    if (byte < 0)
        return;
    if (byte < low || byte > high) {
        Refuse();
        return;
    }
    value = byte;
}

void CBlockFields::Index(int offset, int& value, int count)
{
    if (!IsReading()) {
        WriteByte(offset, value < 0 ? 255 : value);
        return;
    }
    const int byte = ReadByte(offset);
    if (byte < 0)
        return;
    // Tested before the range, which would refuse 255 for a count such as 25.
    if (byte == 255) {
        value = -1;
        return;
    }
    if (byte >= count) {
        Refuse();
        return;
    }
    value = byte;
}

void CBlockFields::Flag(int offset, bool& value)
{
    // A refused byte leaves number as set here, so value keeps its old state.
    int number = value ? 1 : 0;
    Number(offset, number, 0, 1);
    value = number != 0;
}

void CBlockFields::Zero(int first, int last)
{
    for (int offset = first; offset <= last; ++offset) {
        if (!IsReading()) {
            WriteByte(offset, 0);
        } else if (const int byte = ReadByte(offset); byte > 0) {
            Refuse();
            return;
        }
    }
}

void CBlockFields::Refuse()
{
    m_ok = false;
}

void CBlockFields::RequireEachOnce(std::initializer_list<std::span<const int>> places, int count)
{
    std::vector<int> seen(count, 0);
    for (std::span<const int> run : places) {
        for (int value : run) {
            // Empty places are skipped; a missing piece then shows as 0 and a duplicate as 2.
            if (value >= 0 && value < count)
                ++seen[value];
        }
    }
    for (int times : seen) {
        if (times != 1) {
            Refuse();
            return;
        }
    }
}
