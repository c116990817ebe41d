// The credits screen (see menucredits.h). The layout is made again every frame from
// the scroll position, so the credits need no stored positions.
#include "screens/menus/menucredits.h"

#include <cstring>

#include "files/helpers.h"
#include "files/texttable.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "ui/interface.h"

namespace {

constexpr const char* kCreditsFile = "text\\credits.txt";
constexpr int32_t kLineBoxHeight = 100;
constexpr uint32_t kCreditsColour = 0xCEFFFFFF;

} // namespace

CMenuCredits::CMenuCredits()
{
    ReadCredits();
}

CMenuCredits::~CMenuCredits() = default;

int CMenuCredits::FontOfStyle(int16_t style)
{
    static constexpr int kFonts[] = {1, 2, 3};
    return style >= kCreditOther && style <= kCreditAlone ? kFonts[style] : kFonts[0];
}

void CMenuCredits::ReadCredits()
{
    CDataStream* file = OpenTextFile(kCreditsFile);
    if (!file)
        return;
    char line[kInterfaceLineSize];
    bool inParagraph = false;
    while (ReadTextLine(line, sizeof line, file)) {
        if (std::strlen(line) <= 1) {
            inParagraph = false;
            continue;
        }
        CreditLine credit;
        if (ContainsNoCase(line, ".png")) {
            credit.picture = std::make_unique<CObjSprite>();
            // A picture that cannot be loaded keeps its size 0: no height, nothing drawn.
            credit.picture->Load(line);
        }
        CopyUnquoted(credit.text, line);
        if (inParagraph) {
            credit.style = kCreditOther;
            if (lines.back().style == kCreditAlone)
                lines.back().style = kCreditFirst;
        } else {
            credit.style = kCreditAlone;
        }
        lines.push_back(std::move(credit));
        inParagraph = true;
    }
    CloseDataStream(file);
}

void CMenuCredits::Update(float dt)
{
    scrollPosition -= dt * kCreditsSpeed;
}

void CMenuCredits::DrawOver()
{
    // Wider than the screen's 16 bits, so that long credits never wrap round.
    int32_t y = TruncateToInt(scrollPosition);
    for (CreditLine& line : lines) {
        const int font = FontOfStyle(line.style);
        Rect box{kCreditsLeft, y, kCreditsRight, y + kLineBoxHeight};
        int height = 0;
        if (g_Interface)
            g_Interface->MeasureTextBox(font, box, line.text, nullptr, &height, kTextCentre);
        if (line.style != kCreditOther) {
            // A paragraph is preceded by a space as high as its first line.
            y += height;
            box = Rect{kCreditsLeft, y, kCreditsRight, y + kLineBoxHeight};
        }
        if (line.picture) {
            const int32_t x = (kCreditsPictureWidth - line.picture->m_width) / 2 + kCreditsLeft;
            if (line.picture->HasImage())
                line.picture->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, -1, 0.0f);
            y += line.picture->m_height;
            continue;
        }
        if (line.text != "<br>" && scene)
            scene->texts.AddText(font, box, kCreditsColour, line.text, 255, kTextCentre);
        y += height;
    }
    if (y < 0)
        scrollPosition = kCreditsStart;
}

void CMenuCredits::OnLostDevice()
{
    for (CreditLine& line : lines) {
        if (line.picture)
            line.picture->OnLostDevice();
    }
}

void CMenuCredits::OnResetDevice()
{
    for (CreditLine& line : lines) {
        if (line.picture)
            line.picture->OnResetDevice();
    }
}
