// The shelf's cells, the strip with its scroll and gap closing, the click cases and the
// sorted test. A strip slot's place is the strip's left plus (slot - scroll) slot
// widths: placements, scrolls and loads keep every picture there.
#include "screens/puzzles/shelvesrules.h"

#include <algorithm>

// Keeps the puzzle as two arrays of picture numbers, strip slots and shelf cells, with -1 for
// empty. Click moves pictures between them in two steps: the first click only notes the slot or
// cell in m_heldSlot or m_heldCell, and the array changes when the second click places the
// picture. Taking one from a long strip runs CloseGap, which, like the scrolls, updates the board
// at once and returns the slides for the screen to play. Fields describes the saved block for both
// reading and writing.
CShelvesRules::Board::Board()
{
    slot.fill(-1);
    cell.fill(-1);
}

CShelvesRules::CShelvesRules(PuzzleRandom random) : m_random(std::move(random)) {}

void CShelvesRules::SetLayout(const ShelvesLayout& layout)
{
    m_layout = layout;
}

void CShelvesRules::NewGame()
{
    m_board = Board();
    for (int cell = 0; cell < kShelfCells; ++cell)
        m_board.cell[cell] = cell;
    for (int cell : kShelfFixedCells)
        m_board.fixed[cell] = true;
    for (int column = 0; column < kShelfColumns; ++column) {
        for (int row = 0; row < kShelfRows; ++row) {
            const int cell = column + kShelfColumns * row;
            if (m_board.fixed[cell])
                continue;
            // The drawn slot is stepped on at least once; sixteen pictures for sixteen
            // slots leave one empty for every picture.
            int slot = DrawBelow(m_random, kStripSlots);
            // A draw of 15 tries slot 0 first, then 1 and so on until an empty one turns up.
            do {
                slot = (slot + 1) % kStripSlots;
            } while (m_board.slot[slot] >= 0);
            m_board.slot[slot] = m_board.cell[cell];
            m_board.cell[cell] = -1;
        }
    }
    // Set rather than counted: it holds only while the cells that are not fixed number exactly
    // kStripSlots, here 20 - 4 = 16.
    m_board.stripCount = kStripSlots;
    m_image = PuzzleBlock{};
    m_heldSlot = -1;
    m_heldCell = -1;
}

void CShelvesRules::Fields(CBlockFields& io, Board& board)
{
    io.Number(0, board.scroll, 0, kStripSlots - kStripShown);
    io.Number(1, board.stripCount, 0, kStripSlots);
    // The strip's part of the block varies in length, so stripCount has to be read before anything
    // after it can be found. With 16 pictures the slots take bytes 2 to 17, the cells 18 to 37 and
    // the fixed flags 38 to 57. A short strip may have gaps, so at least kStripShown slots are
    // kept.
    const int shown = std::max(board.stripCount, kStripShown);
    for (int slot = 0; slot < shown; ++slot)
        io.Index(2 + slot, board.slot[slot], kShelfPictures);
    for (int cell = 0; cell < kShelfCells; ++cell)
        io.Index(shown + 2 + cell, board.cell[cell], kShelfPictures);
    for (int cell = 0; cell < kShelfCells; ++cell)
        io.Flag(shown + 22 + cell, board.fixed[cell]);
    // The checks below judge a board just read; writing skips them, and so does a read that has
    // already failed.
    if (!io.IsReading() || !io.IsOk())
        return;

    // The limit given for byte 0 suits a full strip; a shorter one allows less scroll.
    if (board.scroll > std::max(0, board.stripCount - kStripShown))
        io.Refuse(); // the scroll passes the strip's end
    io.RequireEachOnce({board.slot, board.cell}, kShelfPictures);
    if (std::count_if(board.slot.begin(), board.slot.end(), [](int p) { return p >= 0; }) != board.stripCount)
        io.Refuse(); // the count differs from the pictures in the strip
    for (int cell = 0; cell < kShelfCells; ++cell) {
        if (board.fixed[cell] && board.cell[cell] < 0)
            io.Refuse(); // a fixed cell is empty
        if (board.fixed[cell] && board.cell[cell] >= 0 && board.cell[cell] != cell)
            io.Refuse(); // a fixed cell holds another cell's picture, which can never move home
    }
}

BlockRead CShelvesRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadPuzzleBlock(block, m_board, Fields);
    if (read != BlockRead::Loaded)
        return read;
    m_image = block;
    // A block has no record of a held picture. One saved while in the hand still stands in the
    // slot or cell it came from, so it loads as put back.
    m_heldSlot = -1;
    m_heldCell = -1;
    return read;
}

PuzzleBlock CShelvesRules::SaveBlock() const
{
    return WritePuzzleBlock(m_image, m_board, Fields);
}

int CShelvesRules::SlotPicture(int slot) const
{
    return slot >= 0 && slot < kStripSlots ? m_board.slot[slot] : -1;
}

int CShelvesRules::CellPicture(int cell) const
{
    return cell >= 0 && cell < kShelfCells ? m_board.cell[cell] : -1;
}

bool CShelvesRules::IsFixed(int cell) const
{
    return cell >= 0 && cell < kShelfCells && m_board.fixed[cell];
}

int CShelvesRules::HeldPicture() const
{
    // At most one of the two held indices is set, because Click takes a picture only when both are
    // -1.
    if (m_heldSlot >= 0)
        return m_board.slot[m_heldSlot];
    if (m_heldCell >= 0)
        return m_board.cell[m_heldCell];
    return -1;
}

int CShelvesRules::SlotWidth() const
{
    // The fraction is cut off, so a strip that does not divide evenly leaves a few pixels at its
    // right that belong to no slot.
    return static_cast<int>(m_layout.strip.Width() / kStripShown);
}

float CShelvesRules::SlotX(int slot) const
{
    // With a scroll of 3, slot 3 stands at the strip's left edge, slot 5 two widths to the right
    // and slot 1 two widths to the left, out of view.
    return static_cast<float>(Rect::Offset(m_layout.strip.left, int64_t(slot - m_board.scroll) * SlotWidth()));
}

float CShelvesRules::StripY() const
{
    return static_cast<float>(Rect::Offset(m_layout.strip.bottom, -kShelfSquare));
}

float CShelvesRules::CellX(int cell) const
{
    return cell >= 0 && cell < kShelfCells ? m_layout.cellX[cell] : 0.0f;
}

float CShelvesRules::CellY(int cell) const
{
    return cell >= 0 && cell < kShelfCells ? m_layout.cellY[cell] : 0.0f;
}

bool CShelvesRules::InStrip(float x, float y) const
{
    const Rect& strip = m_layout.strip;
    return x >= strip.left && x < strip.right && y >= strip.top && y < strip.bottom;
}

bool CShelvesRules::InCellSquare(int cell, float x, float y) const
{
    const float left = m_layout.cellX[cell];
    const float top = m_layout.cellY[cell];
    return x >= left && x < left + kShelfSquare && y >= top && y < top + kShelfSquare;
}

ShelvesClick CShelvesRules::Click(float x, float y)
{
    ShelvesClick click;
    // A picture taken from a cell can only go to a cell. A click anywhere else, the strip
    // included, or on a fixed cell leaves it held.
    if (m_heldCell >= 0) {
        for (int target = 0; target < kShelfCells; ++target) {
            if (m_board.fixed[target] || !InCellSquare(target, x, y))
                continue;
            // An empty target takes the picture; an occupied one swaps (its own cell puts it back).
            std::swap(m_board.cell[target], m_board.cell[m_heldCell]);
            // Moving picture 7 from cell 5 onto picture 2 in cell 9 settles both, 7 in cell 9 and
            // 2 in cell 5. When the target is the held cell itself, the loop visits it twice, and
            // the search keeps the picture from being listed twice.
            for (int cell : {target, m_heldCell}) {
                if (m_board.cell[cell] >= 0 &&
                    std::find(click.settled.begin(), click.settled.end(), m_board.cell[cell]) == click.settled.end())
                    click.settled.push_back(m_board.cell[cell]);
            }
            m_heldCell = -1;
            click.kind = ShelvesClickKind::Placed;
            return click;
        }
        return click;
    }

    if (m_heldSlot < 0) {
        // While the strip has pictures, a click inside it never goes on to the cells, even if it
        // hits no picture.
        if (InStrip(x, y) && m_board.stripCount > 0) {
            const int width = SlotWidth();
            for (int slot = m_board.scroll; slot < m_board.scroll + kStripShown && slot < kStripSlots; ++slot) {
                const float left = SlotX(slot);
                if (m_board.slot[slot] >= 0 && left <= x && x < left + width) {
                    m_heldSlot = slot;
                    click.kind = ShelvesClickKind::Taken;
                    click.picture = m_board.slot[slot];
                    return click;
                }
            }
            return click;
        }
        for (int cell = 0; cell < kShelfCells; ++cell) {
            if (m_board.cell[cell] >= 0 && !m_board.fixed[cell] && InCellSquare(cell, x, y)) {
                m_heldCell = cell;
                click.kind = ShelvesClickKind::Taken;
                click.picture = m_board.cell[cell];
                return click;
            }
        }
        return click;
    }

    const int picture = m_board.slot[m_heldSlot];
    // Any point in the strip returns the picture to its own slot; the strip cannot be reordered.
    if (InStrip(x, y)) {
        m_heldSlot = -1;
        click.kind = ShelvesClickKind::PutBack;
        click.picture = picture;
        return click;
    }
    for (int cell = 0; cell < kShelfCells; ++cell) {
        if (!InCellSquare(cell, x, y))
            continue;
        // Fixed cells need no test of their own here, as NewGame and Fields both keep them filled.
        if (m_board.cell[cell] >= 0)
            return click; // an occupied cell does nothing, the picture stays held
        m_board.cell[cell] = picture;
        // The slot must be empty before CloseGap runs, or the picture just placed would be among
        // those that slide.
        m_board.slot[m_heldSlot] = -1;
        click.strip = CloseGap(m_heldSlot);
        m_heldSlot = -1;
        click.kind = ShelvesClickKind::Placed;
        click.settled.push_back(picture);
        return click;
    }
    return click;
}

StripMotion CShelvesRules::CloseGap(int gap)
{
    StripMotion motion;
    const int count = m_board.stripCount;
    m_board.stripCount = count - 1;
    if (count <= kStripShown)
        return motion; // a short strip keeps the gap
    const int width = SlotWidth();
    // With the end in view the scroll is at least 1, since count exceeds kStripShown, so stepping
    // it back below cannot make it negative.
    const bool endInView = m_board.scroll + kStripShown >= count;
    // Index-wise both ways close the gap the same; they differ in which side slides:
    // with the end in view the pictures left of the gap move right and the strip
    // scrolls back one slot, otherwise those right of it move left.
    for (int slot = 0; slot < kStripSlots; ++slot) {
        const int picture = m_board.slot[slot];
        if (picture < 0 || (endInView ? slot > gap : slot < gap))
            continue;
        // The start places must be taken before the slots and the scroll change. Take scroll 1, a
        // gap in slot 3 and the end in view: slot 2 goes from one width in to two, while the
        // picture of slot 4 becomes slot 3 at scroll 0 and stays three widths in.
        const float from = SlotX(slot);
        motion.slides.push_back({picture, from, from + (endInView ? width : -width)});
    }
    for (int slot = gap; slot + 1 < kStripSlots; ++slot)
        m_board.slot[slot] = m_board.slot[slot + 1];
    m_board.slot[kStripSlots - 1] = -1;
    if (endInView)
        --m_board.scroll;
    motion.direction = endInView ? 2 : 1;
    return motion;
}

StripMotion CShelvesRules::SlideAll(int by)
{
    StripMotion motion;
    const int width = SlotWidth();
    // Both callers get here only when the strip is longer than the view, and such a strip has no
    // gaps, so the first stripCount slots hold every picture.
    for (int slot = 0; slot < m_board.stripCount; ++slot) {
        if (m_board.slot[slot] >= 0)
            motion.slides.push_back({m_board.slot[slot], SlotX(slot), SlotX(slot) - by * width});
    }
    // Comes after the loop because SlotX depends on the scroll.
    m_board.scroll += by;
    motion.direction = by > 0 ? 1 : 2;
    return motion;
}

StripMotion CShelvesRules::ShiftLeft()
{
    // A held picture still occupies its slot and would be slid along with the rest, so scrolling
    // waits until it is put down.
    if (HeldPicture() >= 0 || m_board.scroll >= m_board.stripCount - kStripShown)
        return {};
    return SlideAll(1);
}

StripMotion CShelvesRules::ShiftRight()
{
    if (HeldPicture() >= 0 || m_board.scroll <= 0)
        return {};
    return SlideAll(-1);
}

bool CShelvesRules::IsSolved() const
{
    // An empty cell has to end the test here, before ColumnKind and RowKind are asked about -1.
    for (int picture : m_board.cell) {
        if (picture < 0)
            return false;
    }
    // Compares kinds, not numbers: each picture must match the top cell of its column in column
    // kind and the first cell of its row in row kind, so pictures need not stand in the cells they
    // started from.
    for (int cell = 0; cell < kShelfCells; ++cell) {
        const int column = cell % kShelfColumns;
        const int row = cell / kShelfColumns;
        if (ColumnKind(m_board.cell[cell]) != ColumnKind(m_board.cell[column]) ||
            RowKind(m_board.cell[cell]) != RowKind(m_board.cell[kShelfColumns * row]))
            return false;
    }
    return true;
}
