// The school's letter cycle, solution and saved block.
#include "screens/puzzles/schoolrules.h"

namespace {

// Steps each slot through a fixed cycle of letter codes and compares the ten codes with kSolution.
// NextCode alone defines the cycle: Advance uses it for clicks, and Load uses it through IsOnCycle
// to judge saved codes. Every entry of kSolution must therefore lie on that cycle, or clicking
// could never reach it.
constexpr int kSolution[kSchoolSlots] = {24, 6, 20, 13, 1, 8, 19, 9, 11, 7};

constexpr BlockField kCodeField{0, kSchoolSlots, kSchoolCodeMax};
constexpr BlockField kLayout[] = {kCodeField};

bool IsOnCycle(int code)
{
    // Ends because the walk from blank comes back to 0: code 26 steps to 27, past the maximum.
    for (int shown = CSchoolRules::NextCode(0); shown != 0; shown = CSchoolRules::NextCode(shown)) {
        if (shown == code)
            return true;
    }
    return code == 0;
}

} // namespace

int CSchoolRules::NextCode(int code)
{
    // From b, 2 becomes 3 and then 6, which is f.
    ++code;
    // One extra step only: m goes on to o, skipping n (13 is not moved on).
    if (code == 3)
        code = 6;
    else if (code == 12 || code == 14 || code == 15 || code == 18 || code == 21 || code == 23 || code == 25)
        ++code;
    return code > kSchoolCodeMax ? 0 : code;
}

int CSchoolRules::Advance(int slot)
{
    if (!IsSlot(slot))
        return -1;
    m_code[slot] = NextCode(m_code[slot]);
    return m_code[slot];
}

char CSchoolRules::Letter(int slot) const
{
    const int code = Code(slot);
    return code > 0 ? static_cast<char>('a' + code - 1) : '\0';
}

bool CSchoolRules::IsSolved() const
{
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        if (m_code[slot] != kSolution[slot])
            return false;
    }
    return true;
}

PuzzleBlock CSchoolRules::SaveBlock() const
{
    PuzzleBlock block{};
    PutField(block, kCodeField, m_code);
    return block;
}

BlockRead CSchoolRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadLayout(block, kLayout);
    if (read != BlockRead::Loaded)
        return read;
    // All slots are checked before m_code is written, so a refusal changes nothing.
    for (int slot = 0; slot < kSchoolSlots; ++slot) {
        if (!IsOnCycle(block[kCodeField.At(slot)]))
            return BlockRead::Refused;
    }
    GetField(block, kCodeField, m_code);
    return read;
}
