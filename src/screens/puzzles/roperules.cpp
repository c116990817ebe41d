// The rope table, the trail moves and the rope board's saved block.
#include "screens/puzzles/roperules.h"

namespace {

// Plays one trail over a fixed graph of pegs and ropes. kTable is the single source of the graph:
// RopeAt reads which rope leaves a peg, and RopeEnds turns the same table round to tell which two
// pegs a rope joins. The changing state is just m_used and m_peg, which TakeRope advances together
// so that they keep describing one trail from peg 0. Load replaces that pair from a block only
// after proving that such a trail exists and can go on.
constexpr int _ = -1;

// Rope leaving each peg in directions 0 to 7 (-1: none). Peg 0 has two rope ends,
// every other peg four; ropes 3, 6, 9, 12, 15, 18 and 21 are loops.
constexpr int kTable[kRopePegs][kRopeDirections] = {
    {_, _, _, 0, _, 24, _, _},    // 0
    {_, 0, _, 1, _, 23, _, 24},   // 1
    {21, _, 22, _, 20, _, 21, _}, // 2
    {_, 23, _, 40, 39, _, 22, _}, // 3
    {_, _, 2, _, 26, 25, _, 1},   // 4
    {3, _, 3, _, 4, _, 2, _},     // 5
    {20, _, 38, 37, _, 19, _, _}, // 6
    {39, _, _, 48, 47, _, 38, _}, // 7
    {_, 25, _, 41, _, 48, _, 40}, // 8
    {26, _, 27, _, 42, 41, _, _}, // 9
    {4, _, _, 5, _, 28, 27, _},   // 10
    {_, 19, _, 17, _, 18, _, 18}, // 11
    {_, 47, _, 46, _, 36, _, 37}, // 12
    {_, 28, _, 29, _, 43, _, 42}, // 13
    {_, 6, _, 6, _, 7, _, 5},     // 14
    {_, 36, 35, _, 16, _, _, 17}, // 15
    {46, _, 45, _, 34, _, 35, _}, // 16
    {_, 44, _, 32, _, 33, _, 45}, // 17
    {43, _, 30, _, 31, _, 44, _}, // 18
    {_, 7, _, _, 8, _, 30, 29},   // 19
    {16, _, 14, _, 15, _, 15, _}, // 20
    {34, 33, _, 13, _, _, 14, _}, // 21
    {31, _, 10, _, _, 11, _, 32}, // 22
    {8, _, 9, _, 9, _, 10, _},    // 23
    {_, 11, _, 12, _, 12, _, 13}, // 24
};

// Same peg order as kTable, so the two must be edited together; y grows downwards, from peg 0 at
// 29 to peg 24 at 468.
constexpr RopePegPlace kPlaces[kRopePegs] = {
    {388, 29},  {389, 126}, {267, 168}, {340, 172}, {439, 170}, {511, 168}, {266, 237},
    {338, 238}, {389, 220}, {442, 239}, {513, 239}, {221, 293}, {313, 294}, {469, 296},
    {553, 296}, {265, 345}, {339, 349}, {391, 370}, {446, 349}, {513, 348}, {266, 423},
    {338, 420}, {442, 422}, {514, 421}, {389, 468},
};

constexpr BlockField kUsedField{0, kRopeCount, 1};
constexpr BlockField kPegField{50, 1, kRopePegs - 1};
constexpr BlockField kLayout[] = {kUsedField, kPegField};

} // namespace

const std::array<CRopeRules::Ends, kRopeCount>& CRopeRules::RopeEnds()
{
    // Built from kTable on the first call and then shared. Pegs are scanned upwards, so rope 0,
    // listed under pegs 0 and 1, gets the ends {0, 1}, while loop 3, listed twice under peg 5,
    // gets {5, 5}.
    static const std::array<Ends, kRopeCount> ends = [] {
        std::array<Ends, kRopeCount> result{};
        std::array<int, kRopeCount> found{};
        for (int peg = 0; peg < kRopePegs; ++peg) {
            for (int direction = 0; direction < kRopeDirections; ++direction) {
                const int rope = kTable[peg][direction];
                // The test for -1 must come first, since it guards the index into found.
                if (rope >= 0 && found[rope] < 2)
                    result[rope].peg[found[rope]++] = peg;
            }
        }
        return result;
    }();
    return ends;
}

void CRopeRules::Reset()
{
    m_used.fill(false);
    m_peg = 0;
}

int CRopeRules::RopeAt(int peg, int direction)
{
    // EndState and so IsFree come through here, which is why TakeRope needs no range test of its
    // own: a direction such as 8 gives -1 and the move is ignored.
    if (peg < 0 || peg >= kRopePegs || direction < 0 || direction >= kRopeDirections)
        return -1;
    return kTable[peg][direction];
}

RopePegPlace CRopeRules::PegPlace(int peg)
{
    return peg >= 0 && peg < kRopePegs ? kPlaces[peg] : RopePegPlace{0, 0};
}

RopeEnd CRopeRules::EndState(int peg, int direction) const
{
    const int rope = RopeAt(peg, direction);
    if (rope < 0)
        return RopeEnd::None;
    return m_used[rope] ? RopeEnd::Used : RopeEnd::Free;
}

bool CRopeRules::HasFreeRope() const
{
    for (int direction = 0; direction < kRopeDirections; ++direction) {
        if (IsFree(direction))
            return true;
    }
    return false;
}

bool CRopeRules::AllRopesUsed() const
{
    for (bool used : m_used) {
        if (!used)
            return false;
    }
    return true;
}

// From peg 0, direction 3 takes rope 0 to peg 1; direction 7 there takes rope 24 back to peg 0,
// whose two ends are then both used, a dead end after two moves. Every other peg has four ends, so
// arriving there always leaves one free.
RopeMove CRopeRules::TakeRope(int direction)
{
    RopeMove move;
    // An arrow still fading out can be clicked after its rope was taken: only a free
    // rope end moves the trail.
    if (!IsFree(direction))
        return move;
    const int rope = RopeAt(m_peg, direction);
    const Ends& ends = RopeEnds()[rope];
    move.rope = rope;
    move.fromPeg = m_peg;
    // Both ends of a rope are used at once; the trail goes to the other end's peg
    // (the same peg for a loop).
    m_used[rope] = true;
    m_peg = ends.peg[0] == m_peg ? ends.peg[1] : ends.peg[0];
    move.toPeg = m_peg;
    // A finished board has no free rope either, so this test must precede HasFreeRope or the last
    // rope would count as a dead end.
    if (AllRopesUsed())
        move.outcome = RopeOutcome::Solved;
    else if (HasFreeRope())
        move.outcome = RopeOutcome::Moved;
    else
        move.outcome = RopeOutcome::DeadEnd;
    return move;
}

PuzzleBlock CRopeRules::SaveBlock() const
{
    PuzzleBlock block{};
    PutField(block, kUsedField, m_used);
    block[kPegField.At(0)] = static_cast<uint8_t>(m_peg);
    return block;
}

bool CRopeRules::IsTrail(const std::array<bool, kRopeCount>& used, int peg)
{
    // One trail from peg 0 to peg exists when the used ropes are connected to peg 0
    // and only the trail's two ends (none when it closes at peg 0) have an odd count.
    std::array<int, kRopePegs> degree{};
    // A loop adds two to the same peg, so it never changes whether that peg's count is odd.
    for (int rope = 0; rope < kRopeCount; ++rope) {
        if (used[rope]) {
            ++degree[RopeEnds()[rope].peg[0]];
            ++degree[RopeEnds()[rope].peg[1]];
        }
    }
    for (int p = 0; p < kRopePegs; ++p) {
        const bool oddWanted = peg != 0 && (p == 0 || p == peg);
        if ((degree[p] % 2 == 1) != oddWanted)
            return false;
    }
    std::array<bool, kRopePegs> reached{};
    std::array<bool, kRopeCount> crossed{};
    reached[0] = true;
    // Spreads out from peg 0 until a whole pass crosses nothing new. This catches what the counts
    // miss: loop 3 used alone gives peg 5 an even count of 2, yet no trail from peg 0 reaches it.
    for (bool grew = true; grew;) {
        grew = false;
        for (int rope = 0; rope < kRopeCount; ++rope) {
            const Ends& ends = RopeEnds()[rope];
            if (used[rope] && !crossed[rope] && (reached[ends.peg[0]] || reached[ends.peg[1]])) {
                crossed[rope] = reached[ends.peg[0]] = reached[ends.peg[1]] = true;
                grew = true;
            }
        }
    }
    return crossed == used;
}

BlockRead CRopeRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadLayout(block, kLayout);
    if (read != BlockRead::Loaded)
        return read;
    std::array<bool, kRopeCount> used{};
    GetField(block, kUsedField, used);
    const int peg = block[kPegField.At(0)];
    if (!IsTrail(used, peg))
        return BlockRead::Refused;
    // Works on the local copy because HasFreeRope would look at the board still in play. A
    // finished board fails here as well.
    bool freeRope = false;
    for (int direction = 0; direction < kRopeDirections; ++direction) {
        const int rope = kTable[peg][direction];
        freeRope = freeRope || (rope >= 0 && !used[rope]);
    }
    if (!freeRope)
        return BlockRead::Refused;
    // Assigned only after the last check, so a refused block leaves the current trail as it was.
    m_used = used;
    m_peg = peg;
    return read;
}
