// Tutorial tips (see tutorial.h): the steps of a tip, its fades, the arrow's place
// around the bar, the skip button and which clicks pass to the game.
#include "ui/tutorial.h"

#include <algorithm>
#include <cstdio>

#include "base/shellstate.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "objects/objsprite.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

CTutorial* g_Tutorial = nullptr;

namespace {

const char kBarPath[] = "interface\\uibar_tutorial.png";
const char kSkipPath[] = "interface\\uibar_tutorial_skip.png";
const char kTipSound[] = "sounds\\tips.ogg";

constexpr int kProtectX = 25; // the text box grown by these keeps clicks to itself
constexpr int kProtectY = 20;

} // namespace

CTutorial::CTutorial()
{
    g_Tutorial = this;
}

CTutorial::~CTutorial()
{
    ReleasePictures();
    m_texts.Clear();
    if (g_Tutorial == this)
        g_Tutorial = nullptr;
}

CObjSprite* CTutorial::Arrow(int direction) const
{
    return direction >= 0 && direction < kTipArrows ? m_arrows[direction].get() : nullptr;
}

TutorialRow* CTutorial::FindStep(int ordinal) const
{
    int n = 0;
    for (const auto& row : g_NodeData.tutorial) {
        if (!EqualsNoCase(row->tag, tag))
            continue;
        if (n++ == ordinal)
            return row.get();
    }
    return nullptr;
}

void CTutorial::ReleasePictures()
{
    m_bar.reset();
    m_skip.reset();
    for (std::unique_ptr<CObjSprite>& arrow : m_arrows)
        arrow.reset();
}

bool CTutorial::Start(const char* tipTag)
{
    const std::string wanted = tipTag ? tipTag : "";
    TutorialRow* first = nullptr;
    for (const auto& row : g_NodeData.tutorial) {
        if (EqualsNoCase(row->tag, wanted)) {
            first = row.get();
            break;
        }
    }
    if (!first)
        return false;
    // A tip still showing (its command was dropped by the click that started this
    // one) gives way: its pictures go and it never reports, so that its end cannot
    // complete the new tip's command.
    ReleasePictures();
    if (g_SoundManager)
        g_SoundManager->Play(kTipSound, 0, false, false, false);

    m_bar = std::make_unique<CObjSprite>();
    m_bar->Load(kBarPath);
    m_skip = std::make_unique<CObjSprite>();
    m_skip->Load(kSkipPath);
    for (int i = 0; i < kTipArrows; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "interface\\uibar_tutorial_arrow%d.png", i);
        m_arrows[i] = std::make_unique<CObjSprite>();
        m_arrows[i]->Load(path);
    }

    step = first;
    tag = wanted;
    PlaceStep();
    showing = 1;
    stepNumber = 0;
    alpha = 0.0f;
    lastClickX = lastClickY = -1;
    return true;
}

void CTutorial::PlaceStep()
{
    if (!step)
        return;
    if (step->x == -1 && step->y == -1) {
        // Stored into the row, so the tip stands there the next time too.
        const int width = m_bar ? m_bar->m_width : 0;
        step->x = static_cast<int16_t>((1024 - width) / 2);
        step->y = kTipDefaultY;
    }
    const int x = step->x, y = step->y;
    textBox = {x + 32, y + 36, x + 472, y + 112};
    skipBox = {x + 189, y + 129, x + 324, y + 160};
    if (step->arrow < -1 || step->arrow >= kTipArrows)
        Warn(WarnArea::kInterface, "tip \"%s\": arrow %d is not -1 to 7; the step shows no arrow",
             step->tag.c_str(), step->arrow);
}

void CTutorial::Update(float dt)
{
    if (!showing)
        return;
    if (stepNumber >= 0 && alpha < 255.0f) {
        // Every step fades in until full, so one clicked on early still reaches it.
        alpha = std::min(alpha + dt * kTipFadeRate, 255.0f);
    } else if (stepNumber == -1 && alpha >= 0.0f) {
        alpha -= dt * kTipFadeRate;
        if (alpha <= 0.0f) {
            alpha = 0.0f;
            Finish();
        }
    }
}

void CTutorial::Finish()
{
    step = nullptr;
    showing = 0;
    if (g_EventLoop)
        g_EventLoop->CompleteEvent("tutorial");
    ReleasePictures();
}

bool CTutorial::ShowsStep() const
{
    // A tip that is already closing would otherwise count from -1 to the first step
    // and show again from its start.
    return showing && step && stepNumber != -1;
}

void CTutorial::OnMouseDown(int16_t x, int16_t y)
{
    if (!ShowsStep())
        return;
    lastClickX = x;
    lastClickY = y;
    NextStep(skipBox.Contains(x, y));
}

bool CTutorial::MoveOn()
{
    if (!ShowsStep())
        return false;
    NextStep(false);
    return true;
}

void CTutorial::NextStep(bool onSkip)
{
    if (onSkip) {
        if (g_GameState)
            g_GameState->SetTutorialsOff(1);
    } else if (TutorialRow* next = FindStep(stepNumber + 1)) {
        ++stepNumber;
        step = next;
        PlaceStep();
        return;
    }
    stepNumber = -1;
    alpha = 255.0f;
}

bool CTutorial::IsOverTip(int x, int y) const
{
    const Rect grown = {textBox.left - kProtectX, textBox.top - kProtectY, textBox.right + kProtectX,
                        textBox.bottom + kProtectY};
    return grown.Contains(x, y) || skipBox.Contains(x, y);
}

bool CTutorial::AllowsInput()
{
    const int x = TruncateToInt(MouseX), y = TruncateToInt(MouseY);
    // The skip button reaches below the grown text box: a click on it must not also
    // act on the scene once the tip, skipped, is fading out.
    if (IsOverTip(x, y))
        return false;
    if (stepNumber == -1)
        return true;
    if (FindStep(stepNumber + 1))
        return false;
    if (x != lastClickX || y != lastClickY)
        return true;
    // The click that opened the last step does not reach the game.
    lastClickX = lastClickY = -1;
    return false;
}

bool CTutorial::ArrowPlace(int direction, int x, int y, int* arrowX, int* arrowY) const
{
    const int bw = m_bar ? m_bar->m_width : 0, bh = m_bar ? m_bar->m_height : 0;
    const int aw = m_arrows[0] ? m_arrows[0]->m_width : 0, ah = m_arrows[0] ? m_arrows[0]->m_height : 0;
    struct Place {
        int x, y;
    };
    const Place places[kTipArrows] = {
        {x + bw / 2 - aw / 2, y - ah / 2},
        {x + bw - aw + 7, y + ah / 2 - 7},
        {x + bw, y + bh / 2 - ah / 2 - 2},
        {x + bw - aw + 7, y + bh - ah - 14},
        {x + bw / 2 - aw / 2, y + bh},
        {x - 7, y + bh - ah - 14},
        {x - aw, y + bh / 2 - ah / 2 - 2},
        {x - 7, y + ah / 2 - 7},
    };
    if (direction < 0 || direction >= kTipArrows)
        return false;
    *arrowX = places[direction].x;
    *arrowY = places[direction].y;
    return true;
}

void CTutorial::Render()
{
    if (showing && step) {
        const int x = step->x, y = step->y;
        const int a = static_cast<int>(alpha);
        if (m_bar)
            m_bar->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, a, 0.0f);
        int arrowX = 0, arrowY = 0;
        CObjSprite* arrow = Arrow(step->arrow);
        if (arrow && ArrowPlace(step->arrow, x, y, &arrowX, &arrowY)) {
            const float pulse = g_Interface ? g_Interface->pulse : 1.0f;
            arrow->m_scale.x = arrow->m_scale.y = pulse;
            arrow->DrawAt(static_cast<float>(arrowX), static_cast<float>(arrowY), 0.0f, a, 0.0f);
        }
        if (m_skip && alpha == 255.0f && skipBox.Contains(TruncateToInt(MouseX), TruncateToInt(MouseY)))
            m_skip->DrawAt(static_cast<float>(skipBox.left), static_cast<float>(skipBox.top), 0.0f, 255, 0.0f);
        if (alpha > 0.0f && !step->text.empty())
            m_texts.AddText(kTipTextFont, textBox, kTipTextColour, step->text, std::min(a, kTipTextAlpha), 0);
    }
    m_texts.Render();
}

void CTutorial::ForEachPicture(void (CObjSprite::*operation)())
{
    for (CObjSprite* sprite : {m_bar.get(), m_skip.get()}) {
        if (sprite)
            (sprite->*operation)();
    }
    for (std::unique_ptr<CObjSprite>& arrow : m_arrows) {
        if (arrow)
            (arrow.get()->*operation)();
    }
}

void CTutorial::OnLostDevice()
{
    ForEachPicture(&CObjSprite::OnLostDevice);
}

void CTutorial::OnResetDevice()
{
    ForEachPicture(&CObjSprite::OnResetDevice);
}
