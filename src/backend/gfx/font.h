// A font for drawing the data's 8-bit text: a registered face opened at an em
// height in pixels, with the advance widths and line height that measuring uses,
// and a glyph atlas through which lines are drawn into a sprite batch. Text comes
// in as Windows-1252 and is decoded only here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "backend/gfx/sprite.h"
#include "backend/gfx/texture.h"

struct _TTF_Font;

namespace gfx {

// The largest em height a font is made at: the glyphs of the 8-bit text of a usual
// face at this size fill about three quarters of the largest atlas, so a font table
// cannot make the atlas, or the glyphs rendered for it, grow without bound.
constexpr int kMaxFontPixelHeight = 128;
constexpr int kMaxAtlasWidth = 1024;
constexpr int kMaxAtlasHeight = 4096;

class CFont {
public:
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // The registered face nearest the family, weight and slant (Windows weights:
    // 400 regular, 700 bold; a regular face is emboldened or slanted when the family
    // lacks the asked-for one). Null when no font file is registered. A height above
    // kMaxFontPixelHeight is made at that height.
    // Like D3DX's fonts it is a default-pool object of the device until OnLostDevice
    // and again from OnResetDevice. Measuring needs no device.
    static std::unique_ptr<CFont> Create(CDevice* device, const std::string& family,
                                         int pixelHeight, int weight, bool italic);

    // The line height: the same for every text.
    int Height() const { return m_height; }
    // The sum of the advance widths (no kerning, as the layout adds word widths).
    int Width(std::string_view text) const;
    // One line with its top-left corner at (x, y), added to the sprite batch; then
    // the text-draw observer, when one is set, is told of it.
    void Draw(CSprite* sprite, int x, int y, uint32_t argb, std::string_view text);

    // Where a character's glyph lies: its atlas cell, the cell's offset from the pen
    // and the line top, and its advance; false for a character without ink.
    bool GlyphCell(unsigned char c, TexRect* cell, int* offsetX, int* offsetY, int* advance);
    // The atlas (made on first use, at most the device's largest texture and
    // kMaxAtlasWidth x kMaxAtlasHeight); null when no glyph could be rendered. A glyph
    // that does not fit it has no cell and draws nothing (its advance still counts).
    CTexture* Atlas();

    // The glyph atlas's device texture is dropped with the device and made again on use.
    void OnLostDevice();
    void OnResetDevice();

private:
    struct Glyph {
        int advance = 0;
        bool present = false;
        TexRect cell;  // in the atlas; empty for a glyph without ink
        int offsetX = 0; // the cell's top-left relative to the pen and the line top
        int offsetY = 0;
    };

    explicit CFont(CDevice* device) : m_device(device) {}
    void LoadMetrics();
    bool BuildAtlas();

    CDevice* m_device;
    bool m_counted = false;
    _TTF_Font* m_font = nullptr;
    std::string m_family;   // as asked for, for warnings
    int m_pixelHeight = 0;
    int m_height = 0;
    Glyph m_glyphs[256];
    std::unique_ptr<CTexture> m_atlas;
    bool m_atlasBuilt = false;
};

// Told of every line a font is asked to draw (the batch can be empty or the atlas
// missing: the call is told all the same), so that layout can be checked line by line
// rather than from pixels. Null, the default, tells nobody.
using TextDrawObserver = void (*)(const CFont* font, int x, int y, uint32_t argb, std::string_view text);
void SetTextDrawObserver(TextDrawObserver observer);

} // namespace gfx
