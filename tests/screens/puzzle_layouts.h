// Board layouts of the shelf and zodiac rules as their sample scenes lay them out,
// shared by the rules tests and the save-block fuzz target.
#pragma once

#include "screens/puzzles/bedroomrules.h"
#include "screens/puzzles/shelvesrules.h"

namespace puzzle_fixture {

// Cells 110 pixels apart from (237, 80); the strip from x 212 to 812, slots 100 wide,
// strip pictures at y 560.
inline ShelvesLayout ShelvesSampleLayout()
{
    ShelvesLayout layout;
    for (int cell = 0; cell < kShelfCells; ++cell) {
        layout.cellX[cell] = 237.0f + 110.0f * (cell % kShelfColumns);
        layout.cellY[cell] = 80.0f + 110.0f * (cell / kShelfColumns);
    }
    layout.strip = {212, 540, 812, 660};
    return layout;
}

// Pin p's sign: (row + column) mod 5, so the scene's own layout is solved.
inline int BedroomSampleSign(int pin)
{
    return (pin / kBedroomSide + pin % kBedroomSide) % kZodiacSigns;
}

// Pin p at (200 + 62 * column, 100 + 62 * row); tray t at (200 + 130 t, 460) with sign t.
inline BedroomLayout BedroomSampleLayout()
{
    BedroomLayout layout;
    for (int pin = 0; pin < kBedroomPins; ++pin) {
        layout.cellX[pin] = 200.0f + 62.0f * (pin % kBedroomSide);
        layout.cellY[pin] = 100.0f + 62.0f * (pin / kBedroomSide);
        layout.pinSign[pin] = BedroomSampleSign(pin);
    }
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        layout.trayX[tray] = 200 + 130 * tray;
        layout.trayY[tray] = 460;
        layout.traySign[tray] = tray;
    }
    layout.storage = {150, 450, 900, 530};
    return layout;
}

} // namespace puzzle_fixture
