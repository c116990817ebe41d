// The dot patterns, ring turns, coverage test and saved block of the dot rings.
#include "screens/puzzles/dotringsrules.h"

namespace {

// Keeps each ring as a fixed pattern of dots plus one step count, so a turn changes a number and
// never the pattern. Turn takes a bit mask such as RingsNamed builds, and IsSolved adds the steps
// to the patterns to find the places covered. Only the steps are saved.
struct Dot {
    int position;
    int track;
};

// Yellow, red, purple, pink, green, blue.
constexpr Dot kPatterns[kDotRings][6] = {
    {{1, 0}, {3, 1}, {4, 2}, {7, 1}, {10, 0}, {10, 2}},
    {{1, 0}, {2, 1}, {4, 2}, {5, 0}, {8, 2}, {11, 1}},
    {{2, 2}, {5, 1}, {6, 0}, {8, 2}, {9, 1}, {10, 0}},
    {{0, 0}, {1, 2}, {4, 1}, {5, 0}, {7, 1}, {10, 2}},
    {{0, 0}, {1, 2}, {4, 2}, {5, 1}, {8, 0}, {10, 1}},
    {{0, 1}, {1, 2}, {4, 0}, {5, 2}, {7, 1}, {8, 0}},
};

constexpr BlockField kStepField{0, kDotRings, kDotPositions - 1};
constexpr BlockField kLayout[] = {kStepField};

} // namespace

unsigned CDotRingsRules::RingsNamed(std::string_view argument)
{
    unsigned rings = 0;
    for (char c : argument) {
        // A repeated digit sets the same bit again: "0020" gives 5, rings 0 and 2.
        if (c >= '0' && c < '0' + kDotRings)
            rings |= 1u << (c - '0');
    }
    return rings;
}

unsigned CDotRingsRules::Turn(unsigned rings, bool clockwise)
{
    unsigned turned = 0;
    for (int ring = 0; ring < kDotRings; ++ring) {
        if (rings & (1u << ring)) {
            // Going back adds 11 instead of subtracting 1, so the sum is never negative: from step
            // 0 it gives 11.
            m_step[ring] = (m_step[ring] + (clockwise ? 1 : kDotPositions - 1)) % kDotPositions;
            turned |= 1u << ring;
        }
    }
    return turned;
}

bool CDotRingsRules::HasDot(int ring, int position, int track)
{
    if (ring < 0 || ring >= kDotRings)
        return false;
    for (const Dot& dot : kPatterns[ring]) {
        if (dot.position == position && dot.track == track)
            return true;
    }
    return false;
}

bool CDotRingsRules::IsSolved() const
{
    // One flag per place, at position * 3 + track. A dot at position 10, track 2, turned 3 steps
    // lands on position 1, flag 5. With 36 dots for 36 places, an overlap must leave a gap.
    std::array<bool, kDotPositions * kDotTracks> covered{};
    for (int ring = 0; ring < kDotRings; ++ring) {
        for (const Dot& dot : kPatterns[ring])
            covered[((dot.position + m_step[ring]) % kDotPositions) * kDotTracks + dot.track] = true;
    }
    for (bool place : covered) {
        if (!place)
            return false;
    }
    return true;
}

PuzzleBlock CDotRingsRules::SaveBlock() const
{
    PuzzleBlock block{};
    PutField(block, kStepField, m_step);
    return block;
}

BlockRead CDotRingsRules::Load(const PuzzleBlock& block)
{
    // With every ring at step 0 the saved block is all zeros, so it reads back as Empty and m_step
    // is left alone.
    const BlockRead read = ReadLayout(block, kLayout);
    if (read == BlockRead::Loaded)
        GetField(block, kStepField, m_step);
    return read;
}
