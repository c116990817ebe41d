// The interface's fonts and text routines: loading the thirteen fonts from the font
// table and the interface archive, measuring, word wrap with the layout flags, and
// the drop shadow and stroke effects.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/gfx/font.h"
#include "backend/gfx/fontfile.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "ui/interface.h"

namespace {

constexpr int kDefaultPoints = 12;
// The points that give the largest em height a device font is made at.
constexpr int kMaxPoints = gfx::kMaxFontPixelHeight * 72 / 96;

// Registers each font file of the interface archive once for the process.
void RegisterArchiveFonts()
{
    if (!g_FileCache || !g_FileCache->BeginEnum("interface\\fonts"))
        return;
    char path[256];
    while (g_FileCache->GetNextEntry("interface\\fonts", path, sizeof path, ".ttf")) {
        int32_t size = 0;
        unsigned char* bytes = g_FileCache->GetFile(path, &size);
        if (!bytes)
            continue;
        bool known = false;
        // Files are matched by content, not by name, so loading the fonts again, or a second copy
        // under another name, registers nothing new. Comparing the sizes first keeps memcmp inside
        // both buffers.
        for (const gfx::RegisteredFont& font : gfx::RegisteredFonts()) {
            if (font.bytes.size() == static_cast<size_t>(size) &&
                std::memcmp(font.bytes.data(), bytes, font.bytes.size()) == 0)
                known = true;
        }
        if (!known && !gfx::RegisterFontMemory(bytes, static_cast<size_t>(size)))
            Warn(WarnArea::kFont, "\"%s\" is not a font file", path);
        g_FileCache->FreeFile(bytes);
    }
}

// The words of a text: cut at blanks, a run of blanks being one cut.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. Only the space character
    // cuts; a tab or an underscore stays inside its word.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        // Blanks at the end of the text leave an empty run here, which is not a word: "  a  b "
        // gives "a" and "b".
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

int ClampAlpha(int alpha)
{
    return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

} // namespace

void CInterface::LoadFonts()
{
    // The archive's faces are registered before the table is read, because each CGameFont asks for
    // its face by name as it is constructed.
    RegisterArchiveFonts();

    CDataStream* table = OpenTextFile("text\\font.txt");
    if (!table)
        return;
    char line[kInterfaceLineSize];
    if (ReadTextLine(line, sizeof line, table)) { // the header
        int row = 0;
        // A line of four characters or fewer ends the table, so a blank line stops the reading
        // even if rows follow it.
        while (ReadTextLine(line, sizeof line, table) && std::strlen(line) > 4) {
            // A row's position after the header is its font index, the number GetFont takes. Rows
            // beyond kFontCount are read but create nothing, which keeps the index inside m_fonts.
            if (row < kFontCount) {
                std::string face, points, style, effects;
                SplitTokens(line, "\t\r\n", &face, &points, &style, &effects);
                int size = std::atoi(points.c_str());
                // Only an empty size field takes the default. The upper limit is the inverse of
                // PointsToPixels, rounded down, so the pixel height asked for stays within
                // gfx::kMaxFontPixelHeight.
                if (points.empty()) {
                    Warn(WarnArea::kFont, "font row %d has no size; %d points taken", row,
                         kDefaultPoints);
                    size = kDefaultPoints;
                } else if (size > kMaxPoints) {
                    Warn(WarnArea::kFont, "font row %d asks for %d points; %d taken, the most its glyph "
                                 "atlas holds",
                         row, size, kMaxPoints);
                    size = kMaxPoints;
                }
                // The flags combine: a style of "Bold Italic" with the effect "Shadow" gives 1 + 2
                // + 8 = 11. If a row names both shadow and stroke, DrawTextEffects draws only the
                // shadow.
                uint32_t flags = 0;
                if (ContainsNoCase(style.c_str(), "bold"))
                    flags |= kFontBold;
                if (ContainsNoCase(style.c_str(), "italic"))
                    flags |= kFontItalic;
                if (ContainsNoCase(effects.c_str(), "shadow"))
                    flags |= kFontShadow;
                if (ContainsNoCase(effects.c_str(), "stroke"))
                    flags |= kFontStroke;
                m_fonts[row] = std::make_unique<CGameFont>(face, size, flags);
            }
            ++row;
        }
    }
    CloseDataStream(table);
}

CGameFont* CInterface::GetFont(int font) const
{
    if (font < 0 || font >= kFontCount)
        return nullptr;
    return m_fonts[font].get();
}

// For an index without a font the outputs are left untouched, so callers set theirs to zero first.
void CInterface::MeasureText(int font, std::string_view text, int* width, int* height)
{
    if (CGameFont* f = GetFont(font))
        f->Measure(text, width, height);
}

// The lines a box of width w breaks text into, word by word: a word that would make
// its line wider than the box starts the next line, and a word wider than an empty
// line gets a line of its own. The last line may be empty; the count includes it.
static std::vector<std::string> WrapTextLines(CInterface& ui, int font, int16_t w, std::string_view text)
{
    int space = 0;
    ui.MeasureText(font, " ", &space, nullptr);
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view word : SplitWords(text)) {
        int lineWidth = 0, wordWidth = 0;
        ui.MeasureText(font, line, &lineWidth, nullptr);
        ui.MeasureText(font, word, &wordWidth, nullptr);
        // The joining blank is counted in the sum. With a box 100 wide, a blank of 5 and a line of
        // 60, a word of 35 still fits (100) and one of 40 does not (105).
        if (static_cast<int16_t>(lineWidth + wordWidth + space) > w) {
            // On an empty line the word itself is stored and the line stays empty; storing the
            // line instead would put a blank row above the word. Two words that are both too wide
            // therefore give three lines, the last one empty.
            const bool alone = line.empty();
            lines.push_back(alone ? std::string(word) : line);
            line = alone ? std::string() : std::string(word);
        } else {
            if (!line.empty())
                line += ' ';
            line += word;
        }
    }
    lines.push_back(line);
    return lines;
}

// The height of count lines of a font whose lines are lineHeight high; close lines
// stand 0.75 of a line apart.
static int BlockHeight(int count, int lineHeight, uint32_t flags)
{
    // Each line after the first overlaps the one above by a quarter: three lines of 20 take 60 - 2
    // * 20 * 0.25 = 50. A fraction is dropped, so two lines of 21 take 36.
    if ((flags & kTextCloseLines) && count > 1)
        return static_cast<int>(count * lineHeight - (count - 1) * lineHeight * 0.25f);
    return count * lineHeight;
}

int16_t CInterface::MeasureTextBox(int font, const Rect& box, std::string_view text, int* width,
                                   int* height, uint32_t flags)
{
    const int16_t w = static_cast<int16_t>(box.Width());
    int W = 0, H = 0;
    MeasureText(font, text, &W, &H);
    // DrawTextBox makes the same test and uses the same wrapping and block height, so both agree
    // on the line count. Change them together.
    if (W <= w) {
        if (width)
            *width = W;
        if (height)
            *height = H;
        return 1;
    }
    const int count = static_cast<int>(WrapTextLines(*this, font, w, text).size());
    // Wrapped text reports the full box width, not that of its longest line; text that fits
    // reports its own width.
    if (width)
        *width = w;
    if (height)
        *height = BlockHeight(count, H, flags);
    return static_cast<int16_t>(count);
}

int16_t CInterface::DrawTextBox(int font, const Rect& box, uint32_t colour, std::string_view text,
                                int alpha, uint32_t flags)
{
    const int16_t w = static_cast<int16_t>(box.Width());
    const int16_t h = static_cast<int16_t>(box.Height());
    int16_t x = static_cast<int16_t>(box.left);
    int16_t y = static_cast<int16_t>(box.top);
    int W = 0, H = 0;
    MeasureText(font, text, &W, &H);

    // Text that fits is drawn as it stands, with its runs of blanks kept; wrapping would reduce
    // each run to one blank. A missing font measures 0 and also ends here, drawing nothing and
    // returning 1.
    if (W <= w) {
        // Right wins over centre and bottom over middle when both flags are set; with neither, the
        // text starts at the box's left or top edge. Centring a width of 50 in a box of 200 shifts
        // it by 75.
        if (flags & kTextRight)
            x = static_cast<int16_t>(Rect::Offset(box.right, -W));
        else if (flags & kTextCentre)
            x = static_cast<int16_t>(Rect::Offset(box.left, (w - W) / 2));
        if (flags & kTextBottom)
            y = static_cast<int16_t>(Rect::Offset(box.bottom, -H));
        else if (flags & kTextMiddle)
            y = static_cast<int16_t>(Rect::Offset(box.top, (h - H) / 2));
        DrawTextEffects(font, x, y, colour, text, alpha);
        return 1;
    }

    // Every line is H high: the font's line height is the same for every text.
    const std::vector<std::string> lines = WrapTextLines(*this, font, w, text);
    // The block may be taller than the box, and nothing here clips it: in the middle, 130 in a box
    // of 100 gives an offset of -15.
    const int blockHeight = BlockHeight(static_cast<int>(lines.size()), H, flags);
    if (flags & kTextBottom)
        y = static_cast<int16_t>(Rect::Offset(box.bottom, -blockHeight));
    else if (flags & kTextMiddle)
        y = static_cast<int16_t>(Rect::Offset(box.top, (h - blockHeight) / 2));
    // Each line is aligned by its own width, so centred or right-aligned lines start at different
    // columns.
    auto lineX = [&](const std::string& line) {
        int L = 0;
        MeasureText(font, line, &L, nullptr);
        if (flags & kTextRight)
            return static_cast<int16_t>(Rect::Offset(box.right, -L));
        if (flags & kTextCentre)
            return static_cast<int16_t>(Rect::Offset(box.left, (w - L) / 2));
        return static_cast<int16_t>(box.left);
    };

    // The last line is left to the code after the loop because it may be empty; by then y has
    // already moved to its row.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        DrawTextEffects(font, lineX(lines[i]), y, colour, lines[i], alpha);
        // The fraction is dropped at every step: with H = 21, lines starting at 100 go on to 115
        // and 130.
        if (flags & kTextCloseLines)
            y = static_cast<int16_t>(y + 0.75f * H);
        else
            y = static_cast<int16_t>(y + H);
    }
    if (!lines.back().empty())
        DrawTextEffects(font, lineX(lines.back()), y, colour, lines.back(), alpha);
    // An empty last line is counted though not drawn, as in MeasureTextBox.
    return static_cast<int16_t>(lines.size());
}

void CInterface::DrawTextEffects(int font, int x, int y, uint32_t colour, std::string_view text,
                                 int alpha)
{
    CGameFont* f = GetFont(font);
    if (!f)
        return;
    // The shadow or stroke is black at half opacity, whatever the opacity in the text's own
    // colour.
    uint32_t effect = 0x80000000u;
    // An alpha of 255 changes nothing, and a lower one can only reduce opacity. For the colour
    // 0xCEFFFFFF, 200 gives 0xC8FFFFFF and leaves the effect at 0x80; 64 brings both down to 0x40,
    // so the effect fades along with the text.
    if (alpha != 255) {
        const uint32_t a = static_cast<uint32_t>(ClampAlpha(alpha));
        if (a < 128)
            effect = a << 24;
        if (a < (colour >> 24))
            colour = (colour & 0x00FFFFFFu) | a << 24;
    }
    // Underscores become blanks only now, after wrapping, so words joined by one are never split
    // between lines. The view is read-only, hence the copy.
    std::string shown(text);
    for (char& c : shown) {
        if (c == '_')
            c = ' ';
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The effect copies are drawn first so that the text lies on top. A shadow is three copies to
    // the right and below; a stroke is four copies, one at each diagonal.
    if (f->StyleFlags() & kFontShadow) {
        f->Draw(fx + 1, fy, effect, shown);
        f->Draw(fx, fy + 1, effect, shown);
        f->Draw(fx + 1, fy + 1, effect, shown);
    } else if (f->StyleFlags() & kFontStroke) {
        f->Draw(fx - 1, fy - 1, effect, shown);
        f->Draw(fx - 1, fy + 1, effect, shown);
        f->Draw(fx + 1, fy - 1, effect, shown);
        f->Draw(fx + 1, fy + 1, effect, shown);
    }
    f->Draw(fx, fy, colour, shown);
}

// Each font has its own sprite, so BeginText and EndText must be paired for the same index, with
// that font's drawing between them.
void CInterface::BeginText(int font)
{
    if (CGameFont* f = GetFont(font))
        f->Begin();
}

void CInterface::EndText(int font)
{
    if (CGameFont* f = GetFont(font))
        f->End();
}
