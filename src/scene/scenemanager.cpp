// The scene manager (see scenemanager.h). Only this file writes the current-scene
// pointer, and it never leaves it on a scene that is closed or closing, since such a
// scene is deleted a few frames later.
#include "scene/scenemanager.h"

#include <cstdio>

#include "backend/sys/frameclock.h"
#include "base/hover.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "objects/objparticles.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "sound/soundmanager.h"
#include "ui/interface.h"
#include "ui/tutorial.h"

CSceneManager* g_SceneManager = nullptr;
CScene* g_CurrentScene = nullptr;

CGameObject* FindInCurrentScene(const char* text)
{
    return g_CurrentScene ? g_CurrentScene->FindObject(text, 0, 0) : nullptr;
}

namespace {

ScreenTable g_ScreenTable = nullptr; // given at start-up

constexpr size_t kMaxSceneName = 31;
constexpr size_t kMaxOpenParam = 31;
constexpr int kMusicGroup = 1;

std::string Bounded(const char* text, size_t limit)
{
    std::string copy = text ? text : "";
    if (copy.size() > limit)
        copy.resize(limit);
    return copy;
}

// The scene file of a name, "scenes\FOLDER\NAME.slm" (FOLDER: the name up to its first
// underscore, the whole name when it has none), and whether the archives hold it;
// told on stderr with what follows when they do not.
bool FindSceneFile(const std::string& scene, const char* otherwise, std::string* path)
{
    *path = "scenes\\" + scene.substr(0, scene.find('_')) + "\\" + scene + ".slm";
    if (g_FileCache && g_FileCache->HasFile(path->c_str()))
        return true;
    Warn(WarnArea::kScene, "scene \"%s\": \"%s\" is not in the archives; %s", scene.c_str(), path->c_str(),
         otherwise);
    return false;
}

} // namespace

CSceneManager::CSceneManager()
{
}

ScreenTable CSceneManager::SetScreenTable(ScreenTable table)
{
    const ScreenTable previous = g_ScreenTable;
    g_ScreenTable = table;
    return previous;
}

std::unique_ptr<CPuzzle> CSceneManager::CreateScreen(const std::string& word)
{
    return g_ScreenTable ? g_ScreenTable(word) : nullptr;
}

CSceneManager::~CSceneManager()
{
    g_CurrentScene = nullptr;
    for (std::unique_ptr<CScene>& scene : m_scenes)
        scene.reset();
    m_scenes.clear();
    if (g_SceneManager == this)
        g_SceneManager = nullptr;
}

void CSceneManager::MakeCurrent(std::unique_ptr<CScene> scene)
{
    g_CurrentScene = scene.get();
    m_scenes.push_back(std::move(scene));
}

std::unique_ptr<CScene> CSceneManager::ReadScene(const std::string& path, int16_t depth, const char* param)
{
    auto scene = std::make_unique<CScene>();
    scene->depth = depth;
    scene->ReadSceneFile(path.c_str()); // an unreadable file gives an empty scene
    scene->openParam = Bounded(param, kMaxOpenParam);
    return scene;
}

void CSceneManager::StartScene(std::unique_ptr<CScene> scene)
{
    CScene* started = scene.get();
    MakeCurrent(std::move(scene));
    started->Start(true, true);
    // The time spent loading must not become one long frame step.
    ResetFrameClock();
}

bool CSceneManager::Open(const char* name, const char* param)
{
    const std::string scene = Bounded(name, kMaxSceneName);
    std::string path;
    if (!FindSceneFile(scene, "nothing opens", &path))
        return false;
    StartScene(ReadScene(path, g_CurrentScene ? static_cast<int16_t>(g_CurrentScene->depth + 1) : 0, param));
    return true;
}

void CSceneManager::OpenMovieScene(const char* param)
{
    auto scene = std::make_unique<CScene>();
    scene->depth = 0;
    scene->showsBar = 0;
    scene->dimsBelow = 0;
    scene->movieOnly = 1;
    scene->ReadSceneFile(nullptr);
    scene->openParam = Bounded(param, kMaxOpenParam);
    scene->identifier = kEmptyMovieScene;
    CScene* started = scene.get();
    MakeCurrent(std::move(scene));
    started->Start(true, true);
}

bool CSceneManager::Change(const char* name, const char* param, bool locationOnly)
{
    // Read before anything closes: a scene that cannot open, or that may not stand
    // alone, must not leave the game without any.
    std::unique_ptr<CScene> next;
    if (name) {
        const std::string scene = Bounded(name, kMaxSceneName);
        std::string path;
        if (!FindSceneFile(scene, "the scenes stay as they are", &path))
            return false;
        next = ReadScene(path, 0, param);
        const char* why = locationOnly ? next->WhyNotALocation() : nullptr;
        if (why) {
            Warn(WarnArea::kScene, "scene \"%s\" is no location to return to (%s); the scenes stay as they are",
                 scene.c_str(), why);
            return false;
        }
    }
    if (restartMusic) {
        if (g_SoundManager)
            g_SoundManager->StartPlaylist(kMusicGroup);
        restartMusic = 0;
    }
    if (g_CurrentScene)
        CloseAll(true, false);
    g_CurrentScene = nullptr;
    if (!next) {
        // "movie" plays in a scene of its own, also when it comes before any scene.
        OpenMovieScene(param);
        return true;
    }
    StartScene(std::move(next));
    return true;
}

bool CSceneManager::CloseTop()
{
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        if (m_scenes[i].get() != g_CurrentScene)
            continue;
        // The scene just below may itself be closing (after a "scene change" whose
        // fade has not ended); it would be deleted while current, so the nearest
        // live scene below is taken instead. With none, closing would leave no scene
        // current, and the player nothing to act on for ever.
        CScene* below = nullptr;
        for (size_t j = i; j-- > 0;) {
            if (!m_scenes[j]->closed && !m_scenes[j]->fadingOut) {
                below = m_scenes[j].get();
                break;
            }
        }
        if (!below) {
            Warn(WarnArea::kScene, "scene \"%s\": \"scene close\" of the only scene refused; it stays open",
                 m_scenes[i]->identifier.c_str());
            return false;
        }
        m_scenes[i]->Close(true, true);
        g_CurrentScene = below;
        below->Reactivate();
        return true;
    }
    return false;
}

void CSceneManager::CloseAll(bool fadeOut, bool report)
{
    // A closed scene waits only to be deleted; closing it again could report twice.
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        if (!m_scenes[i]->closed)
            m_scenes[i]->Close(fadeOut, report);
    }
}

void CSceneManager::Update(float dt)
{
    bool foundClosed = false;
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        if (m_scenes[i]->closed) {
            foundClosed = true;
            continue;
        }
        m_scenes[i]->Update(dt);
    }
    if (!foundClosed)
        return;
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        if (!m_scenes[i]->closed)
            continue;
        std::unique_ptr<CScene> gone = std::move(m_scenes[i]);
        m_scenes.erase(m_scenes.begin() + static_cast<std::ptrdiff_t>(i));
        if (g_CurrentScene == gone.get())
            g_CurrentScene = nullptr;
        gone.reset();
        return;
    }
}

int CSceneManager::CrossFadeAlpha(int incoming, int outgoing)
{
    if (incoming == 0 || outgoing == 0)
        return 0;
    // Clear to black while the old scene fades to half, and clear again while the
    // new one comes in.
    int v = 128;
    if (outgoing >= 128)
        v = 255 - outgoing;
    else if (incoming >= 128)
        v = 255 - incoming;
    v *= 2;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void CSceneManager::ShareParticlePixels(const std::vector<CScene*>& drawn, CParticleFrame* frame,
                                        std::vector<CScene*>* holding)
{
    frame->Clear();
    holding->clear();
    for (CScene* scene : drawn) {
        if (scene->GatherParticleSystems(frame))
            holding->push_back(scene);
    }
    if (!frame->Share())
        return;
    for (CScene* scene : *holding)
        scene->TellParticleBudget(frame->Covered());
}

void CSceneManager::Render()
{
    m_drawn.clear();
    for (const std::unique_ptr<CScene>& scene : m_scenes) {
        if (!scene->closed)
            m_drawn.push_back(scene.get());
    }
    ShareParticlePixels(m_drawn, &m_particleFrame, &m_holding);
    int16_t incoming = 0;
    int16_t outgoing = 0;
    for (CScene* scene : m_drawn) {
        scene->Render();
        const int16_t alpha = static_cast<int16_t>(TruncateToInt(scene->fadeAlpha));
        if (scene->fadingIn)
            incoming = alpha;
        if (scene->fadingOut)
            outgoing = alpha;
    }
    const int overlay = CrossFadeAlpha(incoming, outgoing);
    if (overlay > 0 && g_Interface)
        g_Interface->DrawShade(overlay, nullptr);
    if (g_Tutorial)
        g_Tutorial->Render();
}

void CSceneManager::OnLostDevice()
{
    for (const std::unique_ptr<CScene>& scene : m_scenes)
        scene->OnLostDevice();
}

void CSceneManager::OnResetDevice()
{
    for (const std::unique_ptr<CScene>& scene : m_scenes)
        scene->OnResetDevice();
}

CScene* CSceneManager::GetTopVisibleScene()
{
    for (size_t i = m_scenes.size(); i-- > 0;) {
        if (m_scenes[i]->showsBar && !m_scenes[i]->closed)
            return m_scenes[i].get();
    }
    return nullptr;
}

bool CSceneManager::FindNavScene(std::string* identifier)
{
    // A closed scene waits only for its deletion; it is no longer open.
    for (const std::unique_ptr<CScene>& scene : m_scenes) {
        if (!scene->closed && ContainsNoCase(scene->identifier.c_str(), "nav_")) {
            if (identifier)
                *identifier = scene->identifier;
            return true;
        }
    }
    return false;
}
