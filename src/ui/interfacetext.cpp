// The interface's fonts and text routines: loading the thirteen fonts from the font
// table and the interface archive, measuring, word wrap with the layout flags, and
// the drop shadow and stroke effects.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/gfx/fontfile.h"
#include "platform/filecache.h"
#include "platform/helpers.h"
#include "platform/texttable.h"
#include "ui/interface.h"

namespace {

constexpr int kDefaultPoints = 12;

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
        for (const gfx::RegisteredFont& font : gfx::RegisteredFonts()) {
            if (font.bytes.size() == static_cast<size_t>(size) &&
                std::memcmp(font.bytes.data(), bytes, font.bytes.size()) == 0)
                known = true;
        }
        if (!known && !gfx::RegisterFontMemory(bytes, static_cast<size_t>(size)))
            std::fprintf(stderr, "warning: \"%s\" is not a font file\n", path);
        g_FileCache->FreeFile(bytes);
    }
}

// The words of a text: cut at blanks, a run of blanks being one cut.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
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
    RegisterArchiveFonts();

    CDataStream* table = OpenTextFile("text\\font.txt");
    if (!table)
        return;
    char line[kInterfaceLineSize];
    if (ReadTextLine(line, sizeof line, table)) { // the header
        int row = 0;
        while (ReadTextLine(line, sizeof line, table) && std::strlen(line) > 4) {
            if (row < kFontCount) {
                std::string face, points, style, effects;
                SplitTokens(line, "\t\r\n", &face, &points, &style, &effects);
                int size = std::atoi(points.c_str());
                if (points.empty()) {
                    std::fprintf(stderr, "warning: font row %d has no size; %d points taken\n", row,
                                 kDefaultPoints);
                    size = kDefaultPoints;
                }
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

void CInterface::MeasureText(int font, std::string_view text, int* width, int* height)
{
    if (CGameFont* f = GetFont(font))
        f->Measure(text, width, height);
}

int16_t CInterface::MeasureTextBox(int font, const TextBox& box, std::string_view text, int* width,
                                   int* height, uint32_t flags)
{
    const int16_t w = static_cast<int16_t>(box.right - box.left);
    int W = 0, H = 0;
    MeasureText(font, text, &W, &H);
    if (W <= w) {
        if (width)
            *width = W;
        if (height)
            *height = H;
        return 1;
    }
    int space = 0;
    MeasureText(font, " ", &space, nullptr);
    // The same breaks as DrawTextBox makes.
    int count = 1;
    std::string line;
    for (std::string_view word : SplitWords(text)) {
        int lineWidth = 0, wordWidth = 0;
        MeasureText(font, line, &lineWidth, nullptr);
        MeasureText(font, word, &wordWidth, nullptr);
        if (static_cast<int16_t>(lineWidth + wordWidth + space) > w) {
            const bool alone = line.empty();
            line = alone ? std::string() : std::string(word);
            ++count;
        } else {
            if (!line.empty())
                line += ' ';
            line += word;
        }
    }
    int blockHeight = count * H;
    if ((flags & kTextCloseLines) && count > 1)
        blockHeight = static_cast<int>(count * H - (count - 1) * H * 0.25f);
    if (width)
        *width = w;
    if (height)
        *height = blockHeight;
    return static_cast<int16_t>(count);
}

int16_t CInterface::DrawTextBox(int font, const TextBox& box, uint32_t colour, std::string_view text,
                                int alpha, uint32_t flags)
{
    const int16_t w = static_cast<int16_t>(box.right - box.left);
    const int16_t h = static_cast<int16_t>(box.bottom - box.top);
    int16_t x = static_cast<int16_t>(box.left);
    int16_t y = static_cast<int16_t>(box.top);
    int W = 0, H = 0;
    MeasureText(font, text, &W, &H);

    if (W <= w) {
        if (flags & kTextRight)
            x = static_cast<int16_t>(box.right - W);
        else if (flags & kTextCentre)
            x = static_cast<int16_t>(box.left + (w - W) / 2);
        if (flags & kTextBottom)
            y = static_cast<int16_t>(box.bottom - H);
        else if (flags & kTextMiddle)
            y = static_cast<int16_t>(box.top + (h - H) / 2);
        DrawTextEffects(font, x, y, colour, text, alpha);
        return 1;
    }

    int blockHeight = 0;
    MeasureTextBox(font, box, text, nullptr, &blockHeight, flags);
    if (flags & kTextBottom)
        y = static_cast<int16_t>(box.bottom - blockHeight);
    else if (flags & kTextMiddle)
        y = static_cast<int16_t>(box.top + (h - blockHeight) / 2);
    int space = 0;
    MeasureText(font, " ", &space, nullptr);

    auto lineX = [&](const std::string& line) {
        int L = 0;
        MeasureText(font, line, &L, nullptr);
        if (flags & kTextRight)
            return static_cast<int16_t>(box.right - L);
        if (flags & kTextCentre)
            return static_cast<int16_t>(box.left + (w - L) / 2);
        return static_cast<int16_t>(box.left);
    };

    int16_t count = 1;
    std::string line;
    for (std::string_view word : SplitWords(text)) {
        int lineWidth = 0, wordWidth = 0;
        MeasureText(font, line, &lineWidth, nullptr);
        MeasureText(font, word, &wordWidth, nullptr);
        if (static_cast<int16_t>(lineWidth + wordWidth + space) > w) {
            // A word that does not fit an empty line gets a line of its own.
            const bool alone = line.empty();
            if (alone)
                line.assign(word);
            int lineHeight = 0;
            MeasureText(font, line, nullptr, &lineHeight);
            DrawTextEffects(font, lineX(line), y, colour, line, alpha);
            line = alone ? std::string() : std::string(word);
            if (flags & kTextCloseLines)
                y = static_cast<int16_t>(y + 0.75f * lineHeight);
            else
                y = static_cast<int16_t>(y + lineHeight);
            ++count;
        } else {
            if (!line.empty())
                line += ' ';
            line += word;
        }
    }
    if (!line.empty())
        DrawTextEffects(font, lineX(line), y, colour, line, alpha);
    return count;
}

void CInterface::DrawTextEffects(int font, int x, int y, uint32_t colour, std::string_view text,
                                 int alpha)
{
    CGameFont* f = GetFont(font);
    if (!f)
        return;
    uint32_t effect = 0x80000000u;
    if (alpha != 255) {
        const uint32_t a = static_cast<uint32_t>(ClampAlpha(alpha));
        if (a < 128)
            effect = a << 24;
        if (a < (colour >> 24))
            colour = (colour & 0x00FFFFFFu) | a << 24;
    }
    std::string shown(text);
    for (char& c : shown) {
        if (c == '_')
            c = ' ';
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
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
