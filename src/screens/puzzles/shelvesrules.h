// Rules of the shelf sorting: twenty pictures belong on a shelf of 5 columns by 4 rows,
// picture p = 5 * row + column in cell p; the shelf is sorted when every column holds
// pictures of one column and every row pictures of one row. Four pictures are fixed
// from the start; the other sixteen wait in a strip of 16 slots below the shelf, six
// of them in view, scrolled one slot at a time. A click picks a picture up from the
// visible strip or a free cell; the next puts it into an empty cell or swaps it with
// another free cell's picture, and a strip picture goes only into an empty cell or
// back. When a strip picture is placed the strip closes the gap.
// The rules hit-test the cells and the strip from the board's layout and settle every
// move at once; the screen slides the pictures as reported, refuses input while they
// slide or after the solve, and stores SaveBlock after each change.
#pragma once

#include <array>
#include <vector>

#include "base/rect.h"
#include "files/random.h"
#include "screens/puzzles/blockfields.h"

constexpr int kShelfColumns = 5;
constexpr int kShelfRows = 4;
constexpr int kShelfCells = kShelfColumns * kShelfRows; // cell = column + 5 * row
constexpr int kShelfPictures = kShelfCells;
constexpr int kStripSlots = 16;
constexpr int kStripShown = 6;
constexpr int kShelfSquare = 100;  // cells and pictures are hit as squares of this side
constexpr std::array<int, 4> kShelfFixedCells = {3, 9, 12, 16};

// Where the board lies: cell c's place is where picture c stands in the scene, and
// the strip area is the board picture's record rectangle.
struct ShelvesLayout {
    std::array<float, kShelfCells> cellX{};
    std::array<float, kShelfCells> cellY{};
    Rect strip;
};

// A strip picture sliding along the strip's row.
struct StripSlide {
    int picture = -1;
    float fromX = 0.0f;
    float toX = 0.0f;
};

// A slide of the strip: direction 0 none, 1 to the left, 2 to the right (the screen's
// sliding states); the pictures that move, the others staying at their slots' places.
struct StripMotion {
    int direction = 0;
    std::vector<StripSlide> slides;
};

enum class ShelvesClickKind { Nothing, Taken, PutBack, Placed };

struct ShelvesClick {
    ShelvesClickKind kind = ShelvesClickKind::Nothing;
    int picture = -1;              // taken (now held) or put back into its slot
    std::vector<int> settled;      // placed: pictures now resting in their cells
    StripMotion strip;             // placed from the strip: the gap closing
};

class CShelvesRules {
public:
    explicit CShelvesRules(PuzzleRandom random = GameRandom);

    void SetLayout(const ShelvesLayout& layout);
    // The four fixed pictures in their cells, the sixteen others in random strip slots,
    // the strip at its start. The screen stores it at once.
    void NewGame();
    // Takes a saved state: Loaded, or Empty / Refused with the state unchanged. A fixed
    // cell must hold its own picture, since a fixed picture never moves.
    BlockRead Load(const PuzzleBlock& block);
    // With m = max(strip count, 6): byte 0 the scroll, 1 the strip count, 2 to m + 1 the
    // strip slots, m + 2 to m + 21 the cells (255 empty), m + 22 to m + 41 the fixed
    // flags; the bytes after them keep what the block held before.
    PuzzleBlock SaveBlock() const;

    // A click on the board (the screen calls it only while nothing slides).
    ShelvesClick Click(float x, float y);
    // The scroll words: a slide of the whole strip, or none at its ends or while a
    // picture is held.
    StripMotion ShiftLeft();
    StripMotion ShiftRight();
    bool IsSolved() const;

    int Scroll() const { return m_board.scroll; }
    int StripCount() const { return m_board.stripCount; }
    // The picture in a strip slot or cell, -1 for none (or outside the strip or shelf).
    int SlotPicture(int slot) const;
    int CellPicture(int cell) const;
    bool IsFixed(int cell) const;
    int HeldSlot() const { return m_heldSlot; }
    int HeldCell() const { return m_heldCell; }
    int HeldPicture() const;

    // Places: a slot's place follows the scroll; the strip's row lies 100 above its bottom.
    int SlotWidth() const;
    float SlotX(int slot) const;
    float StripY() const;
    float CellX(int cell) const;
    float CellY(int cell) const;

    static int ColumnKind(int picture) { return picture % kShelfColumns; }
    static int RowKind(int picture) { return picture / kShelfColumns; }

private:
    struct Board {
        Board();
        int scroll = 0;
        int stripCount = 0;
        std::array<int, kStripSlots> slot;
        std::array<int, kShelfCells> cell;
        std::array<bool, kShelfCells> fixed{};
    };
    static void Fields(CBlockFields& io, Board& board);

    bool InStrip(float x, float y) const;
    bool InCellSquare(int cell, float x, float y) const;
    StripMotion CloseGap(int slot);
    StripMotion SlideAll(int by);

    PuzzleRandom m_random;
    ShelvesLayout m_layout;
    Board m_board;
    PuzzleBlock m_image{};
    int m_heldSlot = -1;
    int m_heldCell = -1;
};
