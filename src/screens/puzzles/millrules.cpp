// The mill's rings, turns and square slides, the scatter of a new game and the block.
// The block holds boards at rest only: a turn under way is stored as it will end, so
// a game left before its last step comes back as the screen was going to show it.
// The scatter is repeated while two special balls are neighbours and also while one
// lies in the square, so a new game never starts with one there; its repeats are
// bounded and end on a fixed scatter.
#include "screens/puzzles/millrules.h"

#include <utility>

namespace {

// Bounds the tries in NewGame, so that it ends whatever numbers the random source gives.
constexpr int kScatterPasses = 1000;
// The fixed scatter: the special balls exchanged with these places of the rings.
constexpr std::array<std::pair<int, int>, kMillSpecialBalls> kFallbackPlaces = {
    {{kMillRightRing, 6}, {kMillRightRing, 12}, {kMillLeftRing, 6}, {kMillLeftRing, 12}}};

} // namespace

// Every place starts empty. SetStart relies on this for the left ring's places 0-3, which it never
// fills.
CMillRules::Board::Board()
{
    for (auto& ring : ball)
        ring.fill(-1);
}

CMillRules::CMillRules(PuzzleRandom random) : m_random(std::move(random))
{
    SetStart();
}

// Also drops any turn under way, so NewGame and Load both begin from a board at rest.
void CMillRules::SetStart()
{
    m_board = Board();
    for (int place = 0; place < kMillSquarePlaces; ++place)
        m_board.ball[kMillRightRing][place] = kMillFirstSpecial + place;
    for (int place = kMillSquarePlaces; place < kMillPlaces; ++place) {
        m_board.ball[kMillRightRing][place] = place - kMillSquarePlaces;
        // Place 4 gives 4 - 4 + 14 = ball 14, and place 17 gives ball 27.
        m_board.ball[kMillLeftRing][place] = place - kMillSquarePlaces + (kMillPlaces - kMillSquarePlaces);
    }
    m_stepsLeft = {};
    m_direction = {};
    m_rotating = {};
}

// One pass swaps each special ball it meets with a random place outside the square's. A ball sent
// to a place the loops have yet to reach is met and moved again in the same pass. Swapping keeps
// the number of each kind, and since targets start at place 4, the left ring's empty places stay
// where they are.
void CMillRules::ScatterOnce()
{
    for (int ring : {kMillRightRing, kMillLeftRing}) {
        for (int place = 0; place < kMillPlaces; ++place) {
            if (!IsSpecial(m_board.ball[ring][place]))
                continue;
            const int r1 = m_random();
            const int r2 = m_random();
            // The first number's low bit picks the ring, the second the place, from 4 to 17.
            const int targetRing = (r1 & 1) ? kMillLeftRing : kMillRightRing;
            const int target = kMillSquarePlaces + WrapBelow(r2, kMillPlaces - kMillSquarePlaces);
            std::swap(m_board.ball[ring][place], m_board.ball[targetRing][target]);
        }
    }
}

bool CMillRules::ScatterDone() const
{
    for (const auto& ring : m_board.ball) {
        for (int place = 0; place < kMillSquarePlaces; ++place) {
            if (IsSpecial(ring[place]))
                return false;
        }
        // Places 17 and 0 also touch, as a turn carries balls between them, but that pair needs no
        // test here: a special ball in place 0 has already failed the loop above.
        for (int place = 0; place + 1 < kMillPlaces; ++place) {
            if (IsSpecial(ring[place]) && IsSpecial(ring[place + 1]))
                return false;
        }
    }
    return true;
}

void CMillRules::NewGame()
{
    SetStart();
    // Each pass goes on from the board the last one left, not from the start.
    for (int pass = 0; pass < kScatterPasses; ++pass) {
        ScatterOnce();
        if (ScatterDone())
            return;
    }
    // The swaps below need the special balls back in the right ring's places 0-3, where the failed
    // passes no longer have them.
    SetStart();
    for (int special = 0; special < kMillSpecialBalls; ++special) {
        const auto [ring, place] = kFallbackPlaces[special];
        std::swap(m_board.ball[kMillRightRing][special], m_board.ball[ring][place]);
    }
}

// One field list serves both reading and writing, so the two layouts cannot drift apart. Place 0
// of the right ring is byte 1 + 1 * 18 + 0 = 19.
void CMillRules::Fields(CBlockFields& io, Codes& codes)
{
    io.Number(0, codes.side, kMillSideLeft, kMillSideRight);
    for (int ring : {kMillLeftRing, kMillRightRing}) {
        for (int place = 0; place < kMillPlaces; ++place)
            io.Number(1 + ring * kMillPlaces + place, codes.code[ring][place], 0, 2);
    }
    io.Zero(1 + 2 * kMillPlaces, kPuzzleBlockSize - 1);
    // The checks below are for reading only, and the codes index count, so they must be known to
    // lie in 0-2 first.
    if (!io.IsReading() || !io.IsOk())
        return;
    std::array<int, 3> count{};
    for (const auto& ring : codes.code) {
        for (int code : ring)
            ++count[code];
    }
    if (count[1] != kMillPlainBalls || count[2] != kMillSpecialBalls)
        io.Refuse(); // not 28 plain and 4 special balls
    // The counts leave 36 - 32 = 4 places empty. When all four must be these, the square and every
    // other place hold a ball.
    const int bare = codes.side == kMillSideLeft ? kMillRightRing : kMillLeftRing;
    for (int place = 0; place < kMillSquarePlaces; ++place) {
        if (codes.code[bare][place] != 0)
            io.Refuse(); // a ball in the square's places of the ring without it
    }
}

BlockRead CMillRules::Load(const PuzzleBlock& block)
{
    Codes codes;
    // Read into a local copy, so a block that is not loaded leaves the board and any turn
    // untouched.
    const BlockRead read = ReadPuzzleBlock(block, codes, Fields);
    if (read != BlockRead::Loaded)
        return read;
    SetStart();
    m_board.side = codes.side;
    int nextPlain = 0;
    int nextSpecial = kMillFirstSpecial;
    for (int ring : {kMillLeftRing, kMillRightRing}) {
        for (int place = 0; place < kMillPlaces; ++place) {
            const int code = codes.code[ring][place];
            // Balls of one kind are interchangeable, so the block needs no ball numbers. The
            // counts checked in Fields keep these within 0-27 and 28-31.
            m_board.ball[ring][place] = code == 1 ? nextPlain++ : code == 2 ? nextSpecial++ : -1;
        }
    }
    return read;
}

// Plays the remaining steps on a copy, so saving does not disturb the turn. Only the square's ring
// can have steps left, because Shift refuses while a ring turns.
CMillRules::Board CMillRules::RestingBoard() const
{
    Board board = m_board;
    const int ring = SquareRing();
    for (int step = 0; step < m_stepsLeft[ring]; ++step)
        StepPlaces(board.ball[ring], m_direction[ring]);
    return board;
}

PuzzleBlock CMillRules::SaveBlock() const
{
    const Board board = RestingBoard();
    Codes codes;
    codes.side = board.side;
    for (int ring : {kMillLeftRing, kMillRightRing}) {
        for (int place = 0; place < kMillPlaces; ++place) {
            const int ball = board.ball[ring][place];
            codes.code[ring][place] = ball < 0 ? 0 : IsSpecial(ball) ? 2 : 1;
        }
    }
    return WritePuzzleBlock(PuzzleBlock{}, codes, Fields);
}

// Turns the ring by one place, in a circle, by swapping neighbours. Going up, the ball of place 17
// is carried down through every swap to place 0; going down, the ball of place 0 ends in place 17.
// The loop's order sets the direction, so reversing it would turn the ring the other way.
void CMillRules::StepPlaces(std::array<int, kMillPlaces>& places, int direction)
{
    if (direction == kMillUp) {
        for (int place = kMillPlaces - 1; place > 0; --place) // the ball of place k moves to k + 1
            std::swap(places[place], places[place - 1]);
    } else {
        for (int place = 0; place + 1 < kMillPlaces; ++place) // the ball of place k moves to k - 1
            std::swap(places[place], places[place + 1]);
    }
}

void CMillRules::Step(int ring, int direction)
{
    StepPlaces(m_board.ball[ring], direction);
    m_rotating[ring] = true;
}

bool CMillRules::StartTurn(int ring, int direction)
{
    if ((ring != kMillLeftRing && ring != kMillRightRing) || (direction != kMillDown && direction != kMillUp) ||
        SquareRing() != ring || m_rotating[ring])
        return false;
    Step(ring, direction);
    // The first step is already taken, which leaves four for ContinueTurn.
    m_stepsLeft[ring] = kMillTurnSteps - 1;
    m_direction[ring] = direction;
    return true;
}

bool CMillRules::ContinueTurn(int ring)
{
    if (ring != kMillLeftRing && ring != kMillRightRing)
        return false;
    // Cleared first, and set again by Step if another step follows. After StartTurn, four calls
    // return true and the fifth returns false with the ring at rest, which is when slides, new
    // turns and the solve become possible again.
    m_rotating[ring] = false;
    if (m_stepsLeft[ring] <= 0 || SquareRing() != ring)
        return false;
    Step(ring, m_direction[ring]);
    --m_stepsLeft[ring];
    return true;
}

bool CMillRules::IsRotating(int ring) const
{
    return (ring == kMillLeftRing || ring == kMillRightRing) && m_rotating[ring];
}

// The balls keep their place numbers and the places left behind become empty, so the ring without
// the square always has places 0-3 bare. The side passed must be the one of the ring opposite
// from.
bool CMillRules::Shift(int from, int side)
{
    if (m_rotating[kMillLeftRing] || m_rotating[kMillRightRing] || SquareRing() != from)
        return false;
    const int to = from == kMillLeftRing ? kMillRightRing : kMillLeftRing;
    for (int place = 0; place < kMillSquarePlaces; ++place) {
        m_board.ball[to][place] = m_board.ball[from][place];
        m_board.ball[from][place] = -1;
    }
    m_board.side = side;
    return true;
}

bool CMillRules::ShiftLeft()
{
    return Shift(kMillRightRing, kMillSideLeft);
}

bool CMillRules::ShiftRight()
{
    return Shift(kMillLeftRing, kMillSideRight);
}

bool CMillRules::IsSolved() const
{
    const int ring = SquareRing();
    // Special balls that only pass through the square in mid-turn do not count.
    if (m_rotating[ring])
        return false;
    for (int place = 0; place < kMillSquarePlaces; ++place) {
        if (!IsSpecial(m_board.ball[ring][place]))
            return false;
    }
    return true;
}

int CMillRules::Ball(int ring, int place) const
{
    if ((ring != kMillLeftRing && ring != kMillRightRing) || place < 0 || place >= kMillPlaces)
        return -1;
    return m_board.ball[ring][place];
}
