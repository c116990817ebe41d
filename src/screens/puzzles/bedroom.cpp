// The zodiac screen (see bedroom.h). A resting pin lies at depth 0; a held or sliding
// pin at depth 10, over the others.
#include "screens/puzzles/bedroom.h"

#include "base/shellstate.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"
#include "script/eventloop.h"

namespace {

// Shows the pins of a sign puzzle and turns clicks into moves that m_rules decides. Open reads the
// layout from the scene's sprites, loads or starts a game and puts each pin at its resting place;
// until it has found every piece, m_ready stays false and the other handlers leave the board
// alone. A set-down or "clear" changes the rules first, is saved, and then plays as slides in
// state kSliding. Update returns to kIdle when the slides are over, and only there does the held
// pin follow the mouse and the solved test run.
constexpr float kSlideSeconds = 0.2f;
constexpr float kRaisedDepth = 10.0f;
constexpr float kHalfPin = 29.0f; // the held pin is centred on the cursor
// The position in this list is the sign's number, and Click uses that number as a tray index, so
// the order must match the order of the trays.
constexpr const char* kSignWords[kZodiacSigns] = {"Aquarius", "Taurus", "Pisces", "Cancer", "Aries"};
constexpr const char* kTakeSound = "sounds\\pins_take.ogg";
constexpr const char* kPlaceSound = "sounds\\pins_place.ogg";
constexpr const char* kClearSound = "sounds\\pins_clear.ogg";

} // namespace

// The first word found wins: a name holding "Pisces" gives 2, unless it also holds "Aquarius" or
// "Taurus". A null name gives -1.
int CPuzzleBedroom::SignOf(const char* fileName)
{
    for (int sign = 0; sign < kZodiacSigns; ++sign) {
        if (fileName && ContainsNoCase(fileName, kSignWords[sign]))
            return sign;
    }
    return -1;
}

void CPuzzleBedroom::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    BedroomLayout layout;
    for (int pin = 0; pin < kBedroomPins; ++pin) {
        const std::string pinName = "Slot" + std::to_string(pin + 1);
        m_pins[pin] = find.ByName(pinName.c_str());
    }
    std::array<CGameObject*, kBedroomTrays> trays{};
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        const std::string trayName = "Storage" + std::to_string(tray + 1);
        trays[tray] = find.ByName(trayName.c_str());
    }
    CGameObject* board = find.ByFile("puz_bedroom_back");
    m_ready = find.AllFound();
    m_state = kIdle;
    if (!m_ready)
        return;

    // The pins' places in the scene define the cells, so they must be read before the resting
    // places at the end of Open move the sprites.
    for (int pin = 0; pin < kBedroomPins; ++pin) {
        CGameObject& sprite = *m_pins[pin];
        layout.cellX[pin] = sprite.m_position.x;
        layout.cellY[pin] = sprite.m_position.y;
        layout.pinSign[pin] = SignOf(sprite.GetFileName());
        // Drops any slide left from an earlier opening.
        m_slides[pin] = PuzzleSlide();
        if (CBedroomRules::IsFixed(pin)) {
            sprite.m_tint = {1.0f, 0.5f, 0.5f}; // fixed pins are drawn reddened
        }
    }
    for (int tray = 0; tray < kBedroomTrays; ++tray) {
        layout.trayX[tray] = PixelX(*trays[tray]);
        layout.trayY[tray] = PixelY(*trays[tray]);
        layout.traySign[tray] = SignOf(trays[tray]->GetFileName());
    }
    layout.storage = board->m_hitRect;
    for (int pin = 0; pin < kBedroomPins; ++pin) {
        // A set-down in storage takes the pin's sign as the tray index, while "clear" searches for
        // the tray by its sign; the two agree only if tray s bears sign s. The test for a negative
        // sign comes first because the sign is then used as an index. The puzzle goes on after the
        // warning, which is given once per opening.
        if (layout.pinSign[pin] < 0 || layout.pinSign[pin] != layout.traySign[layout.pinSign[pin]]) {
            Warn(WarnArea::kScreen,
                 "puzzle \"%s\": pin %d shows no sign or no tray of its sign lies at its sign's place",
                 name.c_str(), pin + 1);
            break;
        }
    }
    // The rules need the signs before NewGame, which sorts the pins into trays by them.
    m_rules.SetLayout(layout);

    if (!TakeSavedGame(m_rules, *this)) {
        // A new game: only the fixed pins on the board, stored at once; the next frame
        // finds nothing sliding.
        m_rules.NewGame();
        SaveState();
        m_state = kSliding;
    }
    for (const PinSlide& place : m_rules.RestingPlaces())
        m_pins[place.pin]->m_position = {place.toX, place.toY, 0.0f};
}

void CPuzzleBedroom::SaveState()
{
    // Called only when no pin is held. A pin taken from a tray is in neither cell nor tray, and a
    // block stored then would lack it.
    StoreSavedBlock(*this, m_rules.SaveBlock());
}

void CPuzzleBedroom::StartSlides(const std::vector<PinSlide>& slides)
{
    for (const PinSlide& slide : slides) {
        if (slide.pin < 0 || slide.pin >= kBedroomPins)
            continue;
        CGameObject& sprite = *m_pins[slide.pin];
        // Starts from where the sprite is now, so a pin dropped from the cursor or caught in
        // mid-slide goes on from there.
        m_slides[slide.pin].Start(sprite.m_position.x, sprite.m_position.y, slide.toX, slide.toY, kSlideSeconds);
        sprite.m_position.z = kRaisedDepth;
    }
}

void CPuzzleBedroom::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_ready)
        return;
    switch (m_state) {
    case kSliding: {
        bool anySliding = false;
        for (int pin = 0; pin < kBedroomPins; ++pin) {
            PuzzleSlide& slide = m_slides[pin];
            if (!slide.IsMoving())
                continue;
            // The timer is read before the step, so a slide whose time has run out still gets its
            // last step but no longer holds the state.
            anySliding = anySliding || slide.timer > 0.0f;
            CGameObject& sprite = *m_pins[pin];
            if (slide.Step(dt, &sprite.m_position.x, &sprite.m_position.y))
                sprite.m_position.z = 0.0f;
        }
        if (!anySliding)
            m_state = kIdle;
        break;
    }
    case kIdle: {
        // A pin taken while others slide waits in its place until the state is idle again.
        const int held = m_rules.HeldPin();
        if (held >= 0) {
            m_pins[held]->m_position.x = MouseX - kHalfPin;
            m_pins[held]->m_position.y = MouseY - kHalfPin;
        }
        // Tested only at rest, so the event comes after the last pin has arrived. A set-down after
        // the solve leads back through kSliding, and the test runs again.
        if (m_rules.IsSolved()) {
            m_state = kSolved;
            PostNameEvent();
        }
        break;
    }
    default:
        break;
    }
}

void CPuzzleBedroom::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    OnBoardClick(x, y);
}

void CPuzzleBedroom::OnBoardClick(int16_t x, int16_t y)
{
    // Clicks act while pins slide and after the solve, but never while a script runs.
    if (!m_ready || (g_EventLoop && g_EventLoop->IsBusy()))
        return;
    const BedroomClick click = m_rules.Click(x, y);
    // Taking a pin is not saved: the stored block keeps it where it was until it is set down.
    if (click.kind == BedroomClickKind::Taken) {
        m_pins[click.pin]->m_position.z = kRaisedDepth;
        PlayPuzzleSound(kTakeSound);
    } else if (click.kind == BedroomClickKind::Placed) {
        StartSlides(click.slides);
        SaveState();
        m_state = kSliding;
        PlayPuzzleSound(kPlaceSound);
    }
}

void CPuzzleBedroom::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    // Unlike clicks, "clear" is refused while pins slide and after the solve.
    if (!m_ready || !word || m_state != kIdle || !EqualsNoCase(word, "clear"))
        return;
    PlayPuzzleSound(kClearSound);
    // A held pin is let go first, so that it is never recorded twice.
    StartSlides(m_rules.Clear());
    SaveState();
    m_state = kSliding;
}
