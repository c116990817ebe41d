// Base class of every scene object. (Not built yet.)
#pragma once

class CGameObject {
public:
    CGameObject();
    virtual ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;
};
