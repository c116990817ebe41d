// Fonts over SDL2_ttf from registered memory, with a glyph atlas per font: the 8-bit
// text has at most 224 printable characters, so every glyph is rendered once, the
// first time the font draws, and each line becomes quads of the atlas in one sprite batch.
#include "backend/gfx/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "backend/gfx/fontfile.h"
#include "backend/sys/encoding.h"
#include "base/warning.h"

namespace gfx {

namespace {

constexpr int kFirstGlyph = 0x20;

TextDrawObserver g_TextDrawObserver = nullptr;

bool EnsureTtf()
{
    if (TTF_WasInit())
        return true;
    if (TTF_Init() != 0) {
        Warn(WarnArea::kFont, "the font library cannot start: %s", TTF_GetError());
        return false;
    }
    return true;
}

// The ink bounds of a glyph surface (ARGB8888); false when it has no ink.
bool InkBounds(const SDL_Surface* s, SDL_Rect* ink)
{
    int left = s->w, top = s->h, right = -1, bottom = -1;
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if (row[x] >> 24) {
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        }
    }
    if (right < 0)
        return false;
    *ink = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

} // namespace

CFont::~CFont()
{
    OnLostDevice();
    m_atlas.reset();
    if (m_font)
        TTF_CloseFont(m_font);
}

std::unique_ptr<CFont> CFont::Create(CDevice* device, const std::string& family,
                                     int pixelHeight, int weight, bool italic)
{
    if (pixelHeight <= 0 || !EnsureTtf())
        return nullptr;
    if (pixelHeight > kMaxFontPixelHeight)
        pixelHeight = kMaxFontPixelHeight;
    bool matched = false;
    const RegisteredFont* file = ChooseRegisteredFont(family, weight, italic, &matched);
    if (!file)
        return nullptr;
    if (!matched)
        Warn(WarnArea::kFont, "no registered font has the face \"%s\"; using \"%s\"",
             family.c_str(), file->face.family.c_str());

    SDL_RWops* rw = SDL_RWFromConstMem(file->bytes.data(), static_cast<int>(file->bytes.size()));
    TTF_Font* ttf = rw ? TTF_OpenFontRW(rw, 1, pixelHeight) : nullptr;
    if (!ttf) {
        Warn(WarnArea::kFont, "font \"%s\" cannot be opened: %s", family.c_str(),
             TTF_GetError());
        return nullptr;
    }
    // The layout adds word widths, so the drawn width must be the sum of advances.
    TTF_SetFontKerning(ttf, 0);
    int style = TTF_STYLE_NORMAL;
    if (weight >= 600 && file->face.weight < 600)
        style |= TTF_STYLE_BOLD;
    if (italic && !file->face.italic)
        style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(ttf, style);

    std::unique_ptr<CFont> font(new CFont(device));
    font->m_font = ttf;
    font->m_family = family;
    font->m_pixelHeight = pixelHeight;
    font->m_height = TTF_FontHeight(ttf);
    font->LoadMetrics();
    font->OnResetDevice();
    return font;
}

void CFont::LoadMetrics()
{
    for (int b = kFirstGlyph; b < 256; ++b) {
        const uint32_t cp = sys::Cp1252ToUnicode(static_cast<unsigned char>(b));
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(m_font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0)
            continue;
        m_glyphs[b].advance = advance;
        m_glyphs[b].present = true;
    }
}

bool CFont::BuildAtlas()
{
    m_atlasBuilt = true;
    // The atlas is one texture: it keeps within the device's largest one.
    int width = kMaxAtlasWidth, limit = kMaxAtlasHeight;
    if (m_device) {
        Caps caps;
        m_device->GetDeviceCaps(&caps);
        width = static_cast<int>(std::min<uint32_t>(kMaxAtlasWidth, caps.maxTextureWidth));
        limit = static_cast<int>(std::min<uint32_t>(kMaxAtlasHeight, caps.maxTextureHeight));
    }
    if (width <= 0 || limit <= 0)
        return false;

    const SDL_Color white = {255, 255, 255, 255};
    const int ascent = TTF_FontAscent(m_font);
    // Rows of glyph cells, shelf by shelf; each glyph is copied in as soon as it is
    // rendered, so only one glyph surface exists at a time.
    std::vector<uint32_t> pixels;
    int x = 0, y = 0, rowHeight = 0, skipped = 0;
    for (int b = kFirstGlyph; b < 256; ++b) {
        Glyph& g = m_glyphs[b];
        if (!g.present)
            continue;
        const uint32_t cp = sys::Cp1252ToUnicode(static_cast<unsigned char>(b));
        SDL_Surface* raw = TTF_RenderGlyph32_Blended(m_font, cp, white);
        if (!raw)
            continue;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!s)
            continue;
        SDL_Rect ink;
        if (!InkBounds(s, &ink)) {
            SDL_FreeSurface(s);
            continue;
        }
        int cellX = x, cellY = y;
        if (cellX + ink.w > width) {
            cellX = 0;
            cellY = y + rowHeight + 1;
        }
        if (ink.w > width || cellY + ink.h > limit) {
            // No room: the glyph keeps its advance and draws nothing.
            SDL_FreeSurface(s);
            ++skipped;
            continue;
        }
        if (cellY != y) {
            y = cellY;
            rowHeight = 0;
        }
        // A rendered line starts its pen at -minx when a glyph reaches left of it,
        // and its top above the ascent when a glyph rises above it.
        int minx, maxx, miny, maxy, advance;
        TTF_GlyphMetrics32(m_font, cp, &minx, &maxx, &miny, &maxy, &advance);
        const int penX = minx < 0 ? -minx : 0;
        const int top = maxy > ascent ? maxy - ascent : 0;
        g.offsetX = ink.x - penX;
        g.offsetY = ink.y - top;
        g.cell = {cellX, cellY, ink.w, ink.h};
        x = cellX + ink.w + 1;
        if (ink.h > rowHeight)
            rowHeight = ink.h;

        const size_t needed = static_cast<size_t>(width) * (cellY + ink.h);
        if (pixels.size() < needed)
            pixels.resize(needed, 0);
        for (int row = 0; row < ink.h; ++row) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + (ink.y + row) * s->pitch);
            uint32_t* dst = &pixels[static_cast<size_t>(cellY + row) * width + cellX];
            for (int col = 0; col < ink.w; ++col)
                dst[col] = (src[ink.x + col] & 0xFF000000u) | 0x00FFFFFFu;
        }
        SDL_FreeSurface(s);
    }
    if (skipped > 0)
        Warn(WarnArea::kFont, "%d glyphs of the font \"%s\" at %d pixels do not fit its %dx%d atlas; "
                     "they are not drawn",
             skipped, m_family.c_str(), m_pixelHeight, width, limit);
    const int used = y + rowHeight;
    if (used <= 0)
        return false;
    // A power of two, like the width, so that texture coordinates are exact in floats.
    int atlasHeight = 1;
    while (atlasHeight < used)
        atlasHeight *= 2;
    if (atlasHeight > limit)
        atlasHeight = limit;
    pixels.resize(static_cast<size_t>(width) * atlasHeight, 0);
    m_atlas = CTexture::CreateTakingPixels(m_device, width, atlasHeight, std::move(pixels));
    return m_atlas != nullptr;
}

int CFont::Width(std::string_view text) const
{
    int width = 0;
    for (char c : text)
        width += m_glyphs[static_cast<unsigned char>(c)].advance;
    return width;
}

void CFont::Draw(CSprite* sprite, int x, int y, uint32_t argb, std::string_view text)
{
    if (sprite && Atlas()) {
        int pen = x;
        for (char c : text) {
            const Glyph& g = m_glyphs[static_cast<unsigned char>(c)];
            if (g.cell.w > 0)
                sprite->AddQuad(m_atlas.get(), g.cell, static_cast<float>(pen + g.offsetX),
                                static_cast<float>(y + g.offsetY), argb);
            pen += g.advance;
        }
    }
    if (g_TextDrawObserver)
        g_TextDrawObserver(this, x, y, argb, text);
}

void SetTextDrawObserver(TextDrawObserver observer)
{
    g_TextDrawObserver = observer;
}

bool CFont::GlyphCell(unsigned char c, TexRect* cell, int* offsetX, int* offsetY, int* advance)
{
    Atlas();
    const Glyph& g = m_glyphs[c];
    if (advance)
        *advance = g.advance;
    if (cell)
        *cell = g.cell;
    if (offsetX)
        *offsetX = g.offsetX;
    if (offsetY)
        *offsetY = g.offsetY;
    return g.cell.w > 0;
}

CTexture* CFont::Atlas()
{
    if (!m_atlasBuilt)
        BuildAtlas();
    return m_atlas.get();
}

void CFont::OnLostDevice()
{
    if (m_atlas)
        m_atlas->ReleaseNative();
    if (m_counted && m_device)
        m_device->ReleaseDefaultPoolObject();
    m_counted = false;
}

void CFont::OnResetDevice()
{
    // The atlas is made again from its CPU copy when next drawn.
    if (!m_counted && m_device)
        m_device->AddDefaultPoolObject();
    m_counted = m_device != nullptr;
}

} // namespace gfx
