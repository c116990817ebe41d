// The back buffer's picture scaled into the window on the processor, for the device
// that draws there: bilinear filtering with the pixel centres lined up (as a GPU's
// linear filter and SDL's linear scale mode), the gamma table applied on the way.
// SDL's own linear stretch costs about half a core at 60 frames a second for a
// 1280x960 picture; this one a small share of that, and only the rows whose source
// rows changed are made again (a still screen costs a comparison of its rows).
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

// Target rows from first up to (not including) end.
struct RowSpan {
    int first = 0;
    int end = 0;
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
    // Equal sizes copy exactly. Where the target, its size and the table are those of
    // the last run, the target is taken to hold what that run wrote: the rows that
    // would come out the same are left alone. Given mayDiffer, the source rows outside
    // its spans (in order) are taken to be those of the last run without a look. The
    // rows written go to *written, when given, as spans in order.
    void Run(const PixelRows& source, const PixelRows& target, const ColourTable* table,
             std::vector<RowSpan>* written = nullptr, const std::vector<RowSpan>* mayDiffer = nullptr);
    // The target no longer holds what the last run wrote: the next run fills it all.
    void Forget() { m_kept = false; }

private:
    struct Sample {
        int first;   // the source pixel at or before the sample point
        int second;  // the next one (the same where the source is one pixel wide)
        uint32_t weight; // of the second, 0 to 128
    };
    // 16 bytes for the vector kernels, as they load them.
    struct alignas(16) Block {
        uint8_t bytes[16];
    };
    void Prepare(const PixelRows& source, const PixelRows& target);
    const uint32_t* ScaledRow(const PixelRows& source, int row);

    int m_sourceWidth = 0, m_sourceHeight = 0, m_targetWidth = 0, m_targetHeight = 0;
    std::vector<Sample> m_columns;
    // For the kernels that read each column's pair of pixels at first: the firsts,
    // and each column's weights as 16-bit lanes (the first's four times, the second's).
    std::vector<int> m_columnFirsts;
    std::vector<Block> m_columnWeights;
    // For the kernel that reads four source pixels for two columns at once: for each
    // pair of columns, where their pixels lie in those 16 bytes (a byte shuffle) and
    // their weights as bytes; it makes the first m_shuffledColumns columns.
    std::vector<Block> m_pairShuffles;
    std::vector<Block> m_pairWeights;
    int m_shuffledColumns = 0;
    std::vector<Sample> m_rows;
    // Two source rows scaled to the target width, and which rows they hold.
    std::vector<uint32_t> m_scaled[2];
    int m_scaledRow[2] = {-1, -1};
    // What the last run read and where it wrote, to tell which rows changed.
    std::vector<uint32_t> m_lastSource;
    std::vector<bool> m_rowChanged;
    PixelRows m_lastTarget;
    bool m_lastHadTable = false;
    ColourTable m_lastTable = {};
    bool m_kept = false;
};

} // namespace gfx
