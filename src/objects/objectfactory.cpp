// The object factory (see objectfactory.h).
#include "objects/objectfactory.h"

#include "base/eventlistener.h"
#include "base/warning.h"
#include "objects/objanim.h"
#include "objects/objbink.h"
#include "objects/objhotspot.h"
#include "objects/objitem.h"
#include "objects/objparticles.h"
#include "objects/objpath.h"
#include "objects/objsprite.h"

std::unique_ptr<CGameObject> NewObjectOfType(uint32_t tag)
{
    switch (tag) {
    case kTag2DOB: return std::make_unique<CObjSprite>();
    case kTag2DAN: return std::make_unique<CObjAnim>();
    case kTagBINK: return std::make_unique<CObjBink>();
    case kTagSPOT: return std::make_unique<CObjHotSpot>();
    case kTagITEM: return std::make_unique<CObjItem>();
    case kTagPATH: return std::make_unique<CObjPath>();
    case kTagPART: return std::make_unique<CObjParticles>();
    default: return nullptr;
    }
}

CObjectFactory::CObjectFactory()
{
}

CObjectFactory::~CObjectFactory()
{
    // Each object goes through Delete, in creation order, so the event loop is told about it while
    // it still exists; letting the vector destroy its elements would skip that step.
    for (std::unique_ptr<CGameObject>& object : m_objects)
        Delete(object);
}

CGameObject* CObjectFactory::CreateObject(uint32_t tag)
{
    // Adopt appends without this check, so the list can already be longer than the limit; hence >=
    // and not ==.
    if (m_objects.size() >= kMaxSceneObjects) {
        DebugNote(WarnArea::kObject, "the scene holds %zu objects, the most it may; no more is made", m_objects.size());
        return nullptr;
    }
    std::unique_ptr<CGameObject> object = NewObjectOfType(tag);
    if (!object)
        return nullptr;
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void CObjectFactory::Delete(std::unique_ptr<CGameObject>& object)
{
    // ForgetObject is handed the object's address, so it has to run before the reset below
    // destroys the object.
    CEventListener* listener = GameEventListener();
    if (listener && object)
        listener->ForgetObject(object.get());
    object.reset();
}

void CObjectFactory::RemoveObjectsOfType(uint32_t tag)
{
    // Compacts in place: kept is the next slot to fill and never passes i, so the survivors keep
    // their order. Removing B from A, B, C moves C into slot 1, and the resize to 2 drops the
    // emptied tail. While nothing has been removed, an element is moved onto itself, which a
    // unique_ptr survives.
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i]->GetTypeTag() == tag)
            Delete(m_objects[i]);
        else
            m_objects[kept++] = std::move(m_objects[i]);
    }
    m_objects.resize(kept);
}

void CObjectFactory::RemoveObject(CGameObject* object)
{
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].get() == object) {
            Delete(m_objects[i]);
            m_objects.erase(m_objects.begin() + static_cast<long>(i));
            return;
        }
    }
}
