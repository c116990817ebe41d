// Base class of every scene object. (Not built yet: the calls and fields the script
// engine uses.)
#pragma once

#include <cstdint>

class CEventLoop;

class CGameObject {
public:
    CGameObject();
    virtual ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    virtual void Hide();
    virtual void Show();
    // Fades report "fade" to the waiter when they end (none for a null waiter).
    virtual void FadeIn(CEventLoop* waiter);
    virtual void FadeOut(CEventLoop* waiter);

    void GetCenter(int16_t* x, int16_t* y) const;
    // What "zoom" and "zooma" do: grow from 0.001 (in) or shrink from 1.0, show the
    // object, and report "zoom" to the waiter at the end (null: nobody).
    void StartZoom(bool grow, CEventLoop* waiter);

    CEventLoop* m_waiter = nullptr; // not owned
};
