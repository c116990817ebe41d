// The "journal" screen: one scene in three modes. The book (mode 0) shows the
// unlocked journal pages two at a time in the order they were unlocked and turns them
// with a cross-fade; the map (mode 1) places the location marker by the open
// navigation scene's name and pulses the fixed markers whose conditions hold; the
// task list (mode 2) lists the open tasks in two columns, each bullet unfolding its
// detail. The scene's own objects (tabs, arrows, map pieces) call the screen through
// "action"; the screen fades them with "fadea" scripts and draws the pages and the
// task list itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "scene/puzzle.h"

class CGameObject;
class CObjSprite;
struct JournalEntry;
struct TaskRow;

enum JournalMode : int32_t { kJournalBook = 0, kJournalMap = 1, kJournalTasks = 2 };

constexpr float kJournalRate = 2.5f;        // fades and turns per second (0.4 s each)
constexpr float kMapPulseInterval = 2.5f;   // seconds between map pulses
constexpr float kMapFirstPulse = 1.0f;      // the first pulse after the map is shown
constexpr int kLeftPageX = 125;
constexpr int kRightPageX = 536;
constexpr int kPageY = 55;
constexpr int kTaskColumnBottom = 665;      // a title reaching past this starts the next column
constexpr int kBulletOffsetX = -22;
constexpr int kBulletOffsetY = 2;
constexpr int kTaskGap = 10;
constexpr int kTaskTitleFont = 9;
constexpr int kTaskDetailFont = 10;
constexpr uint32_t kTaskColour = 0xF03B2D1A;

// A point on the journal's map.
struct MapPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// One open task as the list lays it out: its row, its list position and where its
// title (and, expanded, its detail) and its bullet go.
struct TaskPlacement {
    const TaskRow* task = nullptr;
    int position = 0;
    Rect titleBox;
    Rect detailBox;   // empty unless the task is expanded
    int bulletX = 0;
    int bulletY = 0;
};

class CJournal : public CPuzzle {
public:
    CJournal();
    ~CJournal() override;

    void Update(float dt) override;
    void DrawAtOverlayDepth() override;
    void OnMouseDown(int16_t x, int16_t y) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    void OnAction(const char* word, const char* argument) override;
    bool TestAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;
    void Reload() override;

    // Mode entry: the opening form (from Open) skips the sound and the fades.
    void ShowJournal(bool switching);
    void ShowMap(bool switching);
    void ShowTasks(bool switching);

    bool CanTurnLeft(int page) const { return page > 1; }
    bool CanTurnRight(int page) const { return page + 1 < lastOrder; }
    // Starts a page turn: 0 towards lower pages, 1 towards higher ones.
    void TurnPage(int16_t direction);

    // The open tasks in table order as the list lays them out, until visit returns
    // true; the walk ends where the right column is full, for drawing and for clicks
    // alike.
    void LayoutTasks(const std::function<bool(const TaskPlacement&)>& visit);
    static bool IsTaskOpen(const TaskRow& task);

    // The active fixed map markers, and the n-th (from 0) of them; false past the end.
    static int CountMapMarkers();
    static bool GetMapMarker(int n, MapPoint* point);
    // Where the location marker stands for a navigation scene's name; false when no
    // name part of the table is in it.
    static bool LocationFor(const char* sceneName, MapPoint* point);

    CObjSprite* Bullet() const { return bullet.get(); }

    int16_t page = 1;          // the order number on the left page (odd)
    int16_t lastOrder = 0;     // the highest order number when the screen was built
    float turnTimer = 0.0f;    // 1 down to 0 while a turn shows
    float journalFade = 0.0f;  // 1 down to 0 after the book is entered or left
    float tasksFade = 0.0f;    // the same for the task list
    int16_t turnDirection = 0; // 0 left (lower pages), 1 right
    int32_t mode = kJournalBook;
    float pulseTimer = 0.0f;   // seconds to the next map pulse
    int16_t markerIndex = 0;   // the next map marker in rotation
    std::unique_ptr<CObjSprite> bullet;
    int32_t expanded = -1;     // the list position whose detail is open, -1 for none

private:
    void AddScript(const char* script);
    // Fades out what the current mode shows, before another mode is shown.
    void LeaveMode();
    // The book's tabs and the arrows usable at the page, by "fadea" scripts.
    void FadeJournalTabs(bool in);
    void ShowJournalTabs();
    void HideJournalTabs();
    void ShowTasksTabs();
    void HideTasksTabs();
    void FadeInMapObjects();
    void HideMap();
    bool OwnsImage(const CObjSprite* image) const;
    void LoadPageImages(int n);
    void UnloadPageImages(int n);
    void FinishTurn();
    void PlaceLocationMarker();
    void PulseNextMarker();
    void PlayBookSound();
    void DrawPages();
    void DrawTasks();
    // The map's numbered pieces and icons, found in the journal scene.
    void ForEachMapObject(const std::function<void(CGameObject*)>& visit);

    // The page images this screen made; each entry's slot points at its own.
    std::vector<std::unique_ptr<CObjSprite>> m_pageImages;
};
