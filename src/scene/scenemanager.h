// The stack of open scenes and the process-wide current-scene pointer. The manager
// carries out the script's scene commands ("scene open", "scene change", "scene
// close" and the scene part of "movie"), updates every open scene each frame and
// deletes closed ones (one a frame), draws the stack bottom up with the darkening
// overlay of a cross-fade, and forwards device loss and reset to every scene. It also
// holds the screen table that start-up gives it, from which every scene makes the
// screen its PUZZ text names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/objparticles.h"

class CPuzzle;
class CScene;

// A screen table: a new screen of the class that a screen word names, or null for a
// word the table lacks.
using ScreenTable = std::unique_ptr<CPuzzle> (*)(const std::string& word);

// The identifier of the scene that "movie" plays in.
inline constexpr const char* kEmptyMovieScene = "emptymoviescene";

class CSceneManager {
public:
    CSceneManager();
    // Deletes every scene, bottom first, and clears the current scene.
    virtual ~CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    // Opens "scenes\FOLDER\NAME.slm" (FOLDER: the name up to its first underscore,
    // the whole name when it has none) over the current scene, one level deeper,
    // fading in and reporting "scene". False, with a warning, when the archives lack
    // the file: nothing opens and nothing will report.
    bool Open(const char* name, const char* param);
    // Closes every scene with a fade and opens one at depth 0; a null name builds the
    // empty movie scene (also when no scene is current). False, with a warning and
    // every scene left as it was, when the archives lack the scene's file, or when
    // only a location is asked for and the scene is none (CScene::WhyNotALocation).
    bool Change(const char* name, const char* param, bool locationOnly = false);
    // Closes the current scene with a fade, reporting "scene"; the nearest scene
    // below it that is neither closed nor closing becomes current and is reactivated.
    // False when no scene is current, and, with a warning, when there is no such scene
    // below it: the only scene stays open, so that a scene is always current.
    bool CloseTop();
    void CloseAll(bool fadeOut, bool report);

    // Every open scene that is not closed, bottom first; then the first closed scene
    // in the stack is deleted when any was found closed (at most one a frame).
    void Update(float dt);
    // Every open scene bottom up, the cross-fade overlay, then the tutorial bar. The
    // particle systems of all the scenes drawn share the frame's bound first.
    void Render();
    // Holds the particle systems that the scenes will draw this frame to the frame's
    // bound together; each scene whose systems are drawn smaller tells it once. The
    // frame and the list of scenes holding systems are the caller's room, reused.
    static void ShareParticlePixels(const std::vector<CScene*>& drawn, CParticleFrame* frame,
                                    std::vector<CScene*>* holding);
    void OnLostDevice();
    void OnResetDevice();

    // The last scene that shows the bar and is not closed, or null (virtual, so that
    // the shell's pause rule can be tried with a scene manager of a test's own).
    virtual CScene* GetTopVisibleScene();
    // The identifier of the lowest scene, closed ones left out, whose identifier
    // holds "nav_" (ASCII case ignored); false when none does.
    bool FindNavScene(std::string* identifier);

    // The alpha of the darkening overlay while one scene fades in (incoming alpha)
    // and another fades out (outgoing): 0 when either is 0.
    static int CrossFadeAlpha(int incoming, int outgoing);

    // The screen table of every scene, given at start-up (before any scene starts);
    // returns the one it replaces. Without a table no scene carries a screen.
    static ScreenTable SetScreenTable(ScreenTable table);
    // The screen the table makes for a word, or null.
    static std::unique_ptr<CPuzzle> CreateScreen(const std::string& word);

    // Bottom of the stack first.
    const std::vector<std::unique_ptr<CScene>>& Scenes() const { return m_scenes; }

    uint8_t restartMusic = 0; // the next "scene change" restarts the music playlist

private:
    void OpenMovieScene(const char* param);
    void MakeCurrent(std::unique_ptr<CScene> scene);
    // A scene read from its file at a depth, with its parameter, not yet in the stack;
    // then appended, made current and started.
    static std::unique_ptr<CScene> ReadScene(const std::string& path, int16_t depth, const char* param);
    void StartScene(std::unique_ptr<CScene> scene);

    std::vector<std::unique_ptr<CScene>> m_scenes; // in opening order
    // Room for each frame's drawing, kept so that a frame allocates nothing.
    std::vector<CScene*> m_drawn;
    std::vector<CScene*> m_holding;
    CParticleFrame m_particleFrame;
};

extern CSceneManager* g_SceneManager;
extern CScene* g_CurrentScene; // written only by the scene manager
