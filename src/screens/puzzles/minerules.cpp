// The mine's board, its run and move tests, the deal, the resolve with its falls and
// refills, and the swap flow. Every random loop is bounded: a jewel that keeps drawing
// runs takes the first colour that makes none, a deal that keeps giving boards without
// a move ends on a fixed board that has one, and a refill that keeps giving none
// deals the whole board again.
#include "screens/puzzles/minerules.h"

#include <algorithm>

namespace {

constexpr int kNoJewel = 6;        // a cell not dealt yet
constexpr int kDrawTries = 64;     // draws of one jewel before it takes the first colour without a run
constexpr int kDealPasses = 1000;  // whole-board deals before the fixed board
constexpr int kRefillTries = 100;  // refills before the board is dealt again

// No run, and the pair 4 4 _ 4 in the top row is a move.
constexpr std::array<int, kMineCells> kFallbackColours = {
    4, 4, 0, 4, 4, 0, 1, 2,
    2, 3, 4, 0, 1, 2, 3, 4,
    4, 0, 1, 2, 3, 4, 0, 1,
    1, 2, 3, 4, 0, 1, 2, 3,
    3, 4, 0, 1, 2, 3, 4, 0,
    0, 1, 2, 3, 0, 0, 1, 0,
};

int At(const std::array<int, kMineCells>& colour, int column, int row)
{
    if (column < 0 || column >= kMineColumns || row < 0 || row >= kMineRows)
        return -1;
    return colour[column + kMineColumns * row];
}

bool HasMoveIn(const std::array<int, kMineCells>& colour)
{
    for (int row = 0; row < kMineRows; ++row) {
        for (int column = 0; column < kMineColumns; ++column) {
            const int t = At(colour, column, row);
            auto is = [&](int dc, int dr) { return At(colour, column + dc, row + dr) == t; };
            if (column <= 4 && is(1, 0) && (is(3, 0) || is(2, 0)))
                return true;
            if (row <= 2 && is(0, 1) && (is(0, 3) || is(0, 2)))
                return true;
            if (column >= 3 && is(-1, 0) && (is(-3, 0) || is(-2, 0)))
                return true;
            if (row >= 3 && is(0, -1) && (is(0, -3) || is(0, -2)))
                return true;
        }
    }
    return false;
}

bool AllBroken(const std::array<bool, kMineCells>& broken)
{
    return std::all_of(broken.begin(), broken.end(), [](bool chain) { return chain; });
}

} // namespace

CMineRules::CMineRules(PuzzleRandom random) : m_random(std::move(random))
{
    m_colour = kFallbackColours;
}

const std::array<int, kMineCells>& CMineRules::FallbackColours()
{
    return kFallbackColours;
}

void CMineRules::ResetFlow()
{
    m_first = -1;
    m_second = -1;
    m_state = MineState::Idle;
    m_savePending = false;
}

void CMineRules::NewGame()
{
    m_broken.fill(false);
    DealJewels();
    ResetFlow();
}

void CMineRules::Fields(CBlockFields& io, Board& board)
{
    for (int cell = 0; cell < kMineCells; ++cell) {
        int code = board.colour[cell] + (board.broken[cell] ? kMineBrokenCode : 0);
        io.Number(cell, code, 0, kMineBrokenCode + kMineColours - 1);
        if (io.IsReading()) {
            if (code % kMineBrokenCode >= kMineColours)
                io.Refuse(); // between the colours and the broken colours
            board.colour[cell] = code % kMineBrokenCode;
            board.broken[cell] = code >= kMineBrokenCode;
        }
    }
    io.Zero(kMineCells, kPuzzleBlockSize - 1);
    // Chains left with no swap that makes a run: nothing could ever break them.
    if (io.IsReading() && io.IsOk() && !AllBroken(board.broken) && !HasSwapRunIn(board.colour))
        io.Refuse();
}

BlockRead CMineRules::Load(const PuzzleBlock& block)
{
    Board board;
    const BlockRead read = ReadPuzzleBlock(block, board, Fields);
    if (read != BlockRead::Loaded)
        return read;
    m_colour = board.colour;
    m_broken = board.broken;
    ResetFlow();
    return read;
}

PuzzleBlock CMineRules::SaveBlock() const
{
    return WritePuzzleBlock(PuzzleBlock{}, Board{m_colour, m_broken}, Fields);
}

bool CMineRules::Select(int cell)
{
    if (m_first < 0) {
        if (IsCell(cell))
            m_first = cell;
        return false;
    }
    if (!IsCell(cell))
        return false;
    m_second = cell;
    m_state = MineState::SwapStarted;
    return true;
}

MineStep CMineRules::Advance()
{
    MineStep step;
    const bool bothSelected = m_first >= 0 && m_second >= 0;
    switch (m_state) {
    case MineState::Idle:
        if (AllChainsBroken()) {
            step.report = true;
            m_state = MineState::Solved;
        }
        if (m_savePending) {
            step.save = true;
            m_savePending = false;
        }
        return step; // a first selection waits for the second
    case MineState::SwapStarted:
        if (!bothSelected) {
            m_state = MineState::Idle;
        } else {
            if (Swap(m_first, m_second)) {
                step.swapA = m_first;
                step.swapB = m_second;
            }
            if (HasRun()) {
                m_state = MineState::Resolving;
            } else {
                m_state = MineState::SwappingBack;
                return step; // the selection stays for the way back
            }
        }
        break;
    case MineState::SwappingBack:
        if (bothSelected && Swap(m_first, m_second)) {
            step.swapA = m_first;
            step.swapB = m_second;
            step.swapBack = true;
        }
        m_state = MineState::Idle;
        break;
    case MineState::Resolving:
        if (!HasRun()) {
            m_state = MineState::Idle;
            m_savePending = true;
        } else if (AllChainsBroken()) {
            m_state = MineState::Idle; // the runs left stay, and this move is not stored
        } else {
            step.resolved = true;
            step.resolve = Resolve();
        }
        return step;
    case MineState::Solved:
        return step;
    }
    m_first = -1;
    m_second = -1;
    return step;
}

bool CMineRules::AllChainsBroken() const
{
    return AllBroken(m_broken);
}

bool CMineRules::HasRunIn(const std::array<int, kMineCells>& colour)
{
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int row = 0; row < kMineRows; ++row) {
        for (int column = 0; column < kMineColumns; ++column) {
            const int t = At(colour, column, row);
            if (t == kNoJewel)
                continue;
            for (const auto& step : kSteps) {
                if (At(colour, column + step[0], row + step[1]) == t &&
                    At(colour, column + 2 * step[0], row + 2 * step[1]) == t)
                    return true;
            }
        }
    }
    return false;
}

bool CMineRules::HasSwapRunIn(std::array<int, kMineCells> colour)
{
    for (int cell = 0; cell < kMineCells; ++cell) {
        for (const int neighbour : {cell + 1, cell + kMineColumns}) {
            if (SwapDirection(cell, neighbour) == kMineNotNeighbours)
                continue;
            std::swap(colour[cell], colour[neighbour]);
            const bool run = HasRunIn(colour);
            std::swap(colour[cell], colour[neighbour]);
            if (run)
                return true;
        }
    }
    return false;
}

bool CMineRules::HasRun() const
{
    return HasRunIn(m_colour);
}

bool CMineRules::HasMove() const
{
    return HasMoveIn(m_colour);
}

MineDirection CMineRules::SwapDirection(int from, int to)
{
    if (!IsCell(from) || !IsCell(to))
        return kMineNotNeighbours;
    const int row = from / kMineColumns;
    if (to == from + 1 && to / kMineColumns == row)
        return kMineRight;
    if (to == from - 1 && to / kMineColumns == row)
        return kMineLeft;
    if (to == from + kMineColumns)
        return kMineDown;
    if (to == from - kMineColumns)
        return kMineUp;
    return kMineNotNeighbours;
}

bool CMineRules::Swap(int a, int b)
{
    if (SwapDirection(a, b) == kMineNotNeighbours)
        return false;
    std::swap(m_colour[a], m_colour[b]);
    return true;
}

void CMineRules::DealJewels()
{
    std::array<int, kMineCells> colour;
    for (int pass = 0; pass < kDealPasses; ++pass) {
        colour.fill(kNoJewel); // every pass starts from an empty board, so a cell is never boxed in
        for (int column = 0; column < kMineColumns; ++column) {
            for (int row = 0; row < kMineRows; ++row) {
                int& jewel = colour[column + kMineColumns * row];
                for (int tries = 0; tries < kDrawTries; ++tries) {
                    jewel = Draw();
                    if (!HasRunIn(colour))
                        break;
                }
                // Only the cells left of and above it are dealt, so at most two colours make a run.
                for (int choice = 0; choice < kMineColours && HasRunIn(colour); ++choice)
                    jewel = choice;
            }
        }
        if (HasMoveIn(colour)) {
            m_colour = colour;
            return;
        }
    }
    m_colour = kFallbackColours;
}

MineResolve CMineRules::Resolve()
{
    MineResolve result;
    for (int cell = 0; cell < kMineCells; ++cell)
        result.source[cell] = cell;

    auto add = [&](int cell) {
        if (std::find(result.matched.begin(), result.matched.end(), cell) == result.matched.end())
            result.matched.push_back(cell);
    };
    for (int row = 0; row < kMineRows; ++row) {
        for (int column = 0; column + 2 < kMineColumns; ++column) {
            const int t = At(m_colour, column, row);
            if (t != kNoJewel && At(m_colour, column + 1, row) == t && At(m_colour, column + 2, row) == t) {
                for (int k = column; At(m_colour, k, row) == t; ++k)
                    add(k + kMineColumns * row);
            }
        }
    }
    for (int row = 0; row + 2 < kMineRows; ++row) {
        for (int column = 0; column < kMineColumns; ++column) {
            const int t = At(m_colour, column, row);
            if (t != kNoJewel && At(m_colour, column, row + 1) == t && At(m_colour, column, row + 2) == t) {
                for (int k = row; At(m_colour, column, k) == t; ++k)
                    add(column + kMineColumns * k);
            }
        }
    }
    if (result.matched.empty())
        return result;

    std::array<bool, kMineCells>& breaking = result.fresh;
    for (int cell : result.matched) {
        breaking[cell] = true;
        m_colour[cell] = kNoJewel;
        if (!m_broken[cell]) {
            m_broken[cell] = true;
            result.chainsBroken.push_back(cell);
        }
    }

    // Each broken jewel climbs to the top of its column, under the broken ones already
    // there, and every jewel above it falls by one cell.
    std::vector<int> sorted = result.matched;
    std::sort(sorted.begin(), sorted.end());
    for (int cell : sorted) {
        const int column = cell % kMineColumns;
        const int row = cell / kMineColumns;
        int above = 0;
        for (int r = 0; r < row; ++r)
            above += breaking[column + kMineColumns * r] ? 1 : 0;
        for (int k = 0; k < row - above; ++k) {
            const int upper = column + kMineColumns * (row - k - 1);
            const int lower = column + kMineColumns * (row - k);
            std::swap(m_colour[upper], m_colour[lower]);
            std::swap(breaking[upper], breaking[lower]);
            std::swap(result.source[upper], result.source[lower]);
        }
    }

    for (int tries = 0; tries < kRefillTries; ++tries) {
        for (int cell = 0; cell < kMineCells; ++cell) {
            if (breaking[cell])
                m_colour[cell] = Draw();
        }
        if (HasMove())
            return result;
    }
    DealJewels();
    result.fresh.fill(true);
    result.dealtAgain = true;
    return result;
}
