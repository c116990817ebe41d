// The scene at run time: starting, closing and reactivating it with its fades, the
// frame update, drawing in depth order with the screen's layers and the fade's alpha
// override, and the picking and search queries.
#include "scene/scene.h"

#include <cstdio>

#include "base/eventlistener.h"
#include "objects/gameobject.h"
#include "objects/objhotspot.h"
#include "objects/objsprite.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scenemanager.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

constexpr int16_t kNoOverride = 255;
constexpr int kShadeAlpha = 128;
constexpr size_t kMaxLocationName = 15; // the profile's field holds 16 bytes
constexpr size_t kMaxScreenWord = 31;
constexpr int kMusicGroup = 1;

bool ScreenFadeIdle()
{
    return !g_Interface || g_Interface->IsScreenFadeIdle();
}

bool IsBurningSpot(CGameObject* object)
{
    if (object->GetTypeTag() != kTagSPOT)
        return false;
    const CObjHotSpot* spot = dynamic_cast<const CObjHotSpot*>(object);
    return spot && spot->m_mouseOverObject && EqualsNoCase(*spot->m_mouseOverObject, "particles");
}

const std::vector<std::unique_ptr<CGameObject>> kNoObjects;

} // namespace

CScene::CScene()
{
    // The burning particles are always at hand; a "particles" hot spot places them.
    burningEmitter = new CBoxEmitter(400.0f, 300.0f, 100.0f, 100.0f);
    burningEmitter->persistent = 1;
    emitters.AddEmitter(burningEmitter);
}

CScene::~CScene()
{
    screen.reset();
    objects.reset();
    movie.reset();
    hintGlow.reset();
    ambientList.clear();
    startList.clear();
    hintList.clear();
    skipList.clear();
    texts.Clear();
    hintRing = nullptr;
    burningEmitter = nullptr;
    emitters.DeleteEmitters();
}

const std::vector<std::unique_ptr<CGameObject>>& CScene::Objects() const
{
    return objects ? objects->Objects() : kNoObjects;
}

void CScene::ReportScene()
{
    if (!reportScene)
        return;
    reportScene = 0;
    if (CEventListener* listener = GameEventListener())
        listener->CompleteEvent("scene");
}

// ---- lifecycle ---------------------------------------------------------------------

void CScene::Start(bool fadeIn, bool report)
{
    reportScene = report ? 1 : 0;
    if (fadeIn && ScreenFadeIdle()) {
        fadeSpeed = kSceneFadeSpeed;
        fadeAlpha = 0.0f;
        fadingIn = 1;
    } else {
        ReportScene();
    }
    if (showsBar && depth == 0)
        StoreLastLocation();
    StartAmbient();
    RefreshObjects();
    RunEvent();
    CreateScreen();
}

void CScene::Close(bool fadeOut, bool report)
{
    reportScene = report ? 1 : 0;
    if (fadeOut && ScreenFadeIdle()) {
        fadeAlpha = 255.0f;
        fadingOut = 1;
        fadeSpeed = kSceneFadeSpeed;
        return;
    }
    ReportScene();
    closed = 1;
}

void CScene::Reactivate()
{
    if (!(screen && screen->keepVisibility))
        RefreshObjects();
    StartAmbient();
}

void CScene::Update(float dt)
{
    emitters.UpdateEmitters(dt);
    if (hintGlow && hintGlowTime > 0.0f) {
        hintGlowTime -= dt;
        if (hintGlowTime <= 0.0f)
            ClearHint();
    }

    // A scene closed while it fades in keeps its fading-in flag; the fade-out alone
    // runs then, so that the close takes its whole fade and reports at its end.
    if (fadingOut) {
        fadeAlpha -= dt * fadeSpeed;
        if (fadeAlpha <= 0.0f) {
            fadeAlpha = 0.0f;
            fadingOut = 0;
            ReportScene();
            closed = 1;
            return;
        }
    } else if (fadingIn) {
        fadeAlpha += dt * fadeSpeed;
        if (fadeAlpha >= 255.0f) {
            fadeAlpha = 0.0f;
            fadingIn = 0;
            ReportScene();
        }
    }

    const std::vector<std::unique_ptr<CGameObject>>& list = Objects();
    if (this != g_CurrentScene) {
        // Video objects keep playing in the scenes below the current one.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->GetTypeTag() == kTagBINK)
                list[i]->Update(dt);
        }
        return;
    }
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Update(dt);
    if (screen)
        screen->Update(dt);
    if (movie && movie->Update(dt)) {
        if (g_SceneManager)
            g_SceneManager->restartMusic = 1;
        if (CEventListener* listener = GameEventListener())
            listener->CompleteEvent("waitfor", "movie");
    }
    sparkleTimer -= dt;
    if (sparkleTimer <= 0.0f) {
        SpawnSparkle();
        sparkleTimer = kSparkleInterval;
    }
}

// ---- drawing -----------------------------------------------------------------------

void CScene::SortByDepth(CGameObject** list, int count)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 1; i < count; ++i) {
            if (list[i]->m_position.z < list[i - 1]->m_position.z) {
                CGameObject* first = list[i - 1];
                list[i - 1] = list[i];
                list[i] = first;
                swapped = true;
            }
        }
    }
}

int CScene::CollectSorted(CGameObject** into, bool clickableOnly) const
{
    int count = 0;
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        if (count >= static_cast<int>(kMaxSceneObjects))
            break;
        if (!object->IsVisible() || (clickableOnly && object->m_ignoreClicks))
            continue;
        into[count++] = object.get();
    }
    SortByDepth(into, count);
    return count;
}

void CScene::Render()
{
    const bool fading = fadingIn || fadingOut;
    if (dimsBelow && g_Interface)
        g_Interface->DrawShade(fading ? static_cast<int>(fadeAlpha * 0.5f) : kShadeAlpha, nullptr);
    if (movie)
        movie->Draw();
    if (movieOnly) {
        texts.Render();
        return;
    }

    CGameObject* sorted[kMaxSceneObjects];
    const int count = CollectSorted(sorted, false);
    if (screen)
        screen->DrawUnder();

    // While a fade runs a close-up draws its objects at the fade alpha; a location
    // hides them below half and then shows them with their own alpha.
    int16_t alphaOverride = kNoOverride;
    if (fading) {
        if (depth > 0)
            alphaOverride = static_cast<int16_t>(TruncateToInt(fadeAlpha));
        else if (fadeAlpha < 128.0f)
            alphaOverride = 0;
    }

    bool overlayDrawn = false;
    for (int i = 0; i < count; ++i) {
        CGameObject* object = sorted[i];
        if (screen && !overlayDrawn && object->m_position.z >= kOverlayDepth &&
            (i == 0 || sorted[i - 1]->m_position.z < kOverlayDepth)) {
            screen->DrawAtOverlayDepth();
            screen->EndClip();
            overlayDrawn = true;
        }
        const int16_t saved = object->m_alpha;
        if (alphaOverride != kNoOverride)
            object->m_alpha = alphaOverride;
        if (alphaOverride > 0)
            object->Draw();
        object->m_alpha = saved;
    }

    if (hintGlow && hintGlowTime > 0.0f) {
        const Vec3 scale = hintGlow->m_scale;
        if (hintGlowTime < 1.0f) {
            hintGlow->m_scale.x *= hintGlowTime;
            hintGlow->m_scale.y *= hintGlowTime;
        }
        hintGlow->DrawAt(hintGlow->m_position.x, hintGlow->m_position.y, hintGlow->m_position.z, -1, 0.0f);
        hintGlow->m_scale = scale;
    }
    emitters.DrawEmitters();
    if (g_Dialogue)
        g_Dialogue->Render();
    if (g_InventoryBar && showsBar && g_SceneManager && g_SceneManager->GetTopVisibleScene() == this)
        g_InventoryBar->Render(this);
    if (screen) {
        screen->DrawOver();
        screen->DrawCompletion();
    }
    texts.Render();
}

void CScene::OnLostDevice()
{
    for (const std::unique_ptr<CGameObject>& object : Objects())
        object->OnLostDevice();
    if (screen)
        screen->OnLostDevice();
    if (movie)
        movie->OnLostDevice();
    if (hintGlow)
        hintGlow->OnLostDevice();
    emitters.OnLostDevice();
}

void CScene::OnResetDevice()
{
    for (const std::unique_ptr<CGameObject>& object : Objects())
        object->OnResetDevice();
    if (screen)
        screen->OnResetDevice();
    if (movie)
        movie->OnResetDevice();
    if (hintGlow)
        hintGlow->OnResetDevice();
    emitters.OnResetDevice();
}

// ---- queries -----------------------------------------------------------------------

int CScene::GetAlpha() const
{
    if (fadingIn || fadingOut)
        return TruncateToInt(fadeAlpha);
    return 255;
}

CGameObject* CScene::PickObject(int x, int y, int index, bool precise)
{
    CGameObject* sorted[kMaxSceneObjects];
    const int count = CollectSorted(sorted, true);
    int hits = 0;
    for (int i = count - 1; i >= 0; --i) {
        CGameObject* object = sorted[i];
        const bool hit = precise ? object->HitTestPixels(x, y, true, true)
                                 : object->HitTest(static_cast<int16_t>(x), static_cast<int16_t>(y), true);
        if (hit && hits++ == index)
            return object;
    }
    return nullptr;
}

CGameObject* CScene::PickItem(int x, int y)
{
    CGameObject* sorted[kMaxSceneObjects];
    const int count = CollectSorted(sorted, false);
    for (int i = count - 1; i >= 0; --i) {
        CGameObject* object = sorted[i];
        if (!object->HitTestPixels(x, y, true, true))
            continue;
        if (object->GetTypeTag() == kTagITEM)
            return object;
        if (object->GetTypeTag() == kTag2DOB && !object->m_ignoreClicks) {
            // A plain picture that does not scroll covers the items below it.
            const CObjSprite* picture = dynamic_cast<const CObjSprite*>(object);
            if (picture && picture->m_scrollDirection == kScrollNone)
                return nullptr;
        }
    }
    return nullptr;
}

CGameObject* CScene::FindObject(const char* text, int index, uint32_t typeTag)
{
    if (!text)
        return nullptr;
    int matches = 0;
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        if (typeTag != 0 && object->GetTypeTag() != typeTag)
            continue;
        const char* name = object->GetObjectName();
        const bool match = ContainsNoCase(object->GetFileName(), text) ||
                           (object->GetTypeTag() == kTagSPOT && name && EqualsNoCase(name, text));
        if (match && matches++ == index)
            return object.get();
    }
    return nullptr;
}

CGameObject* CScene::FindObjectByType(uint32_t tag, int index)
{
    int matches = 0;
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        if (object->GetTypeTag() == tag && matches++ == index)
            return object.get();
    }
    return nullptr;
}

CGameObject* CScene::FindObjectByName(const char* name, int index)
{
    if (!name)
        return nullptr;
    int matches = 0;
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        const char* own = object->GetObjectName();
        if (own && EqualsNoCase(own, name) && matches++ == index)
            return object.get();
    }
    return nullptr;
}

void CScene::RefreshObjects()
{
    const std::vector<std::unique_ptr<CGameObject>>& list = Objects();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->RefreshVisibility();
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsBurningSpot(list[i].get()) && list[i]->IsVisible()) {
            PlaceBurningParticles(list[i].get());
            return;
        }
    }
    StopBurningParticles();
}

void CScene::StoreLastLocation()
{
    const size_t slash = identifier.rfind('\\');
    std::string location = slash == std::string::npos ? identifier : identifier.substr(slash + 1);
    location.resize(location.size() >= 4 ? location.size() - 4 : 0);
    if (location.size() > kMaxLocationName) {
        std::fprintf(stderr, "warning: location \"%s\" is longer than the profile keeps; cut to %zu characters\n",
                     location.c_str(), kMaxLocationName);
        location.resize(kMaxLocationName);
    }
    if (g_GameState)
        g_GameState->SetLastLocation(location.c_str());
}

void CScene::PlayMovie(const char* name)
{
    movie.reset();
    if (g_SoundManager)
        g_SoundManager->StopPlaylist(kMusicGroup);
    movie = std::make_unique<CMovie>();
    movie->Play(name, false);
}

void CScene::CreateScreen()
{
    if (screenSpec.empty())
        return;
    std::string words[4];
    SplitTokens(screenSpec.c_str(), " ", &words[0], &words[1], &words[2], &words[3]);
    for (std::string& word : words) {
        if (word.size() > kMaxScreenWord)
            word.resize(kMaxScreenWord);
    }
    if (screen || words[0].empty())
        return;
    screen = CreateScreenForWord(words[0]);
    if (!screen)
        return;
    const std::string& name = EqualsNoCase(words[0], "puzzle_hog") ? words[1] : words[0];
    screen->Open(name.c_str(), this);
}

// ---- hints, skip, ambient sounds and the idle sparkle ------------------------------

void CScene::StartAmbient()
{
}

void CScene::RunEvent()
{
}

void CScene::ShowHint(CGameObject* object, const char* glowName)
{
}

void CScene::ClearHint()
{
}

void CScene::Skip()
{
}

void CScene::PlaceBurningParticles(CGameObject* object)
{
}

void CScene::StopBurningParticles()
{
}

void CScene::SpawnSparkle()
{
}
