// The scene at run time: starting, closing and reactivating it with its fades, the
// frame update, drawing in depth order with the screen's layers and the fade's alpha
// override, and the picking and search queries.
#include "scene/scene.h"

#include <algorithm>
#include <cstdio>

#include "base/eventlistener.h"
#include "base/warning.h"
#include "objects/gameobject.h"
#include "objects/objhotspot.h"
#include "objects/objparticles.h"
#include "objects/objsprite.h"
#include "files/helpers.h"
#include "files/random.h"
#include "files/texttable.h"
#include "scene/movie.h"
#include "scene/puzzle.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace {

// An alpha override of 255 means that objects keep their own alpha. The 255 that Close starts a
// fade-out with therefore reads as no override until the first step lowers it.
constexpr int16_t kNoOverride = 255;
constexpr int kShadeAlpha = 128;
constexpr size_t kMaxLocationName = 15; // the profile's field holds 16 bytes
constexpr size_t kMaxScreenWord = 31;
constexpr int kMusicGroup = 1;
constexpr int kEffectsGroup = 0;
constexpr int kAmbientGroup = 4;

const char kBurningTexture[] = "scenes\\effects\\particles\\chunky_burning.tga";
const char kHintRingTexture[] = "scenes\\effects\\particles\\tri_red.tga";
const char kSparkleTexture[] = "scenes\\effects\\particles\\partic19.tga";
const char kHintSound[] = "sounds\\hint.ogg";
constexpr float kHintGlowSeconds = 11.0f;
constexpr int kMinHintRadius = 35;
constexpr int kMaxHintRadius = 100;
constexpr int kMinHintParticles = 12;
constexpr int kMaxHintParticles = 50;
constexpr size_t kGlowPathSize = 260; // the path holds at most 259 characters

// The first pair, in file order, whose condition holds (an empty one holds).
const ScenePair* FirstHolding(const std::vector<ScenePair>& pairs)
{
    // File order is the priority: a later pair is reached only when every earlier one fails. The
    // pointer returned points into the list and holds only while that list is unchanged.
    for (const ScenePair& pair : pairs) {
        if (EvaluateCondition(pair.condition.c_str()))
            return &pair;
    }
    return nullptr;
}

void QueueScript(const std::string& commands)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(commands.c_str(), nullptr);
}

bool ScreenFadeIdle()
{
    // Without an interface there is no screen fade to wait for, so scenes may fade at once.
    return !g_Interface || g_Interface->IsScreenFadeIdle();
}

bool IsBurningSpot(CGameObject* object)
{
    if (object->GetTypeTag() != kTagSPOT)
        return false;
    const CObjHotSpot* spot = dynamic_cast<const CObjHotSpot*>(object);
    return spot && spot->MarksBurningPlace();
}

// Objects() returns a reference, so a scene without an object list needs an empty one that
// outlives the call.
const std::vector<std::unique_ptr<CGameObject>> kNoObjects;

} // namespace

CScene::CScene()
{
    // The list deletes a hint ring that has run out on its own; the scene must not
    // touch it after that.
    emitters.SetDeleteListener([this](const CBaseEmitter* gone) {
        // The listener hears of every emitter the list deletes, so the address is compared first;
        // sparkles go by without touching the hint.
        if (gone == hintRing)
            hintRing = nullptr;
    });
    // The burning particles are always at hand; a "particles" hot spot places them.
    burningEmitter = new CBoxEmitter(400.0f, 300.0f, 100.0f, 100.0f);
    burningEmitter->Init(kBurningTexture, 1000, 0.05f, 2.0f, 1.0f);
    burningEmitter->SetSize(25.0f, true, true, true, false);
    burningEmitter->SetFade(true, true);
    burningEmitter->SetSpin(1.0f, true);
    burningEmitter->SetLifetime(0.35f, 0.35f);
    burningEmitter->SetEmitting(false);
    // The scene keeps a bare pointer to this emitter, and the delete listener clears only
    // hintRing, so the list must not drop it while it is idle.
    burningEmitter->persistent = 1;
    emitters.AddEmitter(burningEmitter);
}

CScene::~CScene()
{
    // The screen goes first: it holds a bare pointer back to this scene and may refer to its
    // objects.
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
    // The listener is taken off before the emitters are deleted, so that no deletion calls back
    // into a scene that is half gone.
    emitters.SetDeleteListener(nullptr);
    emitters.DeleteEmitters();
}

const std::vector<std::unique_ptr<CGameObject>>& CScene::Objects() const
{
    return objects ? objects->Objects() : kNoObjects;
}

// Tells the listener once for each Start or Close that asked for a report. The flag is cleared
// before the call, so a listener that leads back into this scene cannot make it report twice.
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
    // The wish to report is stored first, because either path below may use it: with a fade,
    // Update reports when the alpha reaches 255; without one, the report goes out here, before the
    // ambient loops, the start script and the screen are set up.
    reportScene = report ? 1 : 0;
    if (fadeIn && ScreenFadeIdle()) {
        fadeSpeed = kSceneFadeSpeed;
        fadeAlpha = 0.0f;
        fadingIn = 1;
    } else {
        ReportScene();
    }
    // Only a scene at the bottom of the stack that shows the bar becomes the last location;
    // close-ups and menus leave the stored one as it was.
    if (showsBar && depth == 0)
        StoreLastLocation();
    StartAmbient();
    RefreshObjects();
    RunEvent();
    CreateScreen();
}

// Closing only marks the scene, and nothing is freed here. With a fade, Update lowers the alpha
// from 255 to 0, which takes 255 / kSceneFadeSpeed seconds, and then reports and sets closed;
// without one, both happen at once.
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

// Unlike Start, this does not queue the start script, report, or make the screen again; it only
// brings visibility and ambient loops up to date with the game's present state. A screen with
// keepVisibility keeps its objects as they were left.
void CScene::Reactivate()
{
    if (!(screen && screen->keepVisibility))
        RefreshObjects();
    StartAmbient();
}

// Emitters, hint timing and fades advance in every scene that is updated. The objects (but for
// videos), screen, movie and sparkle advance only in the current one.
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
            // Once closed, the scene does nothing more in this step, so no object or screen acts
            // after the report.
            return;
        }
    } else if (fadingIn) {
        fadeAlpha += dt * fadeSpeed;
        if (fadeAlpha >= 255.0f) {
            // The alpha left here is not used, since GetAlpha, FadeAlphaOverride and Render read
            // fadeAlpha only while a fade flag is set.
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
    // Index and size are read anew on each turn, so a list that grows during an object's Update
    // does not break the walk as it would break a held iterator.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Update(dt);
    // The screen steps after the objects and so sees their state of this frame.
    if (screen)
        screen->StepFrame(dt);
    // The movie's Update also returns true when it could not start, so a script that waits for a
    // movie goes on instead of hanging on a missing file.
    if (movie && movie->Update(dt)) {
        if (g_SceneManager)
            g_SceneManager->restartMusic = 1;
        if (CEventListener* listener = GameEventListener())
            listener->CompleteEvent("waitfor", "movie");
    }
    sparkleTimer -= dt;
    if (sparkleTimer <= 0.0f) {
        SpawnSparkle();
        // The timer starts again even when no object qualified, so the next try comes a full
        // interval later.
        sparkleTimer = kSparkleInterval;
    }
}

// ---- drawing -----------------------------------------------------------------------

void CScene::SortByDepth(CGameObject** list, int count)
{
    // Neighbours swap only when the later one is strictly lower, so objects of equal depth keep
    // their file order and the later one is drawn on top. Depths 30, 10, 20 become 10, 20, 30 in
    // the first pass, and the second pass, without a swap, ends the loop.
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

// The caller's array must have room for kMaxSceneObjects pointers. Only objects that pass the
// filter count towards the limit; those past it in file order are left out.
int CScene::CollectVisible(CGameObject** into, bool clickableOnly) const
{
    int count = 0;
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        if (count >= static_cast<int>(kMaxSceneObjects))
            break;
        if (!object->IsVisible() || (clickableOnly && object->m_ignoreClicks))
            continue;
        into[count++] = object.get();
    }
    return count;
}

// Lowest depth comes first: drawing walks the result forwards, and picking walks it backwards to
// meet the topmost object first.
int CScene::CollectSorted(CGameObject** into, bool clickableOnly) const
{
    const int count = CollectVisible(into, clickableOnly);
    SortByDepth(into, count);
    return count;
}

// Gives 0 for hidden, kNoOverride for the object's own alpha, or the alpha to draw with. At a fade
// alpha of 100.7 a close-up (depth above 0) gets 100 and a location 0; at 140 the location gets
// kNoOverride.
int16_t CScene::FadeAlphaOverride() const
{
    // While a fade runs a close-up draws its objects at the fade alpha; a location
    // hides them below half and then shows them with their own alpha.
    if (!fadingIn && !fadingOut)
        return kNoOverride;
    if (depth > 0)
        return static_cast<int16_t>(TruncateToInt(fadeAlpha));
    return fadeAlpha < 128.0f ? 0 : kNoOverride;
}

// Hands the frame the particle systems that Render would draw, with the alpha it would use, and
// tells whether any was added. The tests for movieOnly, the override and visibility must stay in
// step with Render, or the frame would hold systems that are not drawn.
bool CScene::GatherParticleSystems(CParticleFrame* frame) const
{
    const int16_t alphaOverride = FadeAlphaOverride();
    if (movieOnly || alphaOverride <= 0)
        return false;
    CGameObject* visible[kMaxSceneObjects];
    const int count = CollectVisible(visible, false);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (visible[i]->GetTypeTag() != kTagPART)
            continue;
        auto* system = static_cast<CObjParticles*>(visible[i]);
        // Add stands left of the ||, so it is called for every system; the other way round, the
        // first success would skip the rest.
        any = frame->Add(system, alphaOverride != kNoOverride ? alphaOverride : system->m_alpha) || any;
    }
    return any;
}

// Warns once in the scene's life, as the overload may come back every frame. The count is told in
// screens of 1024 x 768: 7864320 pixels are 10 screens.
void CScene::TellParticleBudget(double framePixels)
{
    if (m_toldParticleBudget)
        return;
    m_toldParticleBudget = true;
    Warn(WarnArea::kScene, "scene \"%s\": the particle systems of the frame would cover %.3g screens; each is "
                           "drawn smaller, to 8 in all",
         identifier.c_str(), framePixels / (1024.0 * 768.0));
}

// The order of the calls is the order of the layers, from the shade and the movie at the bottom to
// the texts on top. Moving a call changes what covers what.
void CScene::Render()
{
    const bool fading = fadingIn || fadingOut;
    // During a fade the shade follows at half the fade alpha, so at 255 it reaches 127 and meets
    // the steady value of 128 almost without a step.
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
    // The screen may clip the viewport to its board here. The clip then holds for the objects
    // drawn below kOverlayDepth and is lifted at the first one at or above it.
    if (screen)
        screen->DrawUnder();

    const int16_t alphaOverride = FadeAlphaOverride();

    bool overlayDrawn = false;
    for (int i = 0; i < count; ++i) {
        CGameObject* object = sorted[i];
        // The list is sorted, so this is true just once, at the first object of the overlay depth
        // or more. The test for i == 0 keeps sorted[i - 1] inside the array.
        if (screen && !overlayDrawn && object->m_position.z >= kOverlayDepth &&
            (i == 0 || sorted[i - 1]->m_position.z < kOverlayDepth)) {
            screen->DrawAtOverlayDepth();
            screen->EndClip();
            overlayDrawn = true;
        }
        // The override is lent to the object for the draw only; without the restore, a fade would
        // wipe out the object's own alpha for good.
        const int16_t saved = object->m_alpha;
        if (alphaOverride != kNoOverride)
            object->m_alpha = alphaOverride;
        if (alphaOverride > 0)
            object->Draw();
        object->m_alpha = saved;
    }

    if (hintGlow && hintGlowTime > 0.0f) {
        // In the last second the glow shrinks with the time left, so at 0.5 seconds it is half its
        // size. The full scale is put back after drawing, or each frame would shrink the already
        // shrunken picture.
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
    // Several scenes of the stack may show the bar, but only the topmost visible one draws it.
    if (g_InventoryBar && showsBar && g_SceneManager && g_SceneManager->GetTopVisibleScene() == this)
        g_InventoryBar->Render(this);
    if (screen) {
        screen->DrawOver();
        screen->DrawCompletion();
    }
    texts.Render();
}

// Hidden objects are told as well, since they may be shown after the device is back. Whatever is
// added here needs its counterpart in OnResetDevice.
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

// Reaches the same owners in the same order as OnLostDevice, so that each one told of the loss is
// also told of the reset.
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
    // The fade alpha counts only while a fade runs; at rest the scene is fully opaque, whatever
    // fadeAlpha holds.
    if (fadingIn || fadingOut)
        return TruncateToInt(fadeAlpha);
    return 255;
}

// Walks from the topmost clickable object down and returns hit number index, counted from 0: index
// 0 is the object on top at the point, index 1 the next one under it. Null when fewer objects are
// hit. The precise test goes by pixels, the other by the object's coarser shape in 16-bit
// coordinates.
CGameObject* CScene::PickObject(int x, int y, int index, bool precise)
{
    CGameObject* sorted[kMaxSceneObjects];
    const int count = CollectSorted(sorted, true);
    int hits = 0;
    for (int i = count - 1; i >= 0; --i) {
        CGameObject* object = sorted[i];
        const bool hit = precise ? object->HitTestPixels(x, y, true, true)
                                 : object->HitTest(static_cast<int16_t>(x), static_cast<int16_t>(y), true);
        // The && lets hits grow only on a real hit, so missed objects do not use up an index.
        if (hit && hits++ == index)
            return object;
    }
    return nullptr;
}

// Finds the topmost item at the point. Objects that ignore clicks are collected too, so an item
// among them can still be found, while a picture among them covers nothing. Hot spots and
// scrolling pictures let the search pass through.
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

// Matches text inside the file name or, for a hot spot, against its whole name, both without
// regard to case. A typeTag of 0 admits every type, and index picks among the matches in file
// order, from 0. Hidden objects are found as well.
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
        // The type is tested first, so only objects of that type count towards index.
        if (object->GetTypeTag() == tag && matches++ == index)
            return object.get();
    }
    return nullptr;
}

// Compares the whole object name, for objects of every type, where FindObject also accepts a part
// of the file name. Objects without a name are passed over.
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
    // Every visibility is settled before the search below, which relies on IsVisible.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->RefreshVisibility();
    for (size_t i = 0; i < list.size(); ++i) {
        // There is one burning emitter for the whole scene, so the first visible burning spot in
        // file order gets it. When none is left, the emission stops.
        if (IsBurningSpot(list[i].get()) && list[i]->IsVisible()) {
            PlaceBurningParticles(list[i].get());
            return;
        }
    }
    StopBurningParticles();
}

void CScene::StoreLastLocation()
{
    // The name is what follows the last backslash, without its last four characters, meant for a
    // dot and a three-letter extension: ten characters keep their first six. A name shorter than
    // four becomes empty.
    const size_t slash = identifier.rfind('\\');
    std::string location = slash == std::string::npos ? identifier : identifier.substr(slash + 1);
    location.resize(location.size() >= 4 ? location.size() - 4 : 0);
    if (location.size() > kMaxLocationName) {
        Warn(WarnArea::kScene, "location \"%s\" is longer than the profile keeps; cut to %zu characters",
             location.c_str(), kMaxLocationName);
        location.resize(kMaxLocationName);
    }
    if (g_GameState)
        g_GameState->SetLastLocation(location.c_str());
}

// Returns the reason as text, or null when the scene can stand as a location.
const char* CScene::WhyNotALocation() const
{
    if (!showsBar)
        return "it does not show the bar";
    if (dimsBelow)
        return "it is a popup over another scene";
    // Alone at depth 0 its close would be refused, and the player kept in it.
    const auto closes = [](const std::string& script) { return CommandListHas(script, "scene", "close"); };
    // Conditions are not evaluated here: a script that does not run now may run later, so its mere
    // presence counts.
    for (const std::vector<ScenePair>* list : {&startList, &hintList, &skipList}) {
        for (const ScenePair& pair : *list) {
            if (closes(pair.text))
                return "a script of its own closes it";
        }
    }
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        if (object->m_defaultAction && closes(*object->m_defaultAction))
            return "an action of its own closes it";
        for (const ConditionPair& pair : object->m_actionPairs) {
            if (closes(pair.value))
                return "an action of its own closes it";
        }
    }
    return nullptr;
}

void CScene::PlayMovie(const char* name)
{
    // Destroying the old movie stops its clip and its soundtrack.
    movie.reset();
    // The music stays silent for the movie; Update asks the scene manager to restart it when the
    // movie ends.
    if (g_SoundManager)
        g_SoundManager->StopPlaylist(kMusicGroup);
    movie = std::make_unique<CMovie>();
    // The result can be ignored, because a movie that failed to start counts as ended in the
    // scene's next update.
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
    // An existing screen is kept, so a second call makes nothing new.
    if (screen || words[0].empty())
        return;
    screen = CSceneManager::CreateScreen(words[0]);
    if (!screen)
        return;
    // For most screens the first word is both kind and name. With "puzzle_hog kitchen" the kind is
    // puzzle_hog and the name passed to Open is "kitchen", under which its save slot is looked up
    // and its solved event posted.
    const std::string& name = EqualsNoCase(words[0], "puzzle_hog") ? words[1] : words[0];
    screen->Open(name.c_str(), this);
}

// ---- hints, skip, ambient sounds and the idle sparkle ------------------------------

void CScene::StartAmbient()
{
    if (!g_SoundManager)
        return;
    // Every loop that holds, not only the first.
    std::vector<std::string> loops;
    for (const ScenePair& pair : ambientList) {
        // The conditions are tested at each Start and Reactivate, so the ambience follows what has
        // changed in the game meanwhile.
        if (EvaluateCondition(pair.condition.c_str()))
            loops.push_back(pair.text);
    }
    g_SoundManager->PauseGroup(kAmbientGroup);
    // The loops this scene does not name go before its own start, so that the group's
    // limit counts none of them; a loop the previous scene left paused is resumed
    // where it was.
    g_SoundManager->PurgeGroupExcept(kAmbientGroup, loops);
    for (const std::string& loop : loops)
        g_SoundManager->Play(loop.c_str(), kAmbientGroup, true, true, false);
    g_SoundManager->PurgeGroup(kAmbientGroup);
}

void CScene::RunEvent()
{
    // Only the first pair that holds is queued; the others are not run after it.
    if (const ScenePair* pair = FirstHolding(startList))
        QueueScript(pair->text);
}

// With a null command the call only asks whether a hint exists. Otherwise *command is always
// written, and is empty when no pair holds, so no old text remains in it.
bool CScene::GetHintCommand(std::string* command) const
{
    const ScenePair* pair = FirstHolding(hintList);
    if (command)
        *command = pair ? pair->text : std::string();
    return pair != nullptr;
}

bool CScene::GetSkipCommand(std::string* command) const
{
    const ScenePair* pair = FirstHolding(skipList);
    if (command)
        *command = pair ? pair->text : std::string();
    return pair != nullptr;
}

// Three answers in order of preference: the scene's hint, the offer to skip when there is only a
// skip command, and otherwise a line saying there is nothing. Only the first can use up the
// charge.
void CScene::OnHintButton()
{
    if (this != g_CurrentScene)
        return;
    std::string command;
    // Whether the hint would give anything is asked before it is queued, so the answer comes from
    // the state in which the player pressed the button.
    if (GetHintCommand(&command)) {
        // A hint that finds nothing to point at only says so, and costs nothing.
        const bool givesNothing = g_EventLoop && g_EventLoop->HintGivesNothing(command.c_str());
        QueueScript(command);
        if (g_GameState && !givesNothing)
            g_GameState->hintCharge = 0.0f;
    } else if (GetSkipCommand(nullptr)) {
        QueueScript("scene open ui_yesno nohintskip"); // the charge is kept
    } else {
        QueueScript("conv gen_nothing");
    }
}

void CScene::Skip()
{
    if (this != g_CurrentScene)
        return;
    std::string command;
    if (GetSkipCommand(&command))
        QueueScript(command);
}

void CScene::ShowHint(CGameObject* object, const char* glowName)
{
    if (!object)
        return;
    if (g_SoundManager)
        g_SoundManager->Play(kHintSound, kEffectsGroup, false, false, false);

    // The box: the polygon's bounds, else the hit rectangle, else the image. Its sides
    // are kept in 16 bits, as the hints were tuned; the corners come from the file as
    // any 32-bit numbers, so the sums are taken in 64 bits.
    int16_t w = 0, h = 0;
    int64_t cx = 0, cy = 0;
    const bool polygon = !object->m_polygon.empty();
    if (polygon || !object->m_hitRect.IsEmpty()) {
        Rect bounds = object->m_hitRect;
        if (polygon)
            object->GetPolygonBounds(&bounds);
        w = static_cast<int16_t>(bounds.Width());
        h = static_cast<int16_t>(bounds.Height());
        cx = int64_t(bounds.left) + w / 2;
        cy = int64_t(bounds.top) + h / 2;
    } else {
        w = object->m_width;
        h = object->m_height;
        // The position is the image's top left corner, so half the size is added to reach the
        // centre.
        cx = TruncateToInt(object->m_position.x + w / 2);
        cy = TruncateToInt(object->m_position.y + h / 2);
    }
    // The full height against the half width, as the hints were tuned.
    int radius = w / 2;
    if (h > radius)
        radius = h;
    // Bounds from (100, 200) to (180, 260) give w 80, h 60 and the centre (140, 230). Half the
    // width is 40, the height of 60 is larger, and 60 lies within the limits. The ring then gets
    // 60 / 3 = 20 particles.
    radius = std::clamp(radius, kMinHintRadius, kMaxHintRadius);
    const int particles = std::clamp(radius / 3, kMinHintParticles, kMaxHintParticles);

    // The earlier hint goes before the new one is stored, so that at most one ring and one glow
    // belong to the scene.
    ClearHint();

    auto* ring = new CCircleEmitter(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(radius));
    ring->evenSpacing = 1;
    ring->Init(kHintRingTexture, particles, 0.0f, static_cast<float>(particles), 0.0f);
    ring->SetSize(25.0f, false, false, false, false);
    ring->SetFlags(true, false, true);
    ring->SetSpin(2.25f, true);
    ring->SetLifetime(10.0f, 0.0f);
    ring->Emit();
    emitters.AddEmitter(ring);
    // The list owns the ring from here on. This pointer only watches it and is cleared by the
    // delete listener or by ClearHint.
    hintRing = ring;

    if (!glowName || !*glowName)
        return;
    char path[kGlowPathSize];
    // An overlong name is cut to the buffer and still ends in a zero; without a game state, node 0
    // is used.
    std::snprintf(path, sizeof path, "scenes\\node%d\\items\\%s_glow.png", g_GameState ? g_GameState->GetNode() : 0,
                  glowName);
    hintGlow = std::make_unique<CObjSprite>();
    hintGlow->Load(path);
    hintGlow->m_glow = 1;
    hintGlow->m_position.x = static_cast<float>(cx - hintGlow->m_width / 2);
    hintGlow->m_position.y = static_cast<float>(cy - hintGlow->m_height / 2);
    // A picture that did not load has no size and shows nothing; no scale from it.
    const int larger = std::max(hintGlow->m_width, hintGlow->m_height);
    if (larger > 0) {
        // The larger side is scaled to the radius plus 25: for a radius of 60 and a picture 170
        // wide, 85 / 170 = 0.5. One factor for both axes keeps the picture's proportions.
        const float scale = static_cast<float>(radius + 25) / static_cast<float>(larger);
        hintGlow->m_scale.x = scale;
        hintGlow->m_scale.y = scale;
    }
    // The time is set even when the picture did not load; Update then runs it down and clears the
    // hint as usual.
    hintGlowTime = kHintGlowSeconds;
}

void CScene::ClearHint()
{
    // The list owns the ring, so it is switched off here, not deleted. Dropping the pointer at
    // once also keeps its later deletion from clearing a newer ring stored in hintRing.
    if (hintRing) {
        hintRing->enabled = 0; // the list deletes it in its next update
        hintRing = nullptr;
    }
    hintGlow.reset();
    hintGlowTime = 0.0f;
}

void CScene::PlaceBurningParticles(CGameObject* object)
{
    // An emitter that already burns stays as it is, so repeated refreshes neither move it nor
    // advance it again.
    if (!burningEmitter || !object || burningEmitter->emitting)
        return;
    // The hit rectangle first here, the polygon only when the rectangle is empty.
    Rect box = object->m_hitRect;
    if (box.IsEmpty())
        object->GetPolygonBounds(&box);
    const int64_t w = box.Width(), h = box.Height(); // corners are any 32-bit numbers
    // The emitter takes a centre and half sizes: a box from 100 to 300 across gives the centre 200
    // and the half width 100.
    burningEmitter->SetPosition(static_cast<float>(box.left + w / 2), static_cast<float>(box.top + h / 2));
    burningEmitter->halfWidth = static_cast<float>(w / 2);
    burningEmitter->halfHeight = static_cast<float>(h / 2);
    burningEmitter->SetEmitting(true);
    // Already burning when first drawn.
    burningEmitter->AdvanceEmission(0.5f, true);
}

void CScene::StopBurningParticles()
{
    // The particles already out live out their time.
    if (burningEmitter)
        burningEmitter->SetEmitting(false);
}

void CScene::SparkleCandidates(std::vector<CGameObject*>* candidates)
{
    candidates->clear();
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        // A candidate needs a shape of its own, polygon or hit rectangle; burning spots are left
        // out, as they already carry particles.
        if (!object->IsVisible() || (object->m_polygon.empty() && object->m_hitRect.IsEmpty()) ||
            IsBurningSpot(object.get()))
            continue;
        // Look, take, use, puzzle and talk: not the navigation cursors.
        switch (object->GetCursor()) {
        case 1: case 2: case 9: case 10: case 13:
            candidates->push_back(object.get());
            break;
        default:
            break;
        }
    }
}

void CScene::SpawnSparkle()
{
    if (!screenSpec.empty())
        return; // no sparkle over menus, dialogs and puzzles
    std::vector<CGameObject*> candidates;
    SparkleCandidates(&candidates);
    if (candidates.empty())
        return;
    // A random number is drawn only when there is a choice. The remainder keeps the index in
    // range: 7 with 3 candidates picks number 1.
    CGameObject* chosen =
        candidates.size() == 1 ? candidates[0] : candidates[static_cast<size_t>(GameRandom()) % candidates.size()];
    int16_t x = 0, y = 0;
    chosen->GetCenter(&x, &y);
    auto* sparkle = new CCircleEmitter(x, y, 10.0f);
    sparkle->Init(kSparkleTexture, 1, 10.0f, 1.0f, 0.0f);
    sparkle->SetSize(50.0f, false, true, true, true);
    sparkle->SetSpin(2.0f, false);
    sparkle->SetLifetime(3.0f, 0.0f);
    // Steady emission is off, so the sparkle comes from the single Emit call alone.
    sparkle->SetEmitting(false);
    sparkle->Emit();
    // The list owns the sparkle, and the scene keeps no pointer to it, so nothing needs clearing
    // when it is deleted.
    emitters.AddEmitter(sparkle);
}
