// The back buffer's picture scaled into the window on the processor, for the device
// that draws there: bilinear filtering with the pixel centres lined up (as a GPU's
// linear filter and SDL's linear scale mode), the gamma table applied on the way.
// SDL's own linear stretch costs about half a core at 60 frames a second for a
// 1280x960 picture; this one a small share of that.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx {

// Rows of 32-bit pixels, blue in bits 0-7, green 8-15, red 16-23 (ARGB8888 and
// XRGB8888 alike); pitch in bytes.
struct PixelRows {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// The displayed 8-bit value of each input value, per channel.
struct ColourTable {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
};

class CStretch {
public:
    // Fills the whole target from the whole source, through the table unless it is
    // null (the table writes alpha 255; without it alpha is blended as the others).
    // Equal sizes copy exactly.
    void Run(const PixelRows& source, const PixelRows& target, const ColourTable* table);

private:
    struct Sample {
        int first;   // the source pixel at or before the sample point
        int second;  // the next one (the same where the source is one pixel wide)
        uint32_t weight; // of the second, 0 to 256
    };
    // A column's weights as 16-bit lanes: four times the first's, four times the second's.
    struct alignas(16) PairWeights {
        uint16_t lanes[8];
    };
    void Prepare(const PixelRows& source, const PixelRows& target);
    const uint32_t* ScaledRow(const PixelRows& source, int row);

    int m_sourceWidth = 0, m_sourceHeight = 0, m_targetWidth = 0, m_targetHeight = 0;
    std::vector<Sample> m_columns;
    std::vector<PairWeights> m_columnWeights;
    std::vector<Sample> m_rows;
    // Two source rows scaled to the target width, and which rows they hold.
    std::vector<uint32_t> m_scaled[2];
    int m_scaledRow[2] = {-1, -1};
};

} // namespace gfx
