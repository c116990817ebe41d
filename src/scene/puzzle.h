// The screen base: what every screen a scene can carry (menus, dialogs, the journal,
// find-the-objects, the mini-puzzles) inherits. The scene calls its operations at
// fixed points of its update and drawing, the interface hands it the clicks and keys
// no object took, and the script reaches it through "action", "win" and the
// condition "action". The base runs the half-second "win" hold, reports a solved
// screen by its name, keeps the screen's save slot and undoes its viewport clip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend/gfx/device.h"

class CGameObject;
class CScene;

constexpr float kWinHoldSeconds = 0.5f;
constexpr int16_t kPuzzleSaveSlots = 16; // the profile's puzzle blocks

class CPuzzle {
public:
    CPuzzle();
    // Resets the viewport to the whole screen, so that a screen deleted while it
    // clipped leaves no clip behind.
    virtual ~CPuzzle();
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    // Every frame while the screen's scene is current, after its objects and the
    // "win" hold: a solved report that waited for an idle queue. Overrides call it.
    virtual void Update(float dt);
    // After the objects, emitters, conversation box and bar; DrawCompletion follows.
    virtual void DrawOver();
    // Just before the first visible object of depth 4000 or more (never in a frame
    // without one); EndClip follows.
    virtual void DrawAtOverlayDepth();
    virtual void DrawCompletion();
    // A left press that the bar and the objects did not take.
    virtual void OnMouseDown(int16_t x, int16_t y);
    virtual bool IgnorePoint(int16_t x, int16_t y);
    // Every left release and typed character, on the current scene's screen.
    virtual void OnMouseUp(int16_t x, int16_t y);
    virtual void OnChar(int character);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // The script's "action" word and argument: "win" starts the "win" hold.
    virtual void OnAction(const char* word, const char* argument);
    // The condition "action"; false in the base.
    virtual bool TestAction(const char* word, const char* argument);
    // Once, right after construction: the owning scene, the name and the save slot
    // (the fourth column of the name's puzzles row). Overrides call it first.
    virtual void Open(const char* name, CScene* scene);
    // The object a "hint hog" points at; null in the base.
    virtual CGameObject* GetHintObject();
    // Whether GetHintObject would give an object, without drawing one; false in the base.
    virtual bool HasHintObject();
    // After the dimming and the movie, before the first object. A screen that clips
    // its board calls ClipTo here.
    virtual void DrawUnder();
    // Restores the viewport that ClipTo saved.
    virtual void EndClip();
    // While true the bar's skip button neither charges nor works.
    virtual bool SkipBlocked();
    // While true the interface draws no cursor of its own.
    virtual bool HidesCursor();
    virtual void Reload();

    // The "win" hold: "win" is reported half a second later, counted only while the
    // screen's scene is current.
    void StartWinHold();
    // The scene's step of its screen: the "win" hold, which every screen has whatever
    // its own Update does, then Update.
    void StepFrame(float dt);
    // Queues "event NAME" when the script queue is idle. When it is busy the report
    // waits and is queued by the first Update that finds the queue idle.
    void PostNameEvent();

    float winHoldTimer = 0.0f;
    bool winHoldRunning = false;   // the "win" hold runs
    std::string name;              // the PUZZ word, or a find-the-objects list name
    CScene* scene = nullptr;       // not owned
    bool keepVisibility = false;   // the scene does not refresh visibilities when current again
    bool findTheObjects = false;   // set by the find-the-objects screen
    int16_t saveSlot = 0;          // 0 to 15: the screen's block in the profile
    gfx::Viewport savedViewport;   // the viewport before ClipTo
    bool viewportSaved = false;    // EndClip must restore savedViewport
    bool nameEventPending = false; // a solved report waits for an idle queue

protected:
    // Saves the device's viewport and clips drawing to the rectangle (screen pixels,
    // depth 0 to 1) until EndClip. False, leaving the viewport alone, without a device.
    bool ClipTo(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    bool SceneIsCurrent() const;
};
