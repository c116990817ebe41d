// The puzzles' answers worked out on their rules (see puzzle_answers.h).
#include "support/puzzle_answers.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

namespace puzzle_answers {

namespace statue {

uint64_t Key(const Cells& cells)
{
    uint64_t key = 0;
    for (int8_t cell : cells)
        key = key * 16 + static_cast<uint64_t>(cell + 1);
    return key;
}

// Every move from an arrangement and where it leads.
std::vector<std::pair<Move, Cells>> Moves(const Cells& from)
{
    std::vector<std::pair<Move, Cells>> out;
    for (int row = 0; row < kStatueRows; ++row) {
        for (int by : {-1, 1}) {
            Cells to = from;
            for (int column = 0; column < kStatueColumns; ++column)
                to[((column + by + kStatueColumns) % kStatueColumns) * 3 + row] = from[column * 3 + row];
            out.push_back({{true, row, by}, to});
        }
    }
    for (int cell = 0; cell < kStatueCells; ++cell) {
        const int row = cell % 3;
        for (int by : {-1, 1}) {
            if (from[cell] < 0 || row + by < 0 || row + by >= kStatueRows || from[cell + by] >= 0)
                continue;
            Cells to = from;
            to[cell + by] = from[cell];
            to[cell] = -1;
            out.push_back({{false, from[cell], by}, to});
        }
    }
    return out;
}

// The moves from start to the solved arrangement: a breadth-first search from both
// ends, layer by layer, until they meet. Every move can be undone by its opposite.
std::vector<Move> Solve(const Cells& start)
{
    const Cells solved = {6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1};
    struct Link {
        uint64_t next;
        Move move;
        Cells cells;
    };
    std::unordered_map<uint64_t, Link> fromStart, toSolved; // towards start / towards solved
    fromStart[Key(start)] = {0, {}, start};
    toSolved[Key(solved)] = {0, {}, solved};
    std::vector<Cells> front = {start}, back = {solved};
    uint64_t meet = Key(start) == Key(solved) ? Key(start) : 0;
    bool met = meet != 0;
    while (!met && fromStart.size() + toSolved.size() < 20000000) {
        const bool forward = front.size() <= back.size();
        std::vector<Cells>& layer = forward ? front : back;
        auto& mine = forward ? fromStart : toSolved;
        auto& other = forward ? toSolved : fromStart;
        std::vector<Cells> next;
        for (const Cells& cells : layer) {
            for (auto& [move, to] : Moves(cells)) {
                const uint64_t key = Key(to);
                if (mine.count(key))
                    continue;
                // Backwards, the step from `to` is the opposite of the move that led there.
                mine[key] = {Key(cells), forward ? move : Move{move.turn, move.index, -move.by}, to};
                next.push_back(to);
                if (other.count(key)) {
                    meet = key;
                    met = true;
                    break;
                }
            }
            if (met)
                break;
        }
        layer.swap(next);
        if (layer.empty())
            break;
    }
    std::vector<Move> path;
    if (!met)
        return path;
    for (uint64_t key = meet; key != Key(start);) {
        const Link& link = fromStart.at(key);
        path.push_back(link.move);
        key = link.next;
    }
    std::reverse(path.begin(), path.end());
    for (uint64_t key = meet; key != Key(solved);) {
        const Link& link = toSolved.at(key);
        path.push_back(link.move);
        key = link.next;
    }
    return path;
}

} // namespace statue

namespace mill {

// What one button does to the rules, the turn played to its end.
bool Press(CMillRules& rules, int button)
{
    static const int kRing[] = {kMillRightRing, kMillRightRing, kMillLeftRing, kMillLeftRing};
    static const int kWay[] = {kMillDown, kMillUp, kMillUp, kMillDown};
    if (button == 4)
        return rules.ShiftLeft();
    if (button == 5)
        return rules.ShiftRight();
    if (!rules.StartTurn(kRing[button], kWay[button]))
        return false;
    while (rules.ContinueTurn(kRing[button])) {
    }
    return true;
}

// The buttons from the state to a solved one, breadth first over whole turns and slides.
std::vector<int> Solve(const PuzzleBlock& start)
{
    std::map<std::string, std::pair<std::string, int>> from; // state -> (previous, button)
    auto key = [](const PuzzleBlock& block) { return std::string(block.begin(), block.end()); };
    std::deque<PuzzleBlock> queue = {start};
    from[key(start)] = {"", -1};
    while (!queue.empty()) {
        const PuzzleBlock state = queue.front();
        queue.pop_front();
        CMillRules rules([] { return 0; });
        rules.Load(state);
        if (rules.IsSolved()) {
            std::vector<int> path;
            for (std::string at = key(state); from[at].second >= 0; at = from[at].first)
                path.insert(path.begin(), from[at].second);
            return path;
        }
        for (int button = 0; button < 6; ++button) {
            CMillRules next = rules;
            if (!Press(next, button))
                continue;
            const PuzzleBlock block = next.SaveBlock();
            if (from.emplace(key(block), std::pair{key(state), button}).second)
                queue.push_back(block);
        }
    }
    return {};
}

} // namespace mill

namespace mine {

// The cells lying in a row or column run of three or more.
std::array<bool, kMineCells> RunCells(const Colours& colour)
{
    std::array<bool, kMineCells> in{};
    for (int cell = 0; cell < kMineCells; ++cell) {
        const int column = cell % kMineColumns, row = cell / kMineColumns;
        if (column + 2 < kMineColumns && colour[cell] == colour[cell + 1] && colour[cell] == colour[cell + 2])
            for (int k = column; k < kMineColumns && colour[row * kMineColumns + k] == colour[cell]; ++k)
                in[row * kMineColumns + k] = true;
        if (row + 2 < kMineRows && colour[cell] == colour[cell + 8] && colour[cell] == colour[cell + 16])
            for (int k = row; k < kMineRows && colour[k * kMineColumns + column] == colour[cell]; ++k)
                in[k * kMineColumns + column] = true;
    }
    return in;
}


// The neighbours whose swap makes runs over the most whole chains (any run, when none
// covers a whole chain).
Swap BestSwap(const CMineRules& rules)
{
    Colours colour;
    for (int cell = 0; cell < kMineCells; ++cell)
        colour[cell] = rules.Colour(cell);
    Swap best;
    int bestScore = 0;
    for (int a = 0; a < kMineCells; ++a) {
        for (int b : {a + 1, a + kMineColumns}) {
            if (CMineRules::SwapDirection(a, b) == kMineNotNeighbours)
                continue;
            std::swap(colour[a], colour[b]);
            const std::array<bool, kMineCells> runs = RunCells(colour);
            int score = 0;
            for (int cell = 0; cell < kMineCells; ++cell) {
                if (runs[cell])
                    score += rules.IsChainBroken(cell) ? 1 : 100;
            }
            std::swap(colour[a], colour[b]);
            if (score > bestScore) {
                bestScore = score;
                best = {a, b};
            }
        }
    }
    return best;
}

} // namespace mine

} // namespace puzzle_answers
