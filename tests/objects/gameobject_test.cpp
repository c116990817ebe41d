// The base object's behaviour: fade and zoom timelines with their reports, the
// hit tests, actions and cursors by condition, centres, bounds, offsets, DrawAt.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "backend/audio/output.h"
#include "objects/gameobject.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "support/managers.h"
#include "support/support.h"

namespace {

// Shared by the whole fixture at file scope, so a test can read the reports without reaching into
// the installed loop. Entries stay in order of arrival, which lets a test check that a fade ended
// before a zoom.
std::vector<std::string> g_reports;

// An event loop that notes every report it gets, then handles it.
class RecordingLoop : public CEventLoop {
public:
    void CompleteEvent(const char* command, const char* argument1 = nullptr) override
    {
        g_reports.push_back(command);
        CEventLoop::CompleteEvent(command, argument1);
    }
    // The objects' own reports.
    void CompleteEventFrom(const void* source, const char* command) override
    {
        // The tests expect one entry per finished effect. That holds only while the base handler
        // does not come back through the virtual CompleteEvent, which would note the same word a
        // second time.
        g_reports.push_back(command);
        CEventLoop::CompleteEventFrom(source, command);
    }
};

class GameObjectTest : public ::testing::Test {
protected:
    // The list outlives each test object, so without this a test would also see the reports of the
    // one before it.
    void SetUp() override { g_reports.clear(); }
    testing_support::Installed<RecordingLoop> m_loop;
};

} // namespace

TEST_F(GameObjectTest, FadeOutOfInvisibleObjectShowsThenHidesAndReportsOnce)
{
    CGameObject o;
    ASSERT_FALSE(o.IsVisible());
    // Starting the fade out shows a hidden object at full alpha at once, before any Update.
    o.FadeOut(&m_loop);
    EXPECT_TRUE(o.IsVisible());
    EXPECT_EQ(o.m_alpha, 255);
    // The fade runs at 500 alpha steps a second: 0.1 s takes 50, the next 0.2 s takes 100 and
    // leaves 105.
    o.Update(0.1f); // 255 - 50
    EXPECT_EQ(o.m_alpha, 205);
    o.Update(0.2f);
    EXPECT_EQ(o.m_alpha, 105);
    EXPECT_TRUE(g_reports.empty());
    // 0.3 s would take 150 from the 105 left, so alpha must stop at 0 instead of going negative.
    // The same step hides the object and clears the fade mode.
    o.Update(0.3f);
    EXPECT_EQ(o.m_alpha, 0);
    EXPECT_FALSE(o.IsVisible());
    EXPECT_EQ(o.m_fadeMode, kFadeNone);
    // A further frame after the end must not report again, hence exactly one entry below.
    o.Update(1.0f);
    EXPECT_EQ(g_reports, std::vector<std::string>{"fade"});
}

TEST_F(GameObjectTest, FadeInTruncatesAndEndsAt255)
{
    CGameObject o;
    o.FadeIn(nullptr); // the "fadea" form: nobody waits
    EXPECT_EQ(o.m_alpha, 0);
    // 0.0101 s times 500 is 5.05, and the stored alpha drops the fraction. The full second after
    // it would add 500, so the value is held at 255.
    o.Update(0.0101f); // 5.05
    EXPECT_EQ(o.m_alpha, 5);
    o.Update(1.0f);
    EXPECT_EQ(o.m_alpha, 255);
    EXPECT_TRUE(o.IsVisible());
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(GameObjectTest, FrameThatEndsAFadeDoesNotStepTheZoom)
{
    CGameObject o;
    o.FadeIn(&m_loop);
    o.StartZoom(true, &m_loop);
    EXPECT_FLOAT_EQ(o.m_scale.x, 0.001f);
    // The zoom grows by 5 a second from its start of 0.001, so 0.1 s gives 0.501 while the fade
    // moves on in the same frame.
    o.Update(0.1f); // fade 50, zoom 0.501
    EXPECT_NEAR(o.m_scale.x, 0.501f, 1e-5);
    // The fade needs 205 more and 0.6 s offers 300, so it ends here. Had the zoom been stepped
    // too, it would have passed 1 and reported in this same frame.
    o.Update(0.6f); // the fade ends: the zoom stays
    EXPECT_NEAR(o.m_scale.x, 0.501f, 1e-5);
    EXPECT_EQ(g_reports, std::vector<std::string>{"fade"});
    o.Update(0.1f); // 1.001: the zoom ends at scale 1
    EXPECT_FLOAT_EQ(o.m_scale.x, 1.0f);
    EXPECT_FLOAT_EQ(o.m_scale.y, 1.0f);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"fade", "zoom"}));
}

TEST_F(GameObjectTest, ShrinkingZoomHidesAndResetsScale)
{
    CGameObject o;
    o.m_scale = {0.5f, 0.5f, 0.5f}; // an authored scale is replaced by the zoom
    o.StartZoom(false, &m_loop);
    EXPECT_TRUE(o.IsVisible());
    // The shrink starts from 1 whatever the scale was before, then loses 0.5 in each 0.1 s step.
    EXPECT_FLOAT_EQ(o.m_scale.x, 1.0f);
    o.Update(0.1f);
    EXPECT_FLOAT_EQ(o.m_scale.y, 0.5f);
    o.Update(0.1f);
    EXPECT_FALSE(o.IsVisible());
    // The scale goes back to 1 once the object is hidden, so a later Show draws it at full size
    // and not at nothing.
    EXPECT_FLOAT_EQ(o.m_scale.x, 1.0f);
    EXPECT_EQ(g_reports, std::vector<std::string>{"zoom"});
}

// A fade's or zoom's end reaches whatever listens, not only the event loop: one
// report of the command's word, given as the object's own.
TEST(GameObjectReports, FadeAndZoomReportToTheirListenerAsTheObject)
{
    class NotingListener : public CEventListener {
    public:
        void CompleteEvent(const char* command, const char*) override { heard.push_back(command); }
        // Only this form notes a source. A report sent through plain CompleteEvent would leave the
        // sources list empty and fail the comparison below.
        void CompleteEventFrom(const void* source, const char* command) override
        {
            heard.push_back(command);
            sources.push_back(source);
        }
        void ForgetObject(const void*) override {}
        std::vector<std::string> heard;
        std::vector<const void*> sources;
    };
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and one table
        // can hold all four starts.
        void (*start)(CGameObject&, CEventListener*);
        const char* word;
    } cases[] = {
        {"fade in", [](CGameObject& o, CEventListener* l) { o.FadeIn(l); }, "fade"},
        {"fade out", [](CGameObject& o, CEventListener* l) { o.FadeOut(l); }, "fade"},
        {"zoom in", [](CGameObject& o, CEventListener* l) { o.StartZoom(true, l); }, "zoom"},
        {"zoom out", [](CGameObject& o, CEventListener* l) { o.StartZoom(false, l); }, "zoom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NotingListener listener;
        CGameObject o;
        c.start(o, &listener);
        EXPECT_TRUE(listener.heard.empty());
        // One second is enough for either effect: a fade takes about 0.51 s, a zoom about 0.2 s.
        // The second Update shows that the report is not repeated.
        o.Update(1.0f);
        o.Update(1.0f);
        EXPECT_EQ(listener.heard, std::vector<std::string>{c.word});
        EXPECT_EQ(listener.sources, std::vector<const void*>{static_cast<const CGameObject*>(&o)});
    }
}

TEST(GameObjectHit, HitTestTable)
{
    CGameObject square;
    square.m_polygon = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    CGameObject rect;
    rect.m_hitRect = {10, 10, 20, 20};
    CGameObject path;
    // The point (5, 5) lies inside both the rectangle and the polygon, so only the type tag can
    // make this object miss.
    path.m_typeTag = kTagPATH;
    path.m_hitRect = {0, 0, 100, 100};
    path.m_polygon = square.m_polygon;
    CGameObject nothing;
    CGameObject triangle; // negative coordinates
    triangle.m_polygon = {{-50, -50}, {-10, -50}, {-30, -10}};

    struct Case {
        CGameObject* object;
        int x, y;
        bool hit;
    };
    // The edges differ by shape. The square polygon takes its right and bottom edges but not its
    // left and top ones, while the rectangle takes left and top and leaves out right and bottom:
    // (10, 10) hits and (20, 20) misses.
    const Case cases[] = {
        {&square, 5, 5, true},    {&square, 5, 10, true},   {&square, 10, 5, true},
        {&square, 5, 0, false},   {&square, 0, 5, false},   {&square, 11, 5, false},
        {&square, 5, -1, false},  {&rect, 10, 10, true},    {&rect, 19, 19, true},
        {&rect, 20, 20, false},   {&rect, 9, 15, false},    {&rect, 15, 20, false},
        {&path, 5, 5, false},     {&nothing, 0, 0, false},  {&triangle, -30, -30, true},
        {&triangle, -5, -30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // With the last argument false visibility is ignored, which matters because none of these
        // objects has been shown.
        EXPECT_EQ(c.object->HitTest(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), false),
                  c.hit);
    }
    // Only visible objects answer when asked.
    EXPECT_FALSE(rect.HitTest(15, 15, true));
    rect.Show();
    EXPECT_TRUE(rect.HitTest(15, 15, true));
}

TEST(GameObjectHit, PolygonBoundsAndCentre)
{
    CGameObject o;
    Rect b;
    o.GetPolygonBounds(&b);
    // With no points the bounds come out inverted, left greater than right, so a caller must not
    // take them for a real area.
    EXPECT_EQ(b.left, 9999);
    EXPECT_EQ(b.right, 0);

    o.m_polygon = {{-40, -20}, {-10, -30}, {-20, -5}};
    o.GetPolygonBounds(&b);
    EXPECT_EQ(b.left, -40);
    EXPECT_EQ(b.top, -30);
    // All points are negative here. A maximum that started from 0 would wrongly give 0 instead of
    // -10.
    EXPECT_EQ(b.right, -10);
    EXPECT_EQ(b.bottom, -5);
    int16_t x, y;
    o.GetCenter(&x, &y);
    EXPECT_EQ(x, -25); // (-10 - -40) / 2 + -40
    EXPECT_EQ(y, -18); // 25 / 2 = 12, truncated

    CGameObject r;
    r.m_hitRect = {10, 20, 31, 41};
    r.GetCenter(&x, &y);
    // Without a polygon the hit rectangle gives the centre: 21 / 2 is 10 in whole numbers, added
    // to left 10 and top 20.
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);

    CGameObject image;
    // With neither polygon nor rectangle, the centre comes from the position plus half the image
    // size.
    image.m_position = {100.7f, 50.2f, 0};
    image.m_width = 31;
    image.m_height = 20;
    image.GetCenter(&x, &y);
    EXPECT_EQ(x, 115); // 100.7 + 15, truncated
    EXPECT_EQ(y, 60);
}

TEST(GameObjectActions, ActionsAndCursorsByCondition)
{
    CGameObject o;
    // Pairs are tried in order and the first whose condition holds wins. "0" fails, while "1" and
    // an empty condition both hold.
    o.m_actionPairs = {{"0", "never"}, {"1", "first holding"}, {"", "second holding"}};
    o.m_defaultAction = "default";
    // The old text shows that a call replaces the string even when it finds nothing: the failing
    // call below leaves it empty.
    std::string command = "stale";
    EXPECT_TRUE(o.GetAction(&command, false));
    EXPECT_EQ(command, "first holding");
    // With only "using" asked, pairs without "using" and the default action do not count.
    EXPECT_FALSE(o.GetAction(&command, true));
    EXPECT_EQ(command, "");
    // The second pair does count when only "using" is asked, but its condition fails. Asked
    // without that limit, the search falls through to the default action.
    o.m_actionPairs = {{"0", "never"}, {"0 using key", "not holding"}};
    EXPECT_FALSE(o.GetAction(&command, true));
    EXPECT_TRUE(o.GetAction(&command, false));
    EXPECT_EQ(command, "default");
    EXPECT_TRUE(o.HasAction());

    CGameObject bare;
    EXPECT_FALSE(bare.GetAction(&command, false));
    EXPECT_FALSE(bare.HasAction());
    bare.m_defaultAction = "";
    EXPECT_TRUE(bare.GetAction(&command, false)); // an empty default action still exists
    EXPECT_FALSE(bare.HasAction());               // but is not an action
    bare.m_actionPairs = {{"1", "x"}};
    EXPECT_TRUE(bare.HasAction());

    CGameObject c;
    c.m_defaultCursor = 9;
    EXPECT_EQ(c.GetCursor(), 9);
    // Cursor numbers are kept as text. The first holding pair gives 12, ahead of the later 4 and
    // the default 9.
    c.m_cursorPairs = {{"0", "3"}, {"1", "12"}, {"1", "4"}};
    EXPECT_EQ(c.GetCursor(), 12);
}

TEST(GameObjectActions, VisibilityCondition)
{
    CGameObject o;
    // A new object is hidden, and with no condition set a refresh shows it. An empty condition
    // below does the same.
    o.RefreshVisibility();
    EXPECT_TRUE(o.IsVisible());
    o.m_visibilityCondition = "0";
    o.RefreshVisibility();
    EXPECT_FALSE(o.IsVisible());
    o.m_visibilityCondition = "";
    o.RefreshVisibility();
    EXPECT_TRUE(o.IsVisible());
}

TEST(GameObjectGeometry, OffsetMovesRectangleOnlyWhenSet)
{
    CGameObject o;
    o.m_position = {10, 10, 5};
    o.m_polygon = {{0, 0}, {4, 4}};
    o.Offset(3, -62);
    EXPECT_FLOAT_EQ(o.m_position.x, 13);
    EXPECT_FLOAT_EQ(o.m_position.y, -52);
    EXPECT_FLOAT_EQ(o.m_position.z, 5);
    EXPECT_TRUE(o.m_hitRect.IsEmpty());
    // A shifted empty rectangle would still be empty, so the left edge is checked too: it stays at
    // 0 and not 3.
    EXPECT_EQ(o.m_hitRect.left, 0);
    EXPECT_EQ(o.m_polygon[1].x, 7);
    EXPECT_EQ(o.m_polygon[1].y, -58);
    o.m_hitRect = {1, 2, 3, 4};
    o.Offset(1, 1);
    EXPECT_EQ(o.m_hitRect.right, 4);
    EXPECT_EQ(o.m_hitRect.bottom, 5);
}

// A popup's offset on corners a scene file put at the ends of the range: they hold
// there, never wrapping round to the other end.
TEST(GameObjectGeometry, OffsetHoldsFarCornersAtTheEndsOfTheRange)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    CGameObject o;
    o.m_hitRect = {kMin + 5, kMin + 5, kMax - 5, kMax - 5};
    o.m_polygon = {{kMin + 5, kMax - 5}, {kMax - 5, kMin + 5}};
    o.Offset(212, -254);
    // Each edge is held on its own. Left has room and becomes kMin + 5 + 212, top would fall below
    // the range and stops at kMin, right stops at kMax, and bottom becomes kMax - 5 - 254.
    EXPECT_EQ(o.m_hitRect, (Rect{kMin + 217, kMin, kMax, kMax - 259}));
    EXPECT_EQ(o.m_polygon[0].x, kMin + 217);
    EXPECT_EQ(o.m_polygon[0].y, kMax - 259);
    EXPECT_EQ(o.m_polygon[1].x, kMax);
    EXPECT_EQ(o.m_polygon[1].y, kMin);
}

TEST(GameObjectGeometry, DragRespectsLock)
{
    CGameObject o;
    o.SetDragAnchor(100, 100);
    // The object moves by the mouse's distance from the anchor: 110 - 100 and 90 - 100, from a
    // position of zero.
    o.DragTo(110, 90);
    EXPECT_FLOAT_EQ(o.m_position.x, 10);
    EXPECT_FLOAT_EQ(o.m_position.y, -10);
    o.m_locked = 1;
    o.DragTo(200, 200);
    EXPECT_FLOAT_EQ(o.m_position.x, 10);
}

namespace {

// DrawAt changes the object only for the length of the draw, so the values have to be copied from
// inside Draw; afterwards they are already restored.
class CDrawProbe : public CGameObject {
public:
    void Draw() override
    {
        seenPosition = m_position;
        seenAlpha = m_alpha;
        seenRoll = m_rotation.z;
        seenVisible = IsVisible();
    }
    Vec3 seenPosition;
    int seenAlpha = 0;
    float seenRoll = 0;
    bool seenVisible = false;
};

} // namespace

TEST(GameObjectGeometry, DrawAtDrawsOnceAndRestores)
{
    CDrawProbe o;
    o.m_position = {1, 2, 3};
    o.m_alpha = 80;
    o.m_rotation.z = 0.5f;
    // An alpha of -1 and an angle of 0 mean the object's own values are kept.
    o.DrawAt(300, 200, 10, -1, 0.0f);
    EXPECT_FLOAT_EQ(o.seenPosition.x, 300);
    EXPECT_EQ(o.seenAlpha, 80);
    EXPECT_FLOAT_EQ(o.seenRoll, 0.5f);
    EXPECT_TRUE(o.seenVisible);
    o.DrawAt(300, 200, 10, 40, 90.0f);
    EXPECT_EQ(o.seenAlpha, 40);
    // The angle is given in degrees and stored in radians, and it replaces the object's own roll
    // of 0.5 instead of adding to it.
    EXPECT_NEAR(o.seenRoll, 1.5707963f, 1e-5);
    EXPECT_FLOAT_EQ(o.m_position.x, 1);
    EXPECT_EQ(o.m_alpha, 80);
    EXPECT_FLOAT_EQ(o.m_rotation.z, 0.5f);
    // The object was hidden all along; DrawAt shows it for the draw and hides it again.
    EXPECT_FALSE(o.IsVisible());
}

// The object's own sound: streamed from disk by Show when the sound flag is set,
// stopped by Hide; without the flag nothing plays.
TEST(GameObjectSound, ShowPlaysAndHideStopsTheOwnSound)
{
    testing_support::TempDir dir;
    testing_support::ScopedGameFolder here(dir.Path());
    testing_support::MakeDirs(dir / "streams");
    ASSERT_EQ(testing_support::RunCommand(testing_support::BinPath("sound-gen") + " tone '" + dir.Path() +
                                          "/streams/creak.ogg' 22050 1 44100"),
              0);
    // Offline mode is set before the manager starts and lifted after the inner block has destroyed
    // it, so the manager lives wholly within that mode.
    audio::SetOfflineMode(true);
    {
        testing_support::Installed<CSoundManager> manager;
        ASSERT_TRUE(manager.Init());
        CGameObject door, quiet;
        // Both objects name the same file, so the flag alone decides which one plays. The quiet
        // one goes first, while nothing else could make the file count as playing.
        door.m_sound = quiet.m_sound = "streams\\creak.ogg";
        door.m_soundFlag = 1;
        quiet.Show();
        EXPECT_FALSE(manager.IsPlaying("streams\\creak.ogg"));
        door.Show();
        EXPECT_TRUE(manager.IsPlaying("streams\\creak.ogg"));
        door.RefreshVisibility(); // shown again while it plays: not started twice
        EXPECT_TRUE(manager.IsPlaying("streams\\creak.ogg"));
        door.Hide();
        EXPECT_FALSE(manager.IsPlaying("streams\\creak.ogg"));
    }
    audio::SetOfflineMode(false);
}
