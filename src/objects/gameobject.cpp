// The scene objects' common behaviour: the base fields of the object record,
// condition pairs, visibility with the object's own sound, fades and zooms, and the
// rectangle and polygon hit tests.
#include "objects/gameobject.h"

#include <cstdint>
#include <cstdlib>

#include "base/eventlistener.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "script/condition.h"
#include "sound/soundmanager.h"

namespace {

// (max - min) / 2 + min, truncating toward zero, in a range that cannot overflow.
int64_t Middle(int32_t min, int32_t max)
{
    // Middle(10, 15) is 5 / 2 + 10 = 12: the half is truncated before min is added back.
    return (int64_t(max) - min) / 2 + min;
}

// A screen's own fade of an object (the journal's map, the rope board) names no waiter;
// a script may be waiting for the fade it replaces, and would otherwise never hear.
void TakeWaiter(CEventListener** slot, CEventListener* waiter, bool running)
{
    // A finished fade or zoom leaves its waiter in the slot. A null waiter must therefore
    // overwrite it when nothing is running, or the old waiter would hear the end of an effect it
    // never asked for.
    if (waiter || !running)
        *slot = waiter;
}

} // namespace

CGameObject::CGameObject()
{
}

CGameObject::~CGameObject()
{
}

bool CGameObject::Load(const char* fileName)
{
    // A null name is stored as an empty one. The base class has no image to load, hence the false
    // result.
    m_fileName = fileName ? fileName : "";
    return false;
}

void CGameObject::DrawAt(float x, float y, float z, int alpha, float angleDegrees)
{
    const Vec3 position = m_position;
    const int16_t savedAlpha = m_alpha;
    const float roll = m_rotation.z;
    const uint8_t visible = m_visible;

    m_position = {x, y, z};
    if (alpha != -1)
        m_alpha = static_cast<int16_t>(alpha);
    // The angle replaces the roll instead of adding to it, and is given in degrees while the field
    // holds radians.
    if (angleDegrees != 0.0f)
        m_rotation.z = angleDegrees * kDegreesToRadians;
    // The field is set directly because Show and Hide would also start or stop the object's own
    // sound.
    m_visible = 1;
    Draw();

    m_position = position;
    m_alpha = savedAlpha;
    m_rotation.z = roll;
    m_visible = visible;
}

void CGameObject::Draw()
{
}

void CGameObject::Update(float dt)
{
    if (m_fadeMode == kFadeOut) {
        // The level is kept as a float because m_alpha holds whole steps only. At the default 500
        // per second, a frame of 0.01 s takes 255 to 250, and the whole fade lasts 0.51 s.
        m_fadeValue -= dt * m_fadeRate;
        if (m_fadeValue <= 0.0f) {
            m_alpha = 0;
            Hide();
            // The mode is cleared before the report, so that a new fade started from within the
            // report is not cancelled on return.
            m_fadeMode = kFadeNone;
            ReportTo(m_fadeWaiter, "fade");
            return; // the zoom waits for the next frame
        }
        m_alpha = static_cast<int16_t>(TruncateToInt(m_fadeValue));
    } else if (m_fadeMode == kFadeIn) {
        m_fadeValue += dt * m_fadeRate;
        if (m_fadeValue >= 255.0f) {
            m_alpha = 255;
            m_fadeMode = kFadeNone;
            ReportTo(m_fadeWaiter, "fade");
            return;
        }
        m_alpha = static_cast<int16_t>(TruncateToInt(m_fadeValue));
    }

    if (m_zoomMode == kZoomGrow) {
        // At the default rate of 5 per second, growing from 0.001 to 1.0 takes about 0.2 s. Only x
        // and y change; the z scale keeps its value.
        m_zoomValue += dt * m_zoomRate;
        if (m_zoomValue >= 1.0f) {
            m_scale.x = m_scale.y = 1.0f;
            m_zoomMode = kZoomNone;
            ReportTo(m_zoomWaiter, "zoom");
        } else {
            m_scale.x = m_scale.y = m_zoomValue;
        }
    } else if (m_zoomMode == kZoomShrink) {
        m_zoomValue -= dt * m_zoomRate;
        if (m_zoomValue <= 0.0f) {
            // The scale goes back to full size in the same step that hides the object, so a later
            // Show brings it back at 1.0 and not at the last tiny value.
            m_scale.x = m_scale.y = 1.0f;
            m_zoomMode = kZoomNone;
            Hide();
            ReportTo(m_zoomWaiter, "zoom");
        } else {
            m_scale.x = m_scale.y = m_zoomValue;
        }
    }
}

void CGameObject::OnClick()
{
}

bool CGameObject::HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible)
{
    return false;
}

int32_t TruncateToInt(float value)
{
    // NaN is the one value that does not equal itself.
    if (!(value == value))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range float to an int is
    // undefined. As a float, 2147483647 rounds up to 2147483648, so the comparison has to be >=.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int16_t ClampToShort(int32_t value)
{
    return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : (value > INT16_MAX ? INT16_MAX : value));
}

int16_t TruncateToShort(float value)
{
    // 70000.9 becomes 70000 and then 32767; casting straight to 16 bits would not saturate.
    return ClampToShort(TruncateToInt(value));
}

// Counts the edges that a ray from the point towards larger x crosses; an odd count means inside.
bool PolygonContains(const std::vector<PolygonPoint>& points, int32_t x, int32_t y)
{
    const size_t n = points.size();
    if (n == 0)
        return false;
    int count = 0;
    PolygonPoint a = points[0];
    // The index runs up to n itself, where i % n is 0 again, to take in the edge from the last
    // point back to the first.
    for (size_t i = 1; i <= n; ++i) {
        const PolygonPoint b = points[i % n];
        const int32_t minY = a.y < b.y ? a.y : b.y;
        const int32_t maxY = a.y < b.y ? b.y : a.y;
        const int32_t maxX = a.x < b.x ? b.x : a.x;
        // The lower y is excluded and the upper included, so a corner shared by two edges on a
        // rising or falling side counts once. In a square from (0, 0) to (10, 10), y = 10 can hit
        // and y = 0 cannot. Horizontal edges never pass, which also keeps the divisor below from
        // being zero.
        if (y > minY && y <= maxY && x <= maxX && a.y != b.y) {
            // 64-bit so that far-apart points cannot overflow; the division still
            // truncates toward zero as the 32-bit one would.
            const int64_t cross = int64_t(y - int64_t(a.y)) * (int64_t(b.x) - a.x) /
                                      (int64_t(b.y) - a.y) +
                                  a.x;
            // For the edge (0, 0) to (10, 20) at y = 5, cross is 5 * 10 / 20 = 2, so x = 2 counts
            // and x = 3 does not. A vertical edge needs no more than the maxX test above.
            if (a.x == b.x || x <= cross)
                ++count;
        }
        a = b;
    }
    return (count & 1) != 0;
}

bool CGameObject::HitTest(int16_t x, int16_t y, bool onlyVisible)
{
    // Both shapes are compared with the point as given, without adding m_position, which is why
    // Offset has to move them along with the object.
    if (m_hitRect.IsEmpty() && m_polygon.empty())
        return false;
    if (onlyVisible && !IsVisible())
        return false;
    if (m_typeTag == kTagPATH)
        return false;
    if (!m_polygon.empty())
        return PolygonContains(m_polygon, x, y);
    return m_hitRect.Contains(x, y);
}

void CGameObject::SetDragAnchor(float x, float y)
{
    m_dragAnchor.x = x;
    m_dragAnchor.y = y;
}

void CGameObject::DragTo(float x, float y)
{
    if (m_locked)
        return;
    // The anchor follows the pointer, so each call adds only the movement since the last one. With
    // the anchor at x = 100, dragging to 110 and then 115 moves the object by 10 and then 5. A
    // locked object keeps its anchor too.
    m_position.x += x - m_dragAnchor.x;
    m_position.y += y - m_dragAnchor.y;
    m_dragAnchor.x = x;
    m_dragAnchor.y = y;
}

void CGameObject::Drop()
{
}

bool CGameObject::LoadRecord(CDataStream* stream)
{
    CRecordReader in(stream);
    int16_t stored = 0;
    if (!in.ReadI16(&stored))
        return false;
    const int count = ObjectFieldsStored(stored);

    // The fields carry no tags: their number is their place in the stream, so the cases must keep
    // this order and each must read exactly its own field.
    for (int field = 1; field <= count && !in.Failed(); ++field) {
        switch (field) {
        case 1: in.ReadFixedText(&m_fileName, kFileNameSize); break;
        case 2: in.ReadString(&m_objectName); break;
        case 3: in.ReadFiniteF32(&m_position.x, 0.0f, m_fileName); break;
        case 4: in.ReadFiniteF32(&m_position.y, 0.0f, m_fileName); break;
        case 5: in.ReadFiniteF32(&m_position.z, 0.0f, m_fileName); break;
        case 6: in.ReadFiniteF32(&m_rotation.x, 0.0f, m_fileName); break;
        case 7: in.ReadFiniteF32(&m_rotation.y, 0.0f, m_fileName); break;
        case 8: in.ReadFiniteF32(&m_rotation.z, 0.0f, m_fileName); break;
        case 9: in.ReadI32(&m_hitRect.left); break;
        case 10: in.ReadI32(&m_hitRect.top); break;
        case 11: in.ReadI32(&m_hitRect.right); break;
        case 12: in.ReadI32(&m_hitRect.bottom); break;
        case 13: in.ReadString(&m_defaultAction); break;
        case 14: in.ReadPairList(&m_descriptionPairs); break;
        case 15: in.ReadPairList(&m_actionPairs); break;
        case 16:
            // A record that stops after scale x scales uniformly.
            m_scale.y = m_scale.z = -1.0f;
            in.ReadFiniteF32(&m_scale.x, 1.0f, m_fileName);
            break;
        case 17: in.ReadString(&m_visibilityCondition); break;
        case 18: in.ReadFiniteF32(&m_scale.y, 1.0f, m_fileName); break;
        case 19: in.ReadFiniteF32(&m_scale.z, 1.0f, m_fileName); break;
        case 20: in.ReadByte(&m_reservedFlag1); break;
        case 21: in.ReadByte(&m_locked); break;
        case 22: in.ReadByte(&m_ignoreClicks); break;
        case 23: in.ReadString(&m_sound); break;
        case 24: in.ReadByte(&m_soundFlag); break;
        case 25: in.ReadI16(&m_soundStartFrame); break;
        case 26: in.ReadI16(&m_defaultCursor); break;
        case 27: in.ReadPairList(&m_cursorPairs); break;
        case 28: {
            int16_t points = 0;
            if (!in.ReadI16(&points))
                break;
            // A zero or negative count reads no points. A point is added only once both its
            // coordinates have been read.
            for (int i = 0; i < points; ++i) {
                PolygonPoint p;
                if (!in.ReadI32(&p.x) || !in.ReadI32(&p.y))
                    break;
                m_polygon.push_back(p);
            }
            break;
        }
        case 29: in.ReadByte(&m_reservedFlag2); break;
        }
    }

    if (m_scale.y == -1.0f)
        m_scale.y = m_scale.x;
    if (m_scale.z == -1.0f)
        m_scale.z = m_scale.x;

    if (in.Failed()) {
        Warn(WarnArea::kObject, "object record \"%s\" is cut short; its image is not loaded",
             m_fileName.c_str());
        return false;
    }
    // Load is virtual, so the derived class loads its image here, after the base fields are set.
    return Load(m_fileName.c_str());
}

void CGameObject::RefreshVisibility()
{
    // A missing or empty condition means visible.
    if (!m_visibilityCondition || m_visibilityCondition->empty() ||
        EvaluateCondition(m_visibilityCondition->c_str()))
        Show();
    else
        Hide();
}

bool CGameObject::IsVisible()
{
    return m_visible != 0;
}

void CGameObject::IgnoreValue(int value)
{
}

bool CGameObject::HasOwnSound() const
{
    // The manager is tested here so that callers may use g_SoundManager without a check of their
    // own once this returns true.
    return g_SoundManager && m_soundFlag && m_sound && !m_sound->empty();
}

void CGameObject::Hide()
{
    m_visible = 0;
    if (HasOwnSound())
        g_SoundManager->StopByName(m_sound->c_str());
}

void CGameObject::Show()
{
    m_visible = 1;
    // Show is called again on visible objects, by fades, zooms and RefreshVisibility; the
    // IsPlaying test keeps a running sound from being started anew.
    if (HasOwnSound() && !g_SoundManager->IsPlaying(m_sound->c_str()))
        g_SoundManager->Play(m_sound->c_str(), 0, true, false, false);
}

void CGameObject::OnLostDevice()
{
}

void CGameObject::OnResetDevice()
{
}

void CGameObject::Offset(int16_t dx, int16_t dy)
{
    m_position.x += dx;
    m_position.y += dy;
    // An empty rectangle means there is no hit area, so it is left as it is.
    if (!m_hitRect.IsEmpty())
        m_hitRect = m_hitRect.Moved(dx, dy);
    for (PolygonPoint& p : m_polygon) {
        p.x = Rect::Offset(p.x, dx);
        p.y = Rect::Offset(p.y, dy);
    }
}

void CGameObject::FadeIn(CEventListener* waiter)
{
    // This must come before the mode is set: afterwards the fade would always look running, and a
    // null waiter could never clear an old one.
    TakeWaiter(&m_fadeWaiter, waiter, m_fadeMode != kFadeNone);
    m_fadeMode = kFadeIn;
    m_alpha = 0;
    m_fadeValue = 0.0f;
    Show();
}

void CGameObject::FadeOut(CEventListener* waiter)
{
    TakeWaiter(&m_fadeWaiter, waiter, m_fadeMode != kFadeNone);
    m_fadeMode = kFadeOut;
    m_alpha = 255;
    m_fadeValue = 255.0f;
    // A hidden object is made visible first, at full alpha, and then fades.
    Show();
}

void CGameObject::StartZoom(bool grow, CEventListener* waiter)
{
    TakeWaiter(&m_zoomWaiter, waiter, m_zoomMode != kZoomNone);
    if (grow) {
        m_zoomMode = kZoomGrow;
        m_zoomValue = m_scale.x = m_scale.y = 0.001f;
    } else {
        m_zoomMode = kZoomShrink;
        m_zoomValue = m_scale.x = m_scale.y = 1.0f;
    }
    Show();
}

void CGameObject::ReportTo(CEventListener* waiter, const char* word)
{
    if (waiter)
        waiter->CompleteEventFrom(this, word);
}

bool CGameObject::GetAction(std::string* destination, bool onlyUsing) const
{
    // Cleared first, so a false result leaves an empty string. A null destination only asks
    // whether there is an action.
    if (destination)
        destination->clear();
    for (const ConditionPair& pair : m_actionPairs) {
        if (onlyUsing && !ContainsNoCase(pair.condition.c_str(), "using"))
            continue;
        if (EvaluateCondition(pair.condition.c_str())) {
            if (destination)
                *destination = pair.value;
            return true;
        }
    }
    // Unlike HasAction, this accepts a default action that is present but empty.
    if (onlyUsing || !m_defaultAction)
        return false;
    if (destination)
        *destination = *m_defaultAction;
    return true;
}

int16_t CGameObject::GetCursor() const
{
    for (const ConditionPair& pair : m_cursorPairs) {
        // The first pair that holds wins. Text that does not start with a number gives cursor 0.
        if (EvaluateCondition(pair.condition.c_str()))
            return static_cast<int16_t>(std::atoi(pair.value.c_str()));
    }
    return m_defaultCursor;
}

bool CGameObject::HasAction() const
{
    if (m_defaultAction && !m_defaultAction->empty())
        return true;
    for (const ConditionPair& pair : m_actionPairs) {
        if (EvaluateCondition(pair.condition.c_str()))
            return true;
    }
    return false;
}

// Prefers the polygon's bounds, then the hit rectangle if it has a width, then the image's
// position and size.
void CGameObject::GetCenter(int16_t* x, int16_t* y) const
{
    if (!m_polygon.empty()) {
        Rect b;
        GetPolygonBounds(&b);
        *x = static_cast<int16_t>(Middle(b.left, b.right));
        *y = static_cast<int16_t>(Middle(b.top, b.bottom));
    } else if (m_hitRect.Width() > 0) {
        *x = static_cast<int16_t>(Middle(m_hitRect.left, m_hitRect.right));
        *y = static_cast<int16_t>(Middle(m_hitRect.top, m_hitRect.bottom));
    } else {
        *x = static_cast<int16_t>(TruncateToInt(m_position.x + m_width / 2));
        *y = static_cast<int16_t>(TruncateToInt(m_position.y + m_height / 2));
    }
}

void CGameObject::GetPolygonBounds(Rect* bounds) const
{
    if (m_polygon.empty()) {
        *bounds = {9999, 9999, 0, 0};
        return;
    }
    // Start from the first point, so that negative or large coordinates bound right.
    *bounds = {m_polygon[0].x, m_polygon[0].y, m_polygon[0].x, m_polygon[0].y};
    // The points (3, 8) and (-2, 5) give left -2, top 5, right 3 and bottom 8.
    for (const PolygonPoint& p : m_polygon) {
        if (p.x < bounds->left) bounds->left = p.x;
        if (p.y < bounds->top) bounds->top = p.y;
        if (p.x > bounds->right) bounds->right = p.x;
        if (p.y > bounds->bottom) bounds->bottom = p.y;
    }
}
