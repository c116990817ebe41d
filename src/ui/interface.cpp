// The interface (see interface.h): the click road, the other buttons and keys (the
// press kept with its scene until its release, Esc), the input gate, the timers, the cursor and the hotspot markers, the screen fade and the
// shade, the pause notice and the interface texts. The fonts and text routines are in
// interfacetext.cpp.
#include "ui/interface.h"

#include <cstring>

#include "backend/gfx/screen.h"
#include "backend/gfx/sprite.h"
#include "base/eventlistener.h"
#include "base/hover.h"
#include "base/shellstate.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "objects/gameobject.h"
#include "objects/objectrecord.h"
#include "objects/objsprite.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

CInterface* g_Interface = nullptr;

bool IsPlayerInputAllowed()
{
    return g_Interface && g_Interface->IsInputAllowed();
}

namespace {

const char* const kInterfaceTable = "text\\interface.txt";
constexpr size_t kMaxKey = 31; // the key field holds 32 bytes

// Indexed by CursorType.
const char* const kCursorImages[kCursorCount] = {
    "interface\\cursor01.png",       "interface\\cursor_look.png",    "interface\\cursor_take.png",
    "interface\\cursor_forward.png", "interface\\cursor_back.png",    "interface\\cursor_left.png",
    "interface\\cursor_right.png",   "interface\\cursor_upleft.png",  "interface\\cursor_upright.png",
    "interface\\cursor_use.png",     "interface\\cursor_puz.png",     "interface\\cursor_up.png",
    "interface\\cursor_down.png",    "interface\\cursor_talk.png",
};

// The pause notice: a dark shade, a title over the middle and a line under it.
constexpr int kPauseShade = 224;
constexpr uint32_t kPauseColour = 0xCEFFFFFF;
constexpr size_t kPauseTextSize = 64;

constexpr int kEscapeCharacter = 27;

// A close-up's background filling the screen in either direction has no beside.
constexpr int16_t kScreenWide = 1024;
constexpr int16_t kScreenHigh = 768;

CPuzzle* CurrentScreen()
{
    return g_CurrentScene ? g_CurrentScene->screen.get() : nullptr;
}

bool SceneShowsBar(const CScene* scene)
{
    return scene && scene->showsBar != 0;
}

bool ItemHeldIn(const CScene* scene)
{
    return SceneShowsBar(scene) && g_InventoryBar && g_InventoryBar->Model().HeldItem();
}

void Queue(const std::string& commands, CGameObject* object)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(commands.c_str(), object);
}

// A close ("scene close") or cancel ("action cancel") among an action's commands.
bool IsCloseOrCancel(const std::string& action)
{
    return CommandListHas(action, "scene", "close") || CommandListHas(action, "action", "cancel");
}

} // namespace

CInterface::CInterface()
{
    LoadInterfaceTexts();
    LoadFonts();
    LoadCursors();
}

CInterface::~CInterface()
{
    if (g_Interface == this)
        g_Interface = nullptr;
}

// ---- texts -------------------------------------------------------------------------

void CInterface::LoadInterfaceTexts()
{
    m_texts.clear();
    std::vector<InterfaceRow> rows;
    if (!ReadInterfaceTable(kInterfaceTable, rows))
        return;
    for (InterfaceRow& row : rows) {
        if (row.key.size() > kMaxKey) {
            Warn(WarnArea::kInterface, "interface text key \"%s\" is longer than %zu characters; cut",
                 row.key.c_str(), kMaxKey);
            row.key.resize(kMaxKey);
        }
        m_texts.push_back({std::move(row.key), std::move(row.text)});
    }
}

bool CInterface::GetInterfaceText(const char* key, std::string* out) const
{
    if (out)
        *out = kTextNotFound;
    for (const InterfaceText& row : m_texts) {
        if (key && EqualsNoCase(row.key, key)) {
            if (out)
                *out = row.text;
            return true;
        }
    }
    return false;
}

bool CInterface::GetInterfaceText(const char* key, char* out, size_t size) const
{
    std::string text;
    const bool found = GetInterfaceText(key, &text);
    if (out && size > 0) {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return found;
}

// ---- input -------------------------------------------------------------------------

bool CInterface::IsInputAllowed() const
{
    const CScene* scene = g_CurrentScene;
    if (!scene || screenFadeMode != ScreenFade::Idle || scene->fadingIn || scene->fadingOut)
        return false;
    if (!g_EventLoop || !g_EventLoop->IsBusy() || g_EventLoop->RunsOnlyNothingAnswer())
        return true;
    return g_EventLoop->IsCurrentEvent("tutorial") && g_Tutorial && g_Tutorial->AllowsInput();
}

bool CInterface::CanDrawCursor() const
{
    return g_CurrentScene && !IsCursorOutside;
}

void CInterface::OnLeftButtonDown(int x, int y)
{
    m_pressHeld = true;
    m_pressScene = g_CurrentScene;
    if (markerTimer > 0.0f)
        markerTimer = 0.0f;
    if (g_CurrentScene)
        g_CurrentScene->ClearHint();
    if (g_EventLoop)
        g_EventLoop->OnMouseDown(x, y);
    if (!IsInputAllowed())
        return;

    CScene* scene = g_CurrentScene;
    const int16_t px = ClampToShort(x), py = ClampToShort(y);
    if (SceneShowsBar(scene) && g_InventoryBar && g_InventoryBar->OnMouseDown(x, y, scene))
        return;
    hoveredObject = scene->PickObject(px, py, 0, false);
    CGameObject* object = hoveredObject;

    bool handled = false;
    if (ItemHeldIn(scene)) {
        UseHeldItem(object);
        handled = true;
    } else if (object) {
        std::string action;
        object->GetAction(&action, false);
        if (!action.empty()) {
            RunObjectAction(object, action);
            handled = true;
        } else {
            object->OnClick();
        }
    }
    if (!handled && scene->screen)
        scene->screen->OnMouseDown(px, py);
    if (!handled && SceneShowsBar(scene) && scene->depth >= 1)
        RunBorderAction(scene, x, y);
}

void CInterface::RunObjectAction(CGameObject* object, const std::string& action)
{
    if (object->GetTypeTag() == kTagSPOT)
        object->OnClick(); // the hot spot's click sound before its action
    if (g_EventLoop)
        g_EventLoop->ClearEvents();
    Queue(action, object);
}

void CInterface::UseHeldItem(CGameObject* object)
{
    // The queue is kept in every case: the use joins whatever runs.
    std::string action;
    if (!object) {
        g_InventoryBar->Model().DropHeldItem();
        Queue("sounda inv_miss, conv gen_wrong", nullptr);
    } else if (object->GetAction(&action, true)) {
        if (ContainsNoCase(action.c_str(), "use "))
            Queue("sounda inv_use", nullptr);
        Queue(action, object);
    } else {
        g_InventoryBar->Model().DropHeldItem();
        Queue("sounda inv_miss, conv gen_usewrong", nullptr);
    }
}

void CInterface::RunBorderAction(CScene* scene, int x, int y)
{
    CGameObject* back = scene->FindObject("_back", 0, 0);
    if (!back || back->m_width == kScreenWide || back->m_height == kScreenHigh)
        return;
    const Rect picture = {TruncateToInt(back->m_position.x), TruncateToInt(back->m_position.y),
                          TruncateToInt(back->m_position.x + back->m_width),
                          TruncateToInt(back->m_position.y + back->m_height)};
    if (picture.Contains(x, y))
        return;
    CGameObject* border = scene->FindObject("ui\\art\\border", 0, 0);
    if (!border || border->HitTestPixels(x, y, true, true))
        return;
    std::string action;
    if (border->GetAction(&action, false))
        Queue(action, nullptr);
}

void CInterface::OnLeftButtonUp(int x, int y)
{
    // A release without a press seen here (pressed while inactive) is the current
    // screen's; one whose press another scene took is nobody's.
    const bool pressedElsewhere = m_pressHeld && m_pressScene != g_CurrentScene;
    m_pressHeld = false;
    m_pressScene = nullptr;
    if (pressedElsewhere)
        return;
    if (CPuzzle* screen = CurrentScreen())
        screen->OnMouseUp(ClampToShort(x), ClampToShort(y));
}

void CInterface::OnRightButtonDown(int x, int y)
{
    if (IsInputAllowed())
        markerTimer = kMarkersHeld;
}

void CInterface::OnRightButtonUp(int x, int y)
{
    if (markerTimer > 0.0f)
        markerTimer = kMarkersReleased;
}

void CInterface::OnKeyUp(int key)
{
    if (markerTimer > 0.0f)
        markerTimer = kMarkersReleased;
}

void CInterface::OnChar(int character)
{
    if (CPuzzle* screen = CurrentScreen())
        screen->OnChar(character);
    if (g_EventLoop)
        g_EventLoop->OnChar(character);
    if (character == kEscapeCharacter)
        OnEscape();
    // Space shows the markers only from off: markers still fading are left to fade.
    if (screenFadeMode == ScreenFade::Idle && IsInputAllowed() && character == ' ' && markerTimer == 0.0f)
        markerTimer = kMarkersHeld;
}

void CInterface::OnEscape()
{
    if (g_Dialogue && g_Dialogue->showing && g_Dialogue->line) {
        g_Dialogue->OnMouseDown(TruncateToInt(MouseX), TruncateToInt(MouseY));
        return;
    }
    // A tip goes first as well: closing the popup under it would drop the tip's
    // command, and the tip would wait for ever for the click that moves it on.
    if (g_Tutorial && g_Tutorial->MoveOn())
        return;
    // A screen that answers Esc itself has queued its answer by now, so the player
    // may no longer act.
    CScene* scene = g_CurrentScene;
    if (!scene || scene->depth < 1 || !IsInputAllowed())
        return;
    for (const std::unique_ptr<CGameObject>& object : scene->Objects()) {
        std::string action;
        if (object->IsVisible() && object->GetAction(&action, false) && IsCloseOrCancel(action)) {
            RunObjectAction(object.get(), action);
            return;
        }
    }
}

// ---- the frame ---------------------------------------------------------------------

void CInterface::Update(float dt)
{
    // 2.0 holds the markers until a release sets 1.99.
    if (markerTimer > 0.0f && markerTimer < kMarkersHeld) {
        markerTimer -= dt;
        if (markerTimer <= 0.0f)
            markerTimer = 0.0f;
    }

    blinkTimer -= dt;
    if (blinkTimer <= 0.0f) {
        blinkTimer = kBlinkInterval;
        blinkFlag = !blinkFlag;
    }

    if (pulseDirection == PulseDirection::Growing) {
        pulse += dt;
        if (pulse > kPulseHigh) {
            pulse = kPulseHigh;
            pulseDirection = PulseDirection::Shrinking;
        }
    } else {
        pulse -= dt;
        if (pulse < kPulseLow) {
            pulse = kPulseLow;
            pulseDirection = PulseDirection::Growing;
        }
    }

    if (m_cursors[0]) {
        m_cursors[0]->m_position.x = MouseX;
        m_cursors[0]->m_position.y = MouseY;
    }

    if (screenFadeMode != ScreenFade::Idle)
        StepScreenFade(dt);

    CScene* scene = g_CurrentScene;
    // The press stays with the scene it was made on: a scene that became current
    // since (a scene change, a popup opened over it) gets none of it.
    if (m_pressScene != scene)
        m_pressScene = nullptr;
    const bool overBar = scene && g_InventoryBar && g_InventoryBar->Update(dt, scene);
    scene = g_CurrentScene;
    if (!scene || overBar || !IsInputAllowed())
        hoveredObject = nullptr;
    else
        hoveredObject = scene->PickObject(TruncateToShort(MouseX), TruncateToShort(MouseY), 0, false);
}

void CInterface::Render()
{
    if (markerTimer > 0.0f)
        DrawMarkers();
    DrawCursor(CursorForFrame());
    if (screenFadeMode != ScreenFade::Idle)
        DrawShade(TruncateToInt(screenFadeAlpha), nullptr);
    if (IsAppPaused) {
        DrawShade(kPauseShade, nullptr);
        char text[kPauseTextSize];
        GetInterfaceText("pause1", text, sizeof text);
        m_notice.AddText(4, Rect{0, 0, 1024, 384}, kPauseColour, text, 255, kTextCentre | kTextBottom);
        GetInterfaceText("pause2", text, sizeof text);
        m_notice.AddText(3, Rect{0, 384, 1024, 768}, kPauseColour, text, 255, kTextCentre);
    }
    m_notice.Render();
}

int CInterface::CursorForFrame() const
{
    if (hoveredObject && IsInputAllowed() && hoveredObject->HasAction())
        return hoveredObject->GetCursor();
    return kCursorDefault;
}

CObjSprite* CInterface::GetCursorSprite(int type) const
{
    if (type < 0 || type >= kCursorCount)
        return nullptr;
    return m_cursors[type].get();
}

void CInterface::LoadCursors()
{
    for (int i = 0; i < kCursorCount; ++i) {
        m_cursors[i] = std::make_unique<CObjSprite>();
        m_cursors[i]->Load(kCursorImages[i]);
    }
}

void CInterface::DrawCursor(int type)
{
    if (!m_cursors[0] || !g_GameState || !g_GameState->options.customCursor || !CanDrawCursor())
        return;
    if (CPuzzle* screen = CurrentScreen(); screen && screen->HidesCursor())
        return;
    const int x = TruncateToInt(m_cursors[0]->m_position.x);
    const int y = TruncateToInt(m_cursors[0]->m_position.y);

    if (ItemHeldIn(g_CurrentScene)) {
        // The held item swells and shrinks over an object it can be used on.
        const bool usable = hoveredObject && hoveredObject->GetAction(nullptr, true);
        g_InventoryBar->DrawHeldItem(x, y, usable ? pulse : 1.0f);
        return;
    }
    // A shape no picture stands for (from data) shows the default arrow.
    CObjSprite* sprite = GetCursorSprite(type);
    if (!sprite) {
        type = kCursorDefault;
        sprite = m_cursors[0].get();
    }
    const float scale = type > 0 ? pulse : 1.0f;
    sprite->m_scale.x = sprite->m_scale.y = scale;
    sprite->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, -1, 0.0f);
}

void CInterface::DrawMarkers()
{
    CScene* scene = g_CurrentScene;
    if (!scene)
        return;
    const int alpha = markerTimer >= 1.0f ? 255 : TruncateToInt(markerTimer * 255.0f);
    // In the scene's own order; whether an object is pickable or has an action does
    // not matter, only its shape.
    for (const std::unique_ptr<CGameObject>& object : scene->Objects()) {
        if (!object->IsVisible())
            continue;
        const int type = object->GetCursor();
        CObjSprite* sprite = type > 0 ? GetCursorSprite(type) : nullptr;
        if (!sprite)
            continue;
        int16_t cx = 0, cy = 0;
        object->GetCenter(&cx, &cy);
        const int x = cx - sprite->m_width / 2;
        // The "back" marker hangs from the top of a rectangle (a polygon centres it).
        const int y = (type == kCursorBack && object->m_polygon.empty()) ? object->m_hitRect.top
                                                                          : cy - sprite->m_height / 2;
        sprite->m_scale.x = sprite->m_scale.y = 1.0f;
        sprite->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, alpha, 0.0f);
    }
}

void CInterface::OnLostDevice()
{
    for (std::unique_ptr<CGameFont>& font : m_fonts) {
        if (font)
            font->OnLostDevice();
    }
    for (std::unique_ptr<CObjSprite>& cursor : m_cursors) {
        if (cursor)
            cursor->OnLostDevice();
    }
}

void CInterface::OnResetDevice()
{
    for (std::unique_ptr<CGameFont>& font : m_fonts) {
        if (font)
            font->OnResetDevice();
    }
    for (std::unique_ptr<CObjSprite>& cursor : m_cursors) {
        if (cursor)
            cursor->OnResetDevice();
    }
}

// ---- the screen fade ---------------------------------------------------------------

void CInterface::StartScreenFade(ScreenFade mode, CEventListener* listener, float speed)
{
    // A fade always restarts from its far end (the script may set the alpha after).
    screenFadeMode = mode;
    screenFadeSpeed = speed;
    screenFadeAlpha = mode == ScreenFade::ToBlack ? 0.0f : 255.0f;
    fadeListener = listener ? listener : GameEventListener();
    m_fadeReported = false;
}

void CInterface::StepScreenFade(float dt)
{
    // To black the mode stays ToBlack once there, so the screen stays black (and input
    // blocked) until a fade from black has ended. A fade that was put at its target
    // before its first step ends at once: otherwise nothing would ever report it.
    bool ended = false;
    if (screenFadeMode == ScreenFade::FromBlack) {
        if (screenFadeAlpha > 0.0f)
            screenFadeAlpha -= dt * screenFadeSpeed;
        if (screenFadeAlpha <= 0.0f) {
            screenFadeMode = ScreenFade::Idle;
            screenFadeAlpha = 0.0f;
            ended = true;
        }
    } else if (screenFadeMode == ScreenFade::ToBlack) {
        if (screenFadeAlpha < 255.0f)
            screenFadeAlpha += dt * screenFadeSpeed;
        if (screenFadeAlpha >= 255.0f) {
            screenFadeAlpha = 255.0f;
            ended = !m_fadeReported;
        }
    }
    if (!ended)
        return;
    m_fadeReported = true;
    // Reported as this fade's own end, so that only a wait for the screen fade ends.
    if (fadeListener)
        fadeListener->CompleteEventFrom(this, "fade");
}

void CInterface::DrawShade(int alpha, const Rect* rect)
{
    if (alpha <= 0 || !Device)
        return;
    if (alpha > 255)
        alpha = 255;
    float left = -1.0f, top = -1.0f, right = 1025.0f, bottom = 769.0f;
    if (rect) {
        left = static_cast<float>(rect->left);
        right = static_cast<float>(rect->right);
        top = static_cast<float>(rect->top) + 1.0f;
        bottom = static_cast<float>(rect->bottom) + 1.0f;
    }
    gfx::FillRect(Device, left, top, right, bottom, static_cast<uint32_t>(alpha) << 24, gfx::Blend::Alpha);
}
