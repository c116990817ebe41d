// The mine screen (see mine.h): the board's pictures, their motions and the clicks.
// The rules settle every step at once; the pictures follow, and the rules are asked
// for their next step only when nothing moves.
#include "screens/puzzles/mine.h"

#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"

namespace {

constexpr float kCellPitch = 72.0f;     // cells lie this far apart across and down
constexpr float kJewelRaise = 10.0f;    // a jewel rests this far above its chain
constexpr float kJewelScale = 0.7f;     // a selected jewel is drawn at 1.0
constexpr float kChainDepth = 5.0f;
constexpr float kJewelDepth = 20.0f;
constexpr float kMoveSeconds = 0.4f;    // swaps, falls and breaking jewels
constexpr float kChainSeconds = 0.3f;
constexpr float kDropHeight = 432.0f;   // a new jewel drops in from six rows above its cell

constexpr const char* kJewelFiles[kMineColours] = {"jeweldarkblue", "jewellightblue", "jewelorange",
                                                    "jewelgreen", "jewelpink"};
constexpr const char* kSwapSound = "sounds\\mine_swap.ogg";
constexpr const char* kChainSound = "sounds\\mine_chain.ogg";

int16_t FadeAlpha(float timer, float duration)
{
    return static_cast<int16_t>(TruncateToInt(255.0f * timer / duration));
}

} // namespace

CPuzzleMine::CPuzzleMine() : m_rules(GameRandom) {}

void CPuzzleMine::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    m_chainTemplate = find.ByFile("chain");
    for (int colour = 0; colour < kMineColours; ++colour)
        m_jewelTemplates[colour] = find.ByFile(kJewelFiles[colour]);
    m_board = find.ByFile("mine_back");
    m_ready = find.AllFound();

    // A new board is stored only once the first swap that made runs has come to rest.
    if (!TakeSavedGame(m_rules, *this))
        m_rules.NewGame();
    if (!m_ready)
        return;

    const float originX = m_chainTemplate->m_position.x;
    const float originY = m_chainTemplate->m_position.y;
    for (int cell = 0; cell < kMineCells; ++cell) {
        m_chainX[cell] = originX + kCellPitch * static_cast<float>(cell % kMineColumns);
        m_chainY[cell] = originY + kCellPitch * static_cast<float>(cell / kMineColumns);
        m_homeX[cell] = static_cast<float>(TruncateToInt(m_chainX[cell]));
        m_homeY[cell] = static_cast<float>(TruncateToInt(m_chainY[cell] - kJewelRaise));
        Chain& chain = m_chains[cell];
        chain = Chain();
        chain.broken = m_rules.IsChainBroken(cell);
        chain.alpha = chain.broken ? 0 : 255;
        SetJewel(m_jewels[cell], m_rules.Colour(cell), m_homeX[cell], m_homeY[cell]);
    }
}

void CPuzzleMine::SetJewel(Jewel& jewel, int colour, float x, float y)
{
    jewel = Jewel();
    jewel.colour = colour;
    jewel.next = colour;
    jewel.x = x;
    jewel.y = y;
    CGameObject* picture = m_jewelTemplates[colour];
    picture->m_scale.x = picture->m_scale.y = kJewelScale;
}

bool CPuzzleMine::IsIdle() const
{
    for (const Chain& chain : m_chains) {
        if (chain.breaking)
            return false;
    }
    for (const Jewel& jewel : m_jewels) {
        if (jewel.motion != kAtRest)
            return false;
    }
    return true;
}

void CPuzzleMine::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_ready)
        return;
    for (Chain& chain : m_chains)
        StepChain(chain, dt);
    for (Jewel& jewel : m_jewels)
        StepJewel(jewel, dt);
    if (IsIdle())
        Apply(m_rules.Advance());
}

void CPuzzleMine::Apply(const MineStep& step)
{
    if (step.report)
        PostNameEvent();
    if (step.save) {
        StoreSavedBlock(*this, m_rules.SaveBlock());
        SnapJewelsHome();
    }
    if (step.swapA >= 0)
        StartSwap(step.swapA, step.swapB);
    if (step.resolved)
        StartResolve(step.resolve);
}

void CPuzzleMine::SnapJewelsHome()
{
    for (int cell = 0; cell < kMineCells; ++cell) {
        m_jewels[cell].x = m_homeX[cell];
        m_jewels[cell].y = m_homeY[cell];
    }
}

void CPuzzleMine::StepChain(Chain& chain, float dt)
{
    if (!chain.breaking)
        return;
    if (chain.timer > 0.0f) {
        chain.alpha = FadeAlpha(chain.timer, chain.duration);
        chain.timer -= dt;
    }
    if (chain.timer <= 0.0f) {
        // Faded out for good: a broken chain is not drawn again.
        chain = Chain();
        chain.broken = true;
        chain.alpha = 0;
    }
}

void CPuzzleMine::StepJewel(Jewel& jewel, float dt)
{
    PuzzleSlide& slide = jewel.slide;
    switch (jewel.motion) {
    case kSwapping: {
        // The two jewels pass each other on V-shaped paths: the one moving left dips,
        // the one moving right rises, the one moving up swings right and the one
        // moving down swings left, by half a cell at mid-way.
        float ox = 0.0f, oy = 0.0f;
        switch (jewel.direction) {
        case kMineLeft: oy = kCellPitch; break;
        case kMineRight: oy = -kCellPitch; break;
        case kMineUp: ox = kCellPitch; break;
        case kMineDown: ox = -kCellPitch; break;
        default: break;
        }
        if (slide.timer > 0.0f) {
            if (slide.timer >= slide.duration / 2.0f) {
                jewel.x = Remap(0.0f, slide.timer, slide.duration, slide.toX + ox, slide.fromX);
                jewel.y = Remap(0.0f, slide.timer, slide.duration, slide.toY + oy, slide.fromY);
            } else {
                jewel.x = Remap(0.0f, slide.timer, slide.duration, slide.toX, slide.fromX + ox);
                jewel.y = Remap(0.0f, slide.timer, slide.duration, slide.toY, slide.fromY + oy);
            }
            slide.timer -= dt;
        }
        if (slide.timer <= 0.0f) {
            jewel.x = slide.toX;
            jewel.y = slide.toY;
            slide.timer = slide.duration = 0.0f;
            jewel.direction = 0;
            jewel.motion = kAtRest;
        }
        break;
    }
    case kFalling:
        if (slide.Step(dt, &jewel.x, &jewel.y))
            jewel.motion = kAtRest;
        break;
    case kBreaking:
        if (slide.timer > 0.0f) {
            jewel.alpha = FadeAlpha(slide.timer, slide.duration);
            slide.timer -= dt;
        }
        if (slide.timer <= 0.0f) {
            // Faded: the jewel that replaces it drops in from above its cell.
            const float x = slide.toX, y = slide.toY;
            SetJewel(jewel, jewel.next, x, y - kDropHeight);
            StartFall(jewel, x, y);
        }
        break;
    default:
        break;
    }
}

void CPuzzleMine::StartFall(Jewel& jewel, float x, float y)
{
    jewel.slide.Start(jewel.x, jewel.y, x, y, kMoveSeconds);
    jewel.motion = kFalling;
}

void CPuzzleMine::StartSwap(int a, int b)
{
    Jewel& first = m_jewels[a];
    Jewel& second = m_jewels[b];
    const float ax = static_cast<float>(TruncateToInt(first.x)), ay = static_cast<float>(TruncateToInt(first.y));
    const float bx = static_cast<float>(TruncateToInt(second.x)), by = static_cast<float>(TruncateToInt(second.y));
    first.slide.Start(first.x, first.y, bx, by, kMoveSeconds);
    second.slide.Start(second.x, second.y, ax, ay, kMoveSeconds);
    first.direction = CMineRules::SwapDirection(a, b);
    second.direction = CMineRules::SwapDirection(b, a);
    first.motion = second.motion = kSwapping;
    // The records change cells at once, as the board's colours did.
    std::swap(m_jewels[a], m_jewels[b]);
}

void CPuzzleMine::StartResolve(const MineResolve& resolve)
{
    auto breakJewel = [](Jewel& jewel) {
        if (jewel.motion == kBreaking)
            return;
        jewel.motion = kBreaking;
        jewel.slide.Start(jewel.x, jewel.y, jewel.x, jewel.y, kMoveSeconds);
    };
    for (int cell : resolve.matched)
        breakJewel(m_jewels[cell]);
    for (int cell : resolve.chainsBroken) {
        Chain& chain = m_chains[cell];
        chain.breaking = true;
        chain.timer = chain.duration = kChainSeconds;
        if (!IsPuzzleSoundPlaying(kChainSound))
            PlayPuzzleSound(kChainSound);
    }

    // Every jewel goes to the cell the rules moved it to: the ones above a broken
    // jewel fall, the broken ones fade where they are and then drop into the top cells.
    const std::array<Jewel, kMineCells> before = m_jewels;
    for (int cell = 0; cell < kMineCells; ++cell) {
        const int source = resolve.source[cell];
        Jewel& jewel = m_jewels[cell];
        jewel = before[CMineRules::IsCell(source) ? source : cell];
        if (resolve.fresh[cell]) {
            breakJewel(jewel);
            jewel.slide.toX = m_homeX[cell];
            jewel.slide.toY = m_homeY[cell];
            jewel.next = m_rules.Colour(cell);
        } else if (source != cell) {
            StartFall(jewel, m_homeX[cell], m_homeY[cell]);
        }
    }
}

int CPuzzleMine::CellAt(float x, float y) const
{
    int found = -1; // the last cell holding the point wins
    for (int cell = 0; cell < kMineCells; ++cell) {
        const Jewel& jewel = m_jewels[cell];
        const CGameObject& picture = *m_jewelTemplates[jewel.colour];
        if (BoxAtContains(jewel.x, jewel.y, picture.m_width, picture.m_height, x, y))
            found = cell;
    }
    return found;
}

void CPuzzleMine::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    if (!m_ready || !IsIdle())
        return;
    if (m_rules.Select(CellAt(x, y)))
        PlayPuzzleSound(kSwapSound);
}

void CPuzzleMine::DrawUnder()
{
    CPuzzle::DrawUnder();
    if (m_ready)
        ClipTo(PixelX(*m_board), PixelY(*m_board), m_board->m_width, m_board->m_height);
}

void CPuzzleMine::DrawAtOverlayDepth()
{
    CPuzzle::DrawAtOverlayDepth();
    if (!m_ready)
        return;
    // While the scene fades, every chain still whole and every jewel take its alpha.
    const int sceneAlpha = scene ? scene->GetAlpha() : 255;
    const bool fading = sceneAlpha != 255;
    for (int cell = 0; cell < kMineCells; ++cell) {
        const Chain& chain = m_chains[cell];
        if (chain.broken)
            continue;
        const float column = static_cast<float>(cell % kMineColumns);
        m_chainTemplate->DrawAt(m_chainX[cell] - column, m_chainY[cell], kChainDepth, fading ? sceneAlpha : chain.alpha,
                                0.0f);
    }
    for (int cell = 0; cell < kMineCells; ++cell) {
        const Jewel& jewel = m_jewels[cell];
        CGameObject* picture = m_jewelTemplates[jewel.colour];
        const bool selected = cell == m_rules.FirstCell() || cell == m_rules.SecondCell();
        if (selected)
            picture->m_scale.x = picture->m_scale.y = 1.0f;
        // Every column is drawn one more pixel to the left than the one before it.
        const float column = static_cast<float>(cell % kMineColumns);
        picture->DrawAt(jewel.x - column, jewel.y, kJewelDepth, fading ? sceneAlpha : jewel.alpha, 0.0f);
        if (selected)
            picture->m_scale.x = picture->m_scale.y = kJewelScale;
    }
}
