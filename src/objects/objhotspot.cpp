// The hot spot: its record, the hover with its mouse-over object and sound, and the
// click sound (see objhotspot.h).
#include "objects/objhotspot.h"

#include "base/hover.h"
#include "base/shellstate.h"
#include "files/helpers.h"
#include "sound/soundmanager.h"

namespace {

constexpr int kEffectsGroup = 0;

// A missing manager, an absent path and an empty one all mean silence, so callers pass their
// optional fields unchecked.
void PlayWhole(const std::optional<std::string>& path)
{
    if (g_SoundManager && path && !path->empty())
        g_SoundManager->Play(path->c_str(), kEffectsGroup, false, false, false);
}

} // namespace

CObjHotSpot::CObjHotSpot()
{
    m_typeTag = kTagSPOT;
    m_position = {400.0f, 300.0f, 5000.0f};
    m_defaultCursor = 0;
}

CObjHotSpot::~CObjHotSpot()
{
}

bool CObjHotSpot::MarksBurningPlace() const
{
    return m_mouseOverObject && EqualsNoCase(*m_mouseOverObject, "particles");
}

// Looks the name up on each call instead of keeping a pointer, so showing and hiding each act on
// what the current scene holds then.
CGameObject* CObjHotSpot::MouseOverObject() const
{
    if (!m_mouseOverObject || m_mouseOverObject->empty() || MarksBurningPlace())
        return nullptr;
    return FindInCurrentScene(m_mouseOverObject->c_str());
}

void CObjHotSpot::Update(float dt)
{
    CObjSprite::Update(dt);
    // While the player may not act the hover keeps its state, its object stays shown.
    if (!IsPlayerInputAllowed())
        return;
    // The action is tested anew each update, so a spot that loses it under a resting mouse ends
    // its hover.
    const bool over = HitTest(TruncateToShort(MouseX), TruncateToShort(MouseY), true) && HasAction();
    // Acts only on the change, so the sound starts once per entry, with or without an object to
    // show.
    if (over && !m_hovering) {
        m_hovering = 1;
        if (CGameObject* object = MouseOverObject())
            object->Show();
        PlayWhole(m_mouseOverSound);
    } else if (!over && m_hovering) {
        m_hovering = 0;
        if (CGameObject* object = MouseOverObject())
            object->Hide();
    }
}

void CObjHotSpot::OnClick()
{
    PlayWhole(m_clickSound);
}

bool CObjHotSpot::LoadRecord(CDataStream* stream)
{
    CObjSprite::LoadRecord(stream);
    CRecordReader in(stream);
    if (!in.BeginChunk(kTagHOTS))
        return true;
    // The reads must keep the file's order; a count of 2 leaves the click sound unread, while 0
    // reads all three.
    if (in.HasChunkField(1)) in.ReadString(&m_mouseOverObject);
    if (in.HasChunkField(2)) in.ReadString(&m_mouseOverSound);
    if (in.HasChunkField(3)) in.ReadString(&m_clickSound);
    return true;
}

bool CObjHotSpot::LoadImage(const char* path)
{
    return false;
}
