// Rules of the zodiac square: twenty-five pins of five signs, five of each, go into a
// 5 by 5 board so that no sign repeats in a row or column. Four cells hold fixed pins;
// the others start in five trays, one per sign. One click picks a pin up (from a tray,
// or from a cell it stays recorded in until set down), the next sets it down: into
// its own sign's tray anywhere in the storage area, onto an empty cell, swapped with
// another cell's pin, or onto a cell whose pin it pushes back to that pin's tray.
// "Clear" sends every movable pin on the board back to its tray.
// The rules hit-test the cells and trays from the board's layout and settle each move
// at once, reporting the pins that slide; the screen slides them, carries the held
// pin, ignores clicks while the script runs, and stores SaveBlock after each set-down.
#pragma once

#include <array>
#include <vector>

#include "base/rect.h"
#include "screens/puzzles/blockfields.h"

constexpr int kZodiacSigns = 5; // Aquarius, Taurus, Pisces, Cancer, Aries
constexpr int kBedroomPins = 25;
constexpr int kBedroomCells = 25; // cell = column + 5 * row
constexpr int kBedroomSide = 5;
constexpr int kBedroomTrays = kZodiacSigns;
constexpr int kTraySlots = 5;
constexpr int kPinSquare = 58;  // cells and trays are hit as squares of this side
constexpr std::array<int, 4> kBedroomFixedCells = {7, 12, 22, 23};

// Where the board lies and what its pieces show: pin p starts in cell p, whose place
// is where the scene puts the pin; tray t lies at its (whole-pixel) place.
struct BedroomLayout {
    std::array<float, kBedroomCells> cellX{};
    std::array<float, kBedroomCells> cellY{};
    std::array<int, kBedroomPins> pinSign{};
    std::array<int, kBedroomTrays> trayX{};
    std::array<int, kBedroomTrays> trayY{};
    std::array<int, kBedroomTrays> traySign{};
    Rect storage;
};

// A pin going to a cell's or tray's place, from wherever it is now.
struct PinSlide {
    int pin = -1;
    float toX = 0.0f;
    float toY = 0.0f;
};

enum class BedroomClickKind { Nothing, Taken, Placed };

struct BedroomClick {
    BedroomClickKind kind = BedroomClickKind::Nothing;
    int pin = -1;                  // the pin taken or set down
    std::vector<PinSlide> slides;  // placed: the pins that slide to their new places
};

class CBedroomRules {
public:
    void SetLayout(const BedroomLayout& layout);
    // Only the fixed pins on the board, every other pin in its sign's tray. The screen
    // stores it at once.
    void NewGame();
    // Takes a saved board: Loaded, or Empty / Refused with the state unchanged.
    BlockRead Load(const PuzzleBlock& block);
    // Bytes 0-24: the pin in each cell; 25-49: tray t's slot k at 25 + 5t + k (255 empty);
    // 50-63 zero.
    PuzzleBlock SaveBlock() const;

    // A click at a point (the screen calls it only while the script is idle).
    BedroomClick Click(int x, int y);
    // "Clear": a held pin is let go first (back into its cell, or into its tray), then
    // every movable pin on the board slides to its sign's tray.
    std::vector<PinSlide> Clear();
    // Every cell filled and no sign twice in a row or column.
    bool IsSolved() const;

    // Every pin's resting place (after a load or a new game, where no pin slides).
    std::vector<PinSlide> RestingPlaces() const;
    int CellPin(int cell) const;
    int TrayPin(int tray, int slot) const;
    int HeldPin() const { return m_held; }
    int SourceCell() const { return m_source; }
    int PinSign(int pin) const;
    static bool IsFixed(int cell);

private:
    struct Board {
        Board();
        std::array<int, kBedroomCells> cell;
        std::array<std::array<int, kTraySlots>, kBedroomTrays> tray;
    };
    static void Fields(CBlockFields& io, Board& board);

    bool InSquare(float left, float top, int x, int y) const;
    bool InStorage(int x, int y) const;
    // The first free cell, in cell order, whose square holds the point (and, for a
    // pick-up, that holds a pin), or -1.
    int TargetCell(int x, int y, bool withPin = false) const;
    // Puts a pin into the first empty slot of a tray; false when the tray is full.
    bool PutInTray(int tray, int pin, std::vector<PinSlide>* slides);
    // The first tray showing a sign, or -1.
    int TrayOfSign(int sign) const;
    // Every movable pin on the board into the first tray of its sign.
    void ReturnPinsToTrays(std::vector<PinSlide>* slides);
    PinSlide ToCell(int pin, int cell) const;
    PinSlide ToTray(int pin, int tray) const;

    BedroomLayout m_layout;
    Board m_board;
    PuzzleBlock m_image{};
    int m_held = -1;
    int m_source = -1;     // the cell the held pin came from, -1 from a tray
    int m_sourceTray = -1; // the tray it came from
};
