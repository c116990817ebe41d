// The zodiac board's cells and trays, the pick-up and set-down cases, "clear" and the
// Latin-square test. A tray that should take a pin but is full (only possible with
// scene signs that do not match the trays) refuses the set-down instead of writing
// past its five slots.
#include "screens/puzzles/bedroomrules.h"

#include <algorithm>

// Keeps which pin lies in which cell or tray slot, with -1 for an empty one, and answers each
// change with the slides that show it. SetLayout must come before NewGame, Click or Clear, since
// signs and places come from the layout. Click takes a pin into m_held and a later Click sets it
// down. Meanwhile a pin from a cell stays recorded there, with m_source naming the cell, while one
// from a tray leaves its slot at once and m_sourceTray names the tray. Load and SaveBlock share
// Fields, so both use one block format.
CBedroomRules::Board::Board()
{
    cell.fill(-1);
    for (auto& slots : tray)
        slots.fill(-1);
}

bool CBedroomRules::IsFixed(int cell)
{
    return std::find(kBedroomFixedCells.begin(), kBedroomFixedCells.end(), cell) != kBedroomFixedCells.end();
}

void CBedroomRules::SetLayout(const BedroomLayout& layout)
{
    m_layout = layout;
}

int CBedroomRules::PinSign(int pin) const
{
    // An empty cell's -1 passes through as sign -1.
    return pin >= 0 && pin < kBedroomPins ? m_layout.pinSign[pin] : -1;
}

int CBedroomRules::CellPin(int cell) const
{
    return cell >= 0 && cell < kBedroomCells ? m_board.cell[cell] : -1;
}

int CBedroomRules::TrayPin(int tray, int slot) const
{
    if (tray < 0 || tray >= kBedroomTrays || slot < 0 || slot >= kTraySlots)
        return -1;
    return m_board.tray[tray][slot];
}

PinSlide CBedroomRules::ToCell(int pin, int cell) const
{
    return {pin, m_layout.cellX[cell], m_layout.cellY[cell]};
}

PinSlide CBedroomRules::ToTray(int pin, int tray) const
{
    // There is no offset for the slot, so the pins of one tray lie on top of each other.
    return {pin, static_cast<float>(m_layout.trayX[tray]), static_cast<float>(m_layout.trayY[tray])};
}

// Takes the first empty slot. For a full tray or an index out of range it returns false and
// changes nothing, so callers test the result before they clear the pin's old place. Slides may be
// null when no movement is to be shown.
bool CBedroomRules::PutInTray(int tray, int pin, std::vector<PinSlide>* slides)
{
    if (tray < 0 || tray >= kBedroomTrays)
        return false;
    for (int& slot : m_board.tray[tray]) {
        if (slot < 0) {
            slot = pin;
            if (slides)
                slides->push_back(ToTray(pin, tray));
            return true;
        }
    }
    return false;
}

// A sign without a tray gives -1, which PutInTray refuses.
int CBedroomRules::TrayOfSign(int sign) const
{
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        if (m_layout.traySign[tray] == sign)
            return tray;
    }
    return -1;
}

void CBedroomRules::NewGame()
{
    m_board = Board();
    // Each pin starts in the cell of its own number; the call at the end moves all but the fixed
    // ones to the trays of their signs. A pin whose tray refuses it stays in its cell.
    for (int cell = 0; cell < kBedroomCells; ++cell)
        m_board.cell[cell] = cell;
    m_held = -1;
    m_source = -1;
    m_sourceTray = -1;
    // SaveBlock passes m_image on with the board, so a new game must not keep the block of an
    // earlier load.
    m_image = PuzzleBlock{};
    ReturnPinsToTrays(nullptr);
}

// Serves reading and writing alike, so a changed index alters both together. The cells come first,
// then the trays one after another: with five slots each, slot 3 of tray 2 lies 2 * 5 + 3 = 13
// places after the last cell's successor, counted from 0.
void CBedroomRules::Fields(CBlockFields& io, Board& board)
{
    for (int cell = 0; cell < kBedroomCells; ++cell)
        io.Index(cell, board.cell[cell], kBedroomPins);
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        for (int slot = 0; slot < kTraySlots; ++slot)
            io.Index(kBedroomCells + kTraySlots * tray + slot, board.tray[tray][slot], kBedroomPins);
    }
    io.Zero(kBedroomCells + kTraySlots * kBedroomTrays, kPuzzleBlockSize - 1);
    if (!io.IsReading())
        return;
    static_assert(kBedroomTrays == 5, "every tray is listed");
    // Rejects a block in which a pin is missing or stands twice across cells and trays.
    io.RequireEachOnce({board.cell, board.tray[0], board.tray[1], board.tray[2], board.tray[3], board.tray[4]},
                       kBedroomPins);
    for (int cell : kBedroomFixedCells) {
        if (board.cell[cell] != cell)
            io.Refuse(); // a fixed cell lacks its own pin
    }
}

BlockRead CBedroomRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadPuzzleBlock(block, m_board, Fields);
    // Unless the block was loaded, the image and the held pin stay as they were; the screen then
    // starts a new game.
    if (read != BlockRead::Loaded)
        return read;
    m_image = block;
    m_held = -1;
    m_source = -1;
    m_sourceTray = -1;
    return read;
}

PuzzleBlock CBedroomRules::SaveBlock() const
{
    return WritePuzzleBlock(m_image, m_board, Fields);
}

bool CBedroomRules::InSquare(float left, float top, int x, int y) const
{
    // The left and top edges belong to the square, the right and bottom ones do not, so squares
    // that touch share no point.
    return x >= left && x < left + kPinSquare && y >= top && y < top + kPinSquare;
}

bool CBedroomRules::InStorage(int x, int y) const
{
    return m_layout.storage.Contains(x, y);
}

// Fixed cells are passed over, so their pins can be neither taken nor replaced. With withPin set,
// empty cells are passed over too. Where squares overlap, the lowest cell wins.
int CBedroomRules::TargetCell(int x, int y, bool withPin) const
{
    for (int cell = 0; cell < kBedroomCells; ++cell) {
        if (!IsFixed(cell) && InSquare(m_layout.cellX[cell], m_layout.cellY[cell], x, y) &&
            (!withPin || m_board.cell[cell] >= 0))
            return cell;
    }
    return -1;
}

// With no pin held the click tries to take one, otherwise to set it down. A click that achieves
// neither returns with the kind it was created with, and a held pin stays held.
BedroomClick CBedroomRules::Click(int x, int y)
{
    BedroomClick click;
    if (m_held < 0) {
        // Storage is tested first, and a click inside it does not go on to the cells.
        if (InStorage(x, y)) {
            for (int tray = 0; tray < kBedroomTrays; ++tray) {
                if (!InSquare(static_cast<float>(m_layout.trayX[tray]), static_cast<float>(m_layout.trayY[tray]), x, y))
                    continue;
                for (int& slot : m_board.tray[tray]) {
                    if (slot >= 0) {
                        // The slot is a reference into the board, so the pin must be copied out
                        // before the slot is emptied.
                        m_held = slot;
                        m_source = -1;
                        m_sourceTray = tray;
                        slot = -1;
                        click.kind = BedroomClickKind::Taken;
                        click.pin = m_held;
                        return click;
                    }
                }
                // an empty tray lets the search go on to the next one
            }
            return click;
        }
        const int cell = TargetCell(x, y, true);
        if (cell >= 0) {
            // The cell keeps its entry, which the swap, Clear and a save rely on.
            m_held = m_board.cell[cell];
            m_source = cell;
            m_sourceTray = -1;
            click.kind = BedroomClickKind::Taken;
            click.pin = m_held;
        }
        return click;
    }

    const int pin = m_held;
    if (InStorage(x, y)) {
        // The pin goes to the tray of its sign, wherever in storage the click fell. Its old cell
        // is emptied only once the tray has accepted it.
        if (!PutInTray(PinSign(pin), pin, &click.slides))
            return click;
        if (m_source >= 0)
            m_board.cell[m_source] = -1;
    } else {
        const int target = TargetCell(x, y);
        if (target < 0)
            return click;
        const int occupant = m_board.cell[target];
        // Both pins are on the board, so they change places. Pin 7 from cell 3, set down on pin 2
        // in cell 9, leaves 7 in cell 9 and 2 in cell 3, with two slides. On its own cell the swap
        // changes nothing and one slide brings the pin back.
        if (occupant >= 0 && m_source >= 0) {
            std::swap(m_board.cell[target], m_board.cell[m_source]);
            click.slides.push_back(ToCell(pin, target));
            if (m_source != target)
                click.slides.push_back(ToCell(occupant, m_source));
        } else {
            // An occupant here means that the held pin came from a tray. The occupant must find
            // room in its own tray first; if it cannot, the board is unchanged and the pin stays
            // held.
            if (occupant >= 0 && !PutInTray(PinSign(occupant), occupant, &click.slides))
                return click;
            m_board.cell[target] = pin;
            // Cannot empty the cell just filled: a pin dropped on its own cell finds itself there
            // as occupant and takes the swap branch.
            if (m_source >= 0)
                m_board.cell[m_source] = -1;
            click.slides.push_back(ToCell(pin, target));
        }
    }
    m_held = -1;
    m_source = -1;
    m_sourceTray = -1;
    click.kind = BedroomClickKind::Placed;
    click.pin = pin;
    return click;
}

void CBedroomRules::ReturnPinsToTrays(std::vector<PinSlide>* slides)
{
    for (int cell = 0; cell < kBedroomCells; ++cell) {
        const int pin = m_board.cell[cell];
        if (IsFixed(cell) || pin < 0)
            continue;
        // A pin that its tray refuses stays in its cell and gets no slide.
        if (PutInTray(TrayOfSign(PinSign(pin)), pin, slides))
            m_board.cell[cell] = -1;
    }
}

std::vector<PinSlide> CBedroomRules::Clear()
{
    std::vector<PinSlide> slides;
    // A pin taken from a cell is still recorded there and goes with the others; one
    // taken from a tray goes back into that tray.
    if (m_held >= 0 && m_source < 0)
        PutInTray(m_sourceTray, m_held, &slides);
    // Let go before the caller saves, so that the stored board is complete.
    m_held = -1;
    m_source = -1;
    m_sourceTray = -1;
    ReturnPinsToTrays(&slides);
    return slides;
}

bool CBedroomRules::IsSolved() const
{
    // A board with an empty cell is unsolved. A pin held from a cell still counts as lying there.
    for (int pin : m_board.cell) {
        if (pin < 0)
            return false;
    }
    for (int a = 0; a < kBedroomCells; ++a) {
        for (int b = a + 1; b < kBedroomCells; ++b) {
            // Equal quotients mean the same row, equal remainders the same column. With a side of
            // 5, cells 7 and 12 both leave 2 and so must differ in sign.
            const bool sameLine = a / kBedroomSide == b / kBedroomSide || a % kBedroomSide == b % kBedroomSide;
            if (sameLine && PinSign(m_board.cell[a]) == PinSign(m_board.cell[b]))
                return false;
        }
    }
    return true;
}

// A pin held from a tray would be absent from the list; after NewGame or Load none is held, so
// each pin gets a place.
std::vector<PinSlide> CBedroomRules::RestingPlaces() const
{
    std::vector<PinSlide> places;
    for (int cell = 0; cell < kBedroomCells; ++cell) {
        if (m_board.cell[cell] >= 0)
            places.push_back(ToCell(m_board.cell[cell], cell));
    }
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        for (int pin : m_board.tray[tray]) {
            if (pin >= 0)
                places.push_back(ToTray(pin, tray));
        }
    }
    return places;
}
