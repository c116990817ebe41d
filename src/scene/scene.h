// One open scene: the objects read from its scene file, the screen that runs on it,
// its fades and its dimming of the scenes below, its effect emitters, hint feedback,
// a running movie and its own text queue; and the queries the rest of the game makes
// on it (the object under the mouse, objects by name or type, visibility refresh).
// The scene manager keeps the open scenes in a stack and decides which is current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/emitter.h"
#include "objects/objectfactory.h"
#include "files/datastream.h"
#include "ui/textmanager.h"

class CGameObject;
class CMovie;
class CObjSprite;
class CParticleFrame;
class CPuzzle;

// One entry of a scene's condition-pair lists: a condition and its second text (a
// sound path or a command list).
struct ScenePair {
    std::string condition;
    std::string text;
};

// The reader's buffers for the scene chunks' texts (terminating zero included);
// longer texts are cut to them.
constexpr size_t kSceneIdentifierSize = 256;
constexpr size_t kScreenSpecSize = 32;
constexpr size_t kSceneConditionSize = 256;
constexpr size_t kAmbientPathSize = 260;
constexpr size_t kSceneScriptSize = 516;

constexpr float kSceneFadeSpeed = 500.0f;  // alpha units per second
constexpr float kSparkleInterval = 4.0f;   // seconds between idle sparkles
constexpr float kOverlayDepth = 4000.0f;   // the screen's middle layer goes before this depth
constexpr float kBackgroundDepth = -5000.0f;

class CScene {
public:
    CScene();
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // --- The scene file ---
    // Fills the scene from the scene file in the archives: a new object list, the
    // chunks, then the popup layout. True when read (also for a null path, which
    // leaves the scene empty); false when the archives lack the file.
    bool ReadSceneFile(const char* path);
    // The same from a stream that is already open (the scene tool reads files from disk).
    void ReadSceneData(CDataStream* stream, const char* name = nullptr);
    // A background smaller than the screen makes a popup: everything is centred above
    // the bar and the scenes below are dimmed.
    void ApplyPopupLayout();

    // --- Lifecycle, called by the scene manager ---
    void Start(bool fadeIn, bool report);
    void Close(bool fadeOut, bool report);
    // The scene above was closed and this one is current again.
    void Reactivate();
    void Update(float dt);
    void Render();
    // The particle systems Render will draw, each at the alpha it will draw them at,
    // go into the frame; true when any does.
    bool GatherParticleSystems(CParticleFrame* frame) const;
    // Its systems were drawn smaller for the frame's bound: told once for the scene.
    void TellParticleBudget(double framePixels);
    void OnLostDevice();
    void OnResetDevice();

    // --- Queries and services ---
    // The fade alpha while a fade runs, else 255: screens draw their overlays with it.
    int GetAlpha() const;
    // The index-th (0 = topmost) visible object under the point whose ignore-clicks
    // flag is clear, by its shape, or by its pixels when precise.
    CGameObject* PickObject(int x, int y, int index, bool precise);
    // The topmost ITEM under the point by its pixels, unless a plain picture that does
    // not scroll lies above it.
    CGameObject* PickItem(int x, int y);
    // The index-th object, in file order, whose file name contains the text, or which
    // is a SPOT whose object name equals it (ASCII case ignored); with a typeTag, only
    // objects of that type count.
    CGameObject* FindObject(const char* text, int index, uint32_t typeTag);
    CGameObject* FindObjectByType(uint32_t tag, int index);
    // Objects without a name never match.
    CGameObject* FindObjectByName(const char* name, int index);
    // Every object's visibility condition again, then the burning particles follow
    // the first visible "particles" hot spot.
    void RefreshObjects();
    // The identifier's last component less its extension, as the profile's last location.
    void StoreLastLocation();
    // Null for a location, a scene to stand alone at depth 0: it shows the bar, is no
    // popup, and none of its own scripts closes it to the scene below ("scene close",
    // a close-up's button or border; a find-the-objects or puzzle screen entered by a
    // change has none). Otherwise why it is made to be opened over another.
    const char* WhyNotALocation() const;
    void PlayMovie(const char* name);
    void CreateScreen();

    // --- Hints, skip, ambient sounds and the idle sparkle ---
    // Pauses the ambient group, plays every ambient loop whose condition holds
    // (resuming a paused loop of the same path, so a loop two scenes share goes on),
    // then deletes the loops still paused.
    void StartAmbient();
    // The first start script whose condition holds, queued with no "this" object.
    void RunEvent();
    // The command of the first hint (skip) pair whose condition holds; false, with
    // the text empty, when none holds. The skip test may pass null.
    bool GetHintCommand(std::string* command) const;
    bool GetSkipCommand(std::string* command) const;
    // The bar's hint button, on the current scene: the hint script (emptying the
    // hint charge), else the offer to skip, else "nothing to do".
    void OnHintButton();
    // The bar's skip button and the command "skip", on the current scene.
    void Skip();
    // The hint sound, a ring of particles around the object and, with a glow name,
    // the glow picture over it for 11 seconds.
    void ShowHint(CGameObject* object, const char* glowName);
    // Ends the hint feedback: the ring is switched off, the glow deleted.
    void ClearHint();
    void PlaceBurningParticles(CGameObject* object);
    void StopBurningParticles();
    // One sparkle on a random visible object the player can use (never on a scene
    // with a screen, never on navigation-only objects).
    void SpawnSparkle();
    // The objects the idle sparkle chooses from, in file order.
    void SparkleCandidates(std::vector<CGameObject*>* candidates);

    // Sorts by depth, ascending, keeping file order for equal depths: passes over
    // adjacent pairs, swapping only when the second is strictly lower, until none swaps.
    static void SortByDepth(CGameObject** objects, int count);

    // The objects in file order (empty before the file is read).
    const std::vector<std::unique_ptr<CGameObject>>& Objects() const;

    std::string identifier;    // SCEN: "scenes\folder\name.slm"
    std::string screenSpec;    // PUZZ: a screen word and an optional second word
    std::string openParam;     // the "scene open" command's parameter
    std::string previousScene; // PREV, not used
    std::unique_ptr<CObjectFactory> objects;
    std::unique_ptr<CPuzzle> screen; // null when the scene has no screen
    std::vector<ScenePair> ambientList; // MUSC: condition, loose sound path
    std::vector<ScenePair> startList;   // EVNT
    std::vector<ScenePair> hintList;    // HINT
    std::vector<ScenePair> skipList;    // SKIP
    int16_t showsBar = 1;      // SHOW
    int16_t dimsBelow = 0;     // LOAD, also set by the popup layout
    int16_t scrollValue = 0;   // SCRL, not used
    float fadeAlpha = 0.0f;    // 0 to 255, while a fade runs
    uint8_t fadingIn = 0;
    uint8_t fadingOut = 0;
    float fadeSpeed = kSceneFadeSpeed;
    uint8_t closed = 0;        // neither updated nor drawn; the manager deletes it
    int16_t depth = 0;         // 0 for a location, else one above the scene it opened over
    std::unique_ptr<CMovie> movie;   // null when no movie plays
    uint8_t movieOnly = 0;     // the empty movie scene: dimming, movie and texts only
    CEmitterList emitters;
    CBoxEmitter* burningEmitter = nullptr; // in the emitter list, persistent
    CCircleEmitter* hintRing = nullptr;    // in the emitter list, null when none; the list's
                                           // delete listener clears it
    std::unique_ptr<CObjSprite> hintGlow;
    float hintGlowTime = 0.0f;
    CTextManager texts;        // drawn last
    uint8_t reportScene = 0;   // the end of the running fade reports "scene"
    float sparkleTimer = kSparkleInterval;

private:
    void NewObjectList();
    void ReadChunks(CDataStream* stream, const char* name);
    void ReportScene();
    // The visible objects (with respect to ignore-clicks when asked) that are drawn,
    // in file order; returns their number.
    int CollectVisible(CGameObject** into, bool clickableOnly) const;
    // The same sorted as drawn.
    int CollectSorted(CGameObject** into, bool clickableOnly) const;
    // The alpha every object is drawn at while a fade runs: kNoOverride for their own,
    // 0 when none is drawn.
    int16_t FadeAlphaOverride() const;

    bool m_toldParticleBudget = false;
};
