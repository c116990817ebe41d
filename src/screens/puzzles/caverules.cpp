// The cave's wheel letters, words, shuffle and saved block.
#include "screens/puzzles/caverules.h"

#include "files/random.h"

namespace {

// Each wheel's letters; index 0 is the letter of the solution.
constexpr const char* kLetters[kCaveWheels] = {
    "yfbst", "elrud", "loinz", "lwgnc", "oehym", "wrtqn", "cswij", "onhck", "loixg", "dwtyf",
    "lscpm", "ohran", "uoipb", "dtwsv", "rcwkq", "oihuw", "ureoa", "ncekr", "dlnyt",
};

struct Word {
    int first;
    int end;
};
constexpr Word kWords[kCaveWords] = {{0, 6}, {6, 10}, {10, 14}, {14, kCaveWheels}};

// A shuffle redraws while a word is complete; should a generator ever keep drawing
// complete words, the board is then mended by hand so that the draw ends.
constexpr int kShuffleDraws = 1000;

constexpr BlockField kIndexField{0, kCaveWheels, kCaveWheelLetters - 1};
constexpr BlockField kLayout[] = {kIndexField};

} // namespace

void CCaveRules::NewGame()
{
    for (int draw = 0; draw < kShuffleDraws; ++draw) {
        for (int& index : m_index)
            index = GameRandom() % kCaveWheelLetters;
        if (!AnyWordComplete())
            return;
    }
    for (int word = 0; word < kCaveWords; ++word) {
        if (IsWordComplete(word))
            m_index[kWords[word].first] = 1;
    }
}

bool CCaveRules::Advance(int wheel)
{
    if (!IsWheel(wheel))
        return false;
    m_index[wheel] = (m_index[wheel] + 1) % kCaveWheelLetters;
    return true;
}

char CCaveRules::Letter(int wheel) const
{
    return IsWheel(wheel) ? kLetters[wheel][m_index[wheel]] : '\0';
}

bool CCaveRules::IsWordComplete(int word) const
{
    if (word < 0 || word >= kCaveWords)
        return false;
    for (int wheel = kWords[word].first; wheel < kWords[word].end; ++wheel) {
        if (m_index[wheel] != 0)
            return false;
    }
    return true;
}

bool CCaveRules::AnyWordComplete() const
{
    for (int word = 0; word < kCaveWords; ++word) {
        if (IsWordComplete(word))
            return true;
    }
    return false;
}

bool CCaveRules::IsSolved() const
{
    for (int word = 0; word < kCaveWords; ++word) {
        if (!IsWordComplete(word))
            return false;
    }
    return true;
}

PuzzleBlock CCaveRules::SaveBlock() const
{
    PuzzleBlock block{};
    PutField(block, kIndexField, m_index);
    return block;
}

BlockRead CCaveRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadLayout(block, kLayout);
    if (read == BlockRead::Loaded)
        GetField(block, kIndexField, m_index);
    return read;
}
