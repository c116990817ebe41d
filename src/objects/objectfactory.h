// The object factory: creates a scene's objects from their four-character type tags
// and owns them in creation order, which is the scene file's order (drawing ties and
// every search depend on it). Deleting an object first clears the event loop's
// "this" when it is that object, so that no queued command refers to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/gameobject.h"

constexpr size_t kMaxSceneObjects = 1000;

class CObjectFactory {
public:
    CObjectFactory();
    virtual ~CObjectFactory();
    CObjectFactory(const CObjectFactory&) = delete;
    CObjectFactory& operator=(const CObjectFactory&) = delete;

    // A new object of the tag's class with its defaults, appended to the list; null
    // for an unknown tag or when the list holds 1000 objects already.
    CGameObject* CreateObject(uint32_t tag);
    // Every object of a type tag, and one given object (nothing in the game calls them).
    void RemoveObjectsOfType(uint32_t tag);
    void RemoveObject(CGameObject* object);

    const std::vector<std::unique_ptr<CGameObject>>& Objects() const { return m_objects; }
    size_t Count() const { return m_objects.size(); }

    // Takes an object made outside the factory (of a class no type tag names) to the end of the list.
    CGameObject* Adopt(std::unique_ptr<CGameObject> object)
    {
        m_objects.push_back(std::move(object));
        return m_objects.back().get();
    }

private:
    void Delete(std::unique_ptr<CGameObject>& object);

    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

// An object of the class a type tag names, outside any list; null for an unknown tag.
std::unique_ptr<CGameObject> NewObjectOfType(uint32_t tag);
