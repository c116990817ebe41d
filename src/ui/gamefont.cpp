// The game's fonts over the backend's device fonts.
#include "ui/gamefont.h"

#include "backend/gfx/screen.h"

int PointsToPixels(int points)
{
    const long long product = static_cast<long long>(points) * 96;
    // Half the divisor is added on the side away from zero before the truncating division: 10
    // points give (960 + 36) / 72 = 13, and -10 points give -13.
    const long long half = 36;
    return static_cast<int>(product >= 0 ? (product + half) / 72 : (product - half) / 72);
}

CGameFont::CGameFont(const std::string& face, int points, uint32_t styleFlags) : m_style(styleFlags)
{
    m_font = gfx::CFont::Create(Device, face, PointsToPixels(points),
                                (styleFlags & kFontBold) ? 700 : 400, (styleFlags & kFontItalic) != 0);
    m_sprite = std::make_unique<gfx::CSprite>(Device);
}

CGameFont::~CGameFont()
{
    m_sprite.reset();
    m_font.reset();
}

void CGameFont::OnLostDevice()
{
    // The font can be null and is tested; the sprite is created unconditionally in the
    // constructor, so it is not.
    if (m_font)
        m_font->OnLostDevice();
    m_sprite->OnLostDevice();
}

void CGameFont::OnResetDevice()
{
    if (m_font)
        m_font->OnResetDevice();
    m_sprite->OnResetDevice();
}

void CGameFont::Begin()
{
    m_sprite->Begin(gfx::Blend::Alpha);
}

void CGameFont::End()
{
    m_sprite->End();
}

void CGameFont::Measure(std::string_view text, int* width, int* height)
{
    if (!m_font)
        return;
    if (width)
        *width = m_font->Width(text);
    if (height)
        *height = m_font->Height();
}

// The text goes through this font's own sprite, the one Begin and End open and close, so draws
// belong between those two calls. Without a device font nothing is drawn.
void CGameFont::Draw(float x, float y, uint32_t colour, std::string_view text)
{
    if (!m_font)
        return;
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    m_font->Draw(m_sprite.get(), left, top, colour, text);
}
