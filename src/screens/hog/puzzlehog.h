// The "puzzle_hog LISTNAME" screen: the find-the-objects screen. It lists sixteen of
// the scene's items (kept in the profile's find-the-objects records of its save slot,
// so that a continued game shows the same list with the found things gone), shows
// their names in a panel on the bar, finds them by the pixel pick, points the hint at
// one still to be found, and when all are found runs the event named after the list
// with 1 the first time and 2 after. Its name is the list name, also a tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rect.h"
#include "scene/puzzle.h"
#include "screens/hog/hoglist.h"

constexpr float kHogFadeSpeed = 250.0f;        // alpha units per second of a found name
constexpr int kHogPanelFont = 2;
constexpr uint32_t kHogPanelColour = 0xCEFFFFFF;
constexpr uint32_t kHogPanelFlags = 5;         // centred across and down in the cell
// Cut into 4 by 4 cells of 150 by 23, filled column by column; it ends at the screen's
// bottom, so that the last row lies on the screen.
inline constexpr Rect kHogListPanel = {233, 675, 833, 768};

// A scene's items in file order as the list sees them, with the objects their numbers
// stand for, and what breaks the list's limits (the screen warns, the data linter
// refuses).
struct HogSceneItems {
    std::vector<HogItem> items;
    std::vector<CGameObject*> objects;     // by the numbers the items use
    int visibleRequired = 0;
    std::vector<std::string> oversizedSets; // sets of more than eight parts: the rest is left out
};
HogSceneItems ReadHogItems(CScene& scene);

class CPuzzleHog : public CPuzzle {
public:
    // An empty list; the scene keeps found things hidden when it is current again.
    CPuzzleHog();
    // Stops the "penalty" and "sonar" sounds; the entries go with the screen.
    ~CPuzzleHog() override;

    // The base, then the list built or restored, then the find-the-objects flag.
    void Open(const char* name, CScene* scene) override;
    // The base (the win hold), then the fade of the last found name.
    void Update(float dt) override;
    // The bar's list bar at the scene's alpha, then the panel.
    void DrawOver() override;
    // A find under the point, or the miss sound.
    void OnMouseDown(int16_t x, int16_t y) override;
    // "finish" completes the list at once; every other word (also "win") does nothing.
    void OnAction(const char* word, const char* argument) override;
    // A random object still to be found, or null.
    CGameObject* GetHintObject() override;
    // Something is still to be found.
    bool HasHintObject() override;

    // The list from the profile when it holds one that fits the scene, else a new one
    // (stored and saved at once).
    void BuildList();
    // The panel's texts for this frame, on the scene's text manager.
    void DrawList();
    // When everything is found (or forced): the wait (unless forced), the list's
    // event with 1 or 2, the list record cleared and the tag moved.
    void CheckComplete(bool forced);

    CGameObject* EntryObject(int entry) const;
    const CHogList& List() const { return m_list; }

    Rect listPanel = kHogListPanel;
    int lastFound = -1;      // the entry whose name fades, -1 for none
    float foundFade = 0.0f;

private:
    // The scene's items (their objects kept), with a warning for each broken limit.
    std::vector<HogItem> CollectItems();
    // The found record updated with the entry; the profile saved unless the list is
    // now complete (the next save writes that).
    void MarkFound(int entry);

    CHogList m_list;
    std::vector<CGameObject*> m_objects; // the objects by the numbers the list uses
};
