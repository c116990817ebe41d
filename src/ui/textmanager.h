// The retained text queue: a part adds every text it shows each frame, then the
// queue draws them font by font (lower font indexes under higher ones) and forgets
// those that were not added again since the last drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/rect.h"

constexpr int kFontCount = 13;

// Text layout flags.
constexpr uint32_t kTextCentre = 0x1;        // centre each line horizontally
constexpr uint32_t kTextRight = 0x2;         // align each line right (wins over centre)
constexpr uint32_t kTextMiddle = 0x4;        // centre the block vertically
constexpr uint32_t kTextBottom = 0x8;        // align the block to the bottom (wins over middle)
constexpr uint32_t kTextCloseLines = 0x100;  // each line 0.75 of a line height below the last

struct TextItem {
    std::string text;
    Rect box;
    int32_t font = 0;
    uint32_t colour = 0;
    int32_t alpha = 255; // 255 keeps the colour's own alpha
    uint32_t flags = 0;
    uint8_t submitted = 0;
};

class CTextManager {
public:
    CTextManager();
    virtual ~CTextManager();
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;

    // A request for this frame. The same text (ASCII case ignored) in an equal box
    // updates the request already queued.
    TextItem* AddText(int font, const Rect& box, uint32_t colour, std::string_view text, int alpha,
                      uint32_t flags);
    // At (x, y) in a box reaching 1024 by 768 beyond it, without layout flags.
    TextItem* AddTextAt(int font, int x, int y, uint32_t colour, std::string_view text, int alpha);
    void Render();
    void Clear();

    const std::vector<std::unique_ptr<TextItem>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<TextItem>> m_items; // in the order first added
};
