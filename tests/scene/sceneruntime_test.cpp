// The scene at run time, with objects and a screen that log what the scene does to
// them: drawing order, the screen's layers, the fade's alpha override, starting and
// closing with their fades and reports, the frame update, picking and searching,
// the visibility refresh and the last location.
#include <memory>
#include <gtest/gtest.h>

#include "objects/objhotspot.h"
#include "objects/objitem.h"
#include "objects/objsprite.h"
#include "scene/movie.h"
#include "scene/scenemanager.h"
#include "scene_fixture.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sprite_images.h"
#include "state/gamestate.h"
#include "support/managers.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

// The object is created here as a CLoggingObject, which is what makes the cast back from Adopt's
// result valid. The returned pointer is only borrowed, so use it while the scene still holds the
// object. The object keeps a pointer to the log, so the tests declare the log before the scene and
// it is destroyed after it.
CLoggingObject* Add(CScene& scene, std::string& log, const std::string& label, float depth, uint32_t tag = kTag2DOB)
{
    return static_cast<CLoggingObject*>(Adopt(scene, std::make_unique<CLoggingObject>(&log, label, tag, depth)));
}

// Runs the scene's update until its fade ends; the number of frames it took.
int FramesUntil(CScene& scene, const std::function<bool()>& done, float dt = 0.016f)
{
    // The condition is checked after each update, so the smallest result is 1. The limit of 200
    // frames keeps a fade that does not end from hanging the test.
    for (int frame = 1; frame <= 200; ++frame) {
        scene.Update(dt);
        if (done())
            return frame;
    }
    // No real frame count is negative, so a comparison with an expected count fails.
    return -1;
}

} // namespace

// Each drawn object appends its label and the alpha it was drawn with, so one string shows both
// the order and the alpha.
TEST(SceneRender, DepthOrderKeepsFileOrderForEqualDepths)
{
    std::string log;
    CScene scene;
    CLoggingObject* a = Add(scene, log, "A", 0);
    Add(scene, log, "B", 10);
    Add(scene, log, "C", 0);
    Add(scene, log, "D", -5);
    // Depth 1 would put this object between C and B. Its absence from the log shows that hidden
    // objects are skipped.
    Add(scene, log, "hidden", 1)->m_visible = 0;
    scene.Render();
    EXPECT_EQ(log, "D@255 A@255 C@255 B@255 ");
    // A moves up to B's depth: it still comes before B, which is later in the file.
    log.clear();
    // Only the position changes, with no call to tell the scene about it, so the next render has
    // to work out the order again from the current depths.
    a->m_position.z = 10;
    scene.Render();
    EXPECT_EQ(log, "D@255 C@255 A@255 B@255 ");
}

TEST(SceneRender, ScreenLayersUnderBeforeDepth4000AndOver)
{
    struct Case {
        const char* what;
        std::vector<float> depths; // objects A, B, C... in file order
        const char* expected;
    };
    // The third row, traced: A is at 5000, B at 0, C at 4000.5 and D at 100, so the order by depth
    // is B, D, C, A. C is the first to reach 4000, so the overlay and endclip layers come just
    // before it.
    const Case cases[] = {
        {"no object at 4000 or more", {0, 3999}, "under A@255 B@255 over completion "},
        {"the first object is at 4000", {4000, 5000}, "under overlay endclip A@255 B@255 over completion "},
        {"before the first at 4000 or more", {5000, 0, 4000.5f, 100}, "under B@255 D@255 overlay endclip C@255 A@255 over completion "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        CScene scene;
        // Labels follow the order of adding, so a letter in the log also tells the object's place
        // in the file.
        for (size_t i = 0; i < c.depths.size(); ++i)
            Add(scene, log, std::string(1, char('A' + i)), c.depths[i]);
        auto screenOwned = std::make_unique<CLoggingScreen>(&log);
        scene.screen = std::move(screenOwned);
        scene.Render();
        EXPECT_EQ(log, c.expected);
        scene.screen.reset();
    }
    // A hidden object at 4000 does not call the overlay layer.
    std::string log;
    CScene scene;
    Add(scene, log, "A", 0);
    // This is the only object past the threshold, so with it hidden neither overlay nor endclip
    // may appear in the log.
    Add(scene, log, "B", 4500)->m_visible = 0;
    auto screenOwned = std::make_unique<CLoggingScreen>(&log);
    scene.screen = std::move(screenOwned);
    scene.Render();
    EXPECT_EQ(log, "under A@255 over completion ");
    scene.screen.reset();
}

// While a fade runs, a close-up draws its objects at the fade alpha; a location
// draws nothing below half and then its objects' own alpha.
TEST(SceneRender, FadeAlphaOverride)
{
    struct Case {
        const char* what;
        int16_t depth;
        bool fadingIn, fadingOut;
        float alpha;
        const char* expected;
    };
    // The limit for a location is compared on the float: 127.9 draws nothing, 128 draws. A
    // close-up cuts the fraction off, so 100.7 is drawn as 100, and at 0 it skips the draw instead
    // of drawing at alpha 0.
    const Case cases[] = {
        {"idle", 0, false, false, 0, "A@200 "},
        {"location fading in below 128", 0, true, false, 127.9f, ""},
        {"location fading in at 128", 0, true, false, 128, "A@200 "},
        {"location fading out below 128", 0, false, true, 100, ""},
        {"location fading out above", 0, false, true, 200, "A@200 "},
        {"close-up fading in", 1, true, false, 100.7f, "A@100 "},
        {"close-up fading out", 2, false, true, 250, "A@250 "},
        {"close-up at alpha 0", 1, true, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        CScene scene;
        CLoggingObject* a = Add(scene, log, "A", 0);
        // An own alpha of 200 differs from the 100 and 250 that the close-up rows expect, so the
        // log shows which of the two alphas was used.
        a->m_alpha = 200;
        scene.depth = c.depth;
        scene.fadingIn = c.fadingIn;
        scene.fadingOut = c.fadingOut;
        scene.fadeAlpha = c.alpha;
        scene.Render();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(a->m_alpha, 200) << "the object's own alpha is back";
        // Outside a fade the scene reports 255 whatever is left in fadeAlpha; the idle row has 0
        // there.
        EXPECT_EQ(scene.GetAlpha(), c.fadingIn || c.fadingOut ? static_cast<int>(c.alpha) : 255);
    }
}

TEST(SceneLifecycle, StartFadesInAndReportsAtTheEnd)
{
    CScene scene;
    scene.Start(true, true);
    EXPECT_TRUE(scene.fadingIn);
    EXPECT_EQ(scene.GetAlpha(), 0);
    // 255 alpha units at 500 a second: 0.51 s, the 32nd frame of 16 ms.
    EXPECT_EQ(FramesUntil(scene, [&] { return !scene.reportScene; }), 32);
    EXPECT_FALSE(scene.fadingIn);
    EXPECT_EQ(scene.GetAlpha(), 255);

    // While the screen is black nothing fades and the report is made at once.
    Installed<CInterface> interface;
    // With the interface in this mode the Start and Close below take full effect inside the call.
    // That is why no Update stands between them and their checks.
    interface.screenFadeMode = ScreenFade::ToBlack;
    CScene black;
    black.Start(true, true);
    EXPECT_FALSE(black.fadingIn);
    EXPECT_FALSE(black.reportScene);
    black.Close(true, true);
    EXPECT_TRUE(black.closed);
    EXPECT_FALSE(black.fadingOut);
}

// Counts object updates over a whole fade-out to pin down what the closing frame does.
TEST(SceneLifecycle, AFadeOutEndsClosedAndThatFrameUpdatesNoObject)
{
    std::string log;
    CScene scene;
    // Without this the scene would not be the current one, its picture objects would get no
    // updates, and the count at the end would mean nothing.
    CurrentScene current(&scene);
    CLoggingObject* a = Add(scene, log, "A", 0);
    scene.Close(true, true);
    EXPECT_TRUE(scene.fadingOut);
    EXPECT_EQ(scene.GetAlpha(), 255);
    const int frames = FramesUntil(scene, [&] { return scene.closed != 0; });
    EXPECT_EQ(frames, 32);
    EXPECT_FALSE(scene.reportScene);
    // The frame that finishes the fade closes the scene before its objects get their turn: 32
    // frames, 31 object updates.
    EXPECT_EQ(a->updates, frames - 1);
}

// Closing a scene that is still fading in runs the whole fade-out, and only that: the
// fade-in must not end on the spot and report the close early.
TEST(SceneLifecycle, ClosedWhileFadingInRunsOnlyTheFadeOut)
{
    CScene scene;
    scene.Start(true, false);
    // 0.2 s at 500 a second brings the fade-in to about alpha 100, well short of its end.
    scene.Update(0.2f);
    ASSERT_TRUE(scene.fadingIn);
    scene.Close(true, true);
    scene.Update(0.016f);
    // The fade-out starts from full alpha, not from the 100 reached so far. One frame of 16 ms
    // takes off 8, which leaves 247.
    EXPECT_NEAR(scene.fadeAlpha, 255.0f - 8.0f, 0.01f);
    EXPECT_FALSE(scene.closed);
    EXPECT_TRUE(scene.reportScene);
    // One frame of the fade-out has already run. The remaining 247 units at 8 a frame need 31
    // more, which makes the same 32 as an undisturbed fade-out.
    EXPECT_EQ(FramesUntil(scene, [&] { return scene.closed != 0; }), 31);
    EXPECT_FALSE(scene.reportScene);
}

// The same scene is updated first while covered and then as the current one, and the counters are
// compared after each step.
TEST(SceneLifecycle, CurrentSceneUpdatesEverythingScenesBelowOnlyTheirVideos)
{
    std::string log;
    CScene below, top;
    CLoggingObject* picture = Add(below, log, "picture", 0, kTag2DOB);
    CLoggingObject* video = Add(below, log, "video", 0, kTagBINK);
    auto screenOwned = std::make_unique<CLoggingScreen>(&log);
    CLoggingScreen& screen = *screenOwned;
    below.screen = std::move(screenOwned);
    below.Start(true, false);
    {
        // The inner block limits how long the other scene counts as the current one.
        CurrentScene current(&top);
        below.Update(0.1f);
    }
    EXPECT_EQ(picture->updates, 0);
    EXPECT_EQ(video->updates, 1);
    EXPECT_EQ(screen.updates, 0);
    // The fade advances by 0.1 s at 500 a second, which is 50, although the scene is covered.
    EXPECT_NEAR(below.fadeAlpha, 50.0f, 0.01f) << "its fade goes on";
    {
        CurrentScene current(&below);
        below.Update(0.1f);
    }
    EXPECT_EQ(picture->updates, 1);
    // The video was updated in both steps, the picture and the screen only in the second.
    EXPECT_EQ(video->updates, 2);
    EXPECT_EQ(screen.updates, 1);
    below.screen.reset();
}

TEST(SceneLifecycle, AnEndedMovieReportsAndAsksForTheMusic)
{
    Installed<CSceneManager> manager;
    Installed<CEventLoop> loop;
    CScene scene;
    CurrentScene current(&scene);
    scene.movie = std::make_unique<CMovie>(); // never started: it counts as ended
    loop.AddEvents("waitfor movie", nullptr);
    // The queued event becomes the current one only when the loop runs.
    loop.Update(0.016f);
    // Checked first, because otherwise the later check that the wait is over would also pass if it
    // had never begun.
    ASSERT_TRUE(loop.IsCurrentEvent("waitfor", "movie"));
    scene.Update(0.016f);
    EXPECT_FALSE(loop.IsCurrentEvent("waitfor", "movie"));
    // The scene leaves its request for the music as a value on the installed manager.
    EXPECT_EQ(manager.restartMusic, 1);
}

// At (60, 60) four objects with a shape overlap. From the top they are D, hidden at first, then B,
// which ignores clicks, then C and A.
TEST(ScenePick, TopmostVisibleClickableObjectByShape)
{
    std::string log;
    CScene scene;
    CLoggingObject* a = Add(scene, log, "A", 0);
    a->m_hitRect = {0, 0, 100, 100};
    CLoggingObject* b = Add(scene, log, "B", 10);
    b->m_hitRect = {0, 0, 100, 100};
    b->m_ignoreClicks = 1;
    CLoggingObject* c = Add(scene, log, "C", 5);
    // A square from 50 to 150, so it shares 50 to 100 with A's rectangle and reaches beyond it.
    c->m_polygon = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    CLoggingObject* d = Add(scene, log, "D", 20);
    d->m_hitRect = {0, 0, 200, 200};
    d->m_visible = 0;
    // It has C's depth and comes later in the file, so it lies above C and would be picked first
    // if an object without a shape could be hit.
    CLoggingObject* e = Add(scene, log, "E", 5); // no rectangle, no polygon: never hit
    (void)e;

    // The third argument is how many hits to pass over from the top: 0 gives C, 1 gives A, and 2
    // runs out of objects. Hidden and click-ignoring objects are not counted.
    EXPECT_EQ(scene.PickObject(60, 60, 0, false), c);
    EXPECT_EQ(scene.PickObject(60, 60, 1, false), a);
    EXPECT_EQ(scene.PickObject(60, 60, 2, false), nullptr);
    EXPECT_EQ(scene.PickObject(10, 10, 0, false), a);
    // Outside A's rectangle, so only C's polygon can answer here.
    EXPECT_EQ(scene.PickObject(120, 120, 0, false), c);
    EXPECT_EQ(scene.PickObject(170, 170, 0, false), nullptr) << "the hidden one is not picked";
    d->m_visible = 1;
    EXPECT_EQ(scene.PickObject(60, 60, 0, false), d);
    EXPECT_EQ(scene.PickObject(60, 60, 0, true), nullptr) << "by pixels, none of these has any";
}

TEST(ScenePick, ItemsUnlessAPlainPictureCoversThem)
{
    SpriteImages images;
    images.WriteSolid("item.png", 50, 50, 0xFFFF0000);
    images.WriteSolid("cover.png", 50, 50, 0xFF00FF00);
    CScene scene;
    CObjItem* item = static_cast<CObjItem*>(Adopt(scene, std::make_unique<CObjItem>()));
    ASSERT_TRUE(item->Load("item.png"));
    // Positions are top left corners and both pictures are 50 by 50. The item covers 100 to 150
    // and the cover 120 to 170 both ways, so (105, 105) lies on the item alone and (130, 130) on
    // both.
    item->m_position = {100, 100, 0};
    item->m_ignoreClicks = 1; // the find-the-objects pick does not look at the flag
    CObjSprite* cover = static_cast<CObjSprite*>(Adopt(scene, std::make_unique<CObjSprite>()));
    ASSERT_TRUE(cover->Load("cover.png"));
    cover->m_position = {120, 120, 10};
    item->Show();
    cover->Show();

    EXPECT_EQ(scene.PickItem(105, 105), item);
    EXPECT_EQ(scene.PickItem(130, 130), nullptr) << "the picture above covers it";
    cover->m_scrollDirection = kScrollLeft;
    // The scroll position is set to where the picture already stands, so it still lies over the
    // point and only the scrolling can change the result.
    cover->m_scrollPosition = cover->m_position;
    EXPECT_EQ(scene.PickItem(130, 130), item) << "a scrolling picture does not";
    // Scrolling is turned off again so that the ignored clicks alone decide the next check.
    cover->m_scrollDirection = kScrollNone;
    cover->m_ignoreClicks = 1;
    EXPECT_EQ(scene.PickItem(130, 130), item) << "nor one that ignores clicks";
    EXPECT_EQ(scene.PickItem(300, 300), nullptr);
}

// FindObject looks for a part of the file name, or for the name in the case of a spot, and ignores
// case. FindObjectByName looks at the names of objects of any type and not at their files.
TEST(SceneSearch, ByFileNameTextSpotNameTypeAndIndex)
{
    std::string log;
    CScene scene;
    auto Object = [&](uint32_t tag, const char* file, const char* name) {
        CLoggingObject* o = Add(scene, log, file, 0, tag);
        o->m_fileName = file;
        if (name)
            o->m_objectName = name;
        return o;
    };
    CLoggingObject* closed = Object(kTag2DOB, "scenes\\x\\Door_Closed.png", nullptr);
    CLoggingObject* spot = Object(kTagSPOT, "", "door");
    CLoggingObject* door2 = Object(kTag2DOB, "scenes\\x\\door2.png", "Frame");
    CLoggingObject* key = Object(kTagITEM, "scenes\\x\\key.png", "DOOR");

    struct Case {
        const char* text;
        int index;
        uint32_t tag;
        CGameObject* expected;
    };
    // A tag of 0 accepts any type, and the index counts only objects that match both text and tag.
    // For "door" these are the closed door, the spot and door2. The key is not among them although
    // its name is "DOOR", because it is an item and its file name does not match.
    const Case cases[] = {
        {"door", 0, 0, closed},     {"door", 1, 0, spot},          {"door", 2, 0, door2},
        {"door", 3, 0, nullptr},    {"DOOR", 0, kTagSPOT, spot},   {"door", 1, kTagSPOT, nullptr},
        {"key", 0, kTagITEM, key},  {"key", 0, kTag2DOB, nullptr}, {"_closed", 0, 0, closed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.FindObject(c.text, c.index, c.tag), c.expected) << c.text << " " << c.index;

    // The index counts within the type: the closed door is 0 and door2 is 1, with the spot between
    // them passed over.
    EXPECT_EQ(scene.FindObjectByType(kTag2DOB, 1), door2);
    EXPECT_EQ(scene.FindObjectByType(kTag2DOB, 2), nullptr);
    EXPECT_EQ(scene.FindObjectByName("Door", 0), spot);
    EXPECT_EQ(scene.FindObjectByName("Door", 1), key);
    EXPECT_EQ(scene.FindObjectByName("frame", 0), door2);
    EXPECT_EQ(scene.FindObjectByName("", 0), nullptr) << "objects without a name never match";

    CScene unread;
    EXPECT_EQ(unread.FindObject("door", 0, 0), nullptr);
}

TEST(SceneRefresh, EveryObjectTakesItsVisibilityCondition)
{
    auto tag = std::make_unique<NodeTag>();
    tag->name = "door_open";
    tag->value = 1;
    // The conditions below read this global list, so the tag must be in it before the first
    // refresh.
    g_NodeData.tags.push_back(std::move(tag));
    std::string log;
    CScene scene;
    struct Case {
        std::optional<std::string> condition;
        bool visible;
    };
    // An object without a condition is shown, and a tag that does not exist counts as not set, so
    // "tag nothing" hides its object.
    const Case cases[] = {{std::nullopt, true}, {"", true},          {"0", false},
                          {"tag door_open", true}, {"!tag door_open", false}, {"tag nothing", false}};
    std::vector<CLoggingObject*> objects;
    for (const Case& c : cases) {
        CLoggingObject* o = Add(scene, log, "o", 0);
        o->m_visibilityCondition = c.condition;
        o->m_visible = c.visible ? 0 : 1; // the opposite, to see the refresh change it
        objects.push_back(o);
    }
    scene.RefreshObjects();
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->IsVisible(), cases[i].visible) << cases[i].condition.value_or("(none)");

    // Clearing the tag must swap rows 3 and 4, the plain condition and its negation. This shows
    // that a refresh evaluates the conditions anew each time.
    SetNodeTag("door_open", 0);
    scene.RefreshObjects();
    EXPECT_TRUE(objects[4]->IsVisible());
    EXPECT_FALSE(objects[3]->IsVisible());
    // The tag list is global and outlives this test, so it has to be emptied here or later tests
    // would find the tag.
    FreeNodeData();
}

// The last location keeps to the profile's 15 characters.
TEST(SceneLocation, StoredFromTheIdentifierWithinTheProfilesField)
{
    Installed<CGameState> state;
    struct Case {
        const char* identifier;
        const char* expected;
    };
    // The folders and the extension are dropped and the rest is cut to 15 characters:
    // "town_square_at_night" has 20 and keeps "town_square_at_".
    const Case cases[] = {
        {"scenes\\town\\town_square.slm", "town_square"},
        {"town_hall.slm", "town_hall"},
        {"scenes\\town\\town_square_at_night.slm", "town_square_at_"},
        {"scenes\\a\\b.x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        CScene scene;
        scene.identifier = c.identifier;
        // Whatever the store prints is captured and thrown away; only the stored name is checked.
        testing::internal::CaptureStderr();
        scene.StoreLastLocation();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.GetLastLocation(), c.expected) << c.identifier;
    }
    // Started as a location with the bar, a scene stores it; a close-up does not.
    CScene location, closeUp;
    location.identifier = "scenes\\town\\town_hall.slm";
    location.Start(false, false);
    EXPECT_EQ(state.GetLastLocation(), "town_hall");
    closeUp.identifier = "scenes\\town\\town_shed.slm";
    // A depth above 0 makes the scene a close-up, so its start must leave the stored "town_hall"
    // alone.
    closeUp.depth = 1;
    closeUp.Start(false, false);
    EXPECT_EQ(state.GetLastLocation(), "town_hall");
}

// Back on top after the scene above closed: visibilities are taken again, unless the
// screen keeps its own (found things stay gone).
TEST(SceneLifecycle, ReactivateRefreshesUnlessTheScreenKeepsVisibility)
{
    // Both objects begin in the state opposite to their condition. A refresh therefore flips both,
    // and keeping the visibility leaves both as they are, which is why the two checks are exact
    // opposites.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "the screen keeps visibility" : "no screen flag");
        std::string log;
        CScene scene;
        CLoggingObject* hidden = Add(scene, log, "hidden", 0);
        hidden->m_visibilityCondition = "0";
        CLoggingObject* shown = Add(scene, log, "shown", 0);
        shown->m_visible = 0;
        auto screenOwned = std::make_unique<CLoggingScreen>(&log);
        // The reference is taken before the pointer moves into the scene, so the screen can still
        // be set up by its own type.
        CLoggingScreen& screen = *screenOwned;
        screen.keepVisibility = keep;
        scene.screen = std::move(screenOwned);
        scene.Reactivate();
        EXPECT_EQ(hidden->IsVisible(), keep);
        EXPECT_EQ(shown->IsVisible(), !keep);
        scene.screen.reset();
    }
}

// The hint glow draws at its own place after the objects and shrinks over its last
// second; its time runs down in the update.
TEST(SceneRender, HintGlowShrinksOverItsLastSecond)
{
    // Stands in for the glow picture and logs the scale and position it has at the moment of
    // drawing, so a scale changed only for the draw can be seen.
    class CGlow : public CObjSprite {
    public:
        explicit CGlow(std::string* log) : m_log(log) {}
        void Draw() override
        {
            char text[64];
            std::snprintf(text, sizeof text, "glow %.2f %.2f at %.0f ", m_scale.x, m_scale.y, m_position.x);
            *m_log += text;
        }

    private:
        std::string* m_log;
    };
    std::string log;
    CScene scene;
    // Depth 6000 is past the overlay's limit, yet the glow must still come after this object.
    Add(scene, log, "A", 6000);
    scene.hintGlow = std::make_unique<CGlow>(&log);
    scene.hintGlow->m_position = {30, 40, 0};
    scene.hintGlow->m_scale = {2.0f, 1.0f, 1.0f};
    scene.hintGlowTime = 3.0f;
    scene.Render();
    EXPECT_EQ(log, "A@255 glow 2.00 1.00 at 30 ");
    // 3.0 s less 2.5 s leaves 0.5 s, and within the last second the time left is the factor: the
    // scale of 2.00 by 1.00 is drawn as 1.00 by 0.50.
    scene.Update(2.5f);
    EXPECT_NEAR(scene.hintGlowTime, 0.5f, 1e-6f);
    log.clear();
    scene.Render();
    EXPECT_EQ(log, "A@255 glow 1.00 0.50 at 30 ");
    EXPECT_EQ(scene.hintGlow->m_scale.x, 2.0f) << "the scale is back after the draw";
    // With no time left the glow is not drawn, even though the scene still holds it.
    scene.hintGlowTime = 0.0f;
    log.clear();
    scene.Render();
    EXPECT_EQ(log, "A@255 ");
}
