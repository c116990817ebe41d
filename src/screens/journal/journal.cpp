// The journal screen (see journal.h): the book's spreads and their turns, the task
// list's layout, the map's location marker and pulses, and the fades of the scene's
// own objects by script.
#include "screens/journal/journal.h"

#include <cstdio>

#include "files/helpers.h"
#include "objects/emitter.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/condition.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "script/scriptwarnings.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

// The scene's objects send words to OnAction, which leaves one mode and shows the next; Open picks
// the first mode from the scene's parameter. Update counts the fades, the page turn and the pulse
// timer down, and DrawPages and DrawTasks turn those counters into opacities, so the outgoing mode
// is still drawn while the new one comes in. The journal entries and tasks are shared through
// g_NodeData: the entries hold bare pointers to pictures that m_pageImages owns, so slots must be
// checked and cleared before pictures go. The page reached is kept in a node tag, from which the
// constructor starts the next time.
const char kBulletPath[] = "scenes\\journal\\art\\bullet.png";
const char kBookSound[] = "sounds\\book.ogg";
const char kPulseTexture[] = "scenes\\effects\\particles\\magic02.tga";
const char kPageTag[] = "journal_page";

// Both columns are 360 wide (485 - 125 and 896 - 536). LayoutTasks relies on this: a title
// measured in the left column keeps its height when it moves to the right one.
constexpr Rect kLeftColumn = {125, 65, 485, 593};
constexpr Rect kRightColumn = {536, 65, 896, 593};
constexpr int kMapPieces = 6;
constexpr int kMapIcons = 17;

// Where the location marker goes: the first row one of whose name parts the
// navigation scene's name holds, rows and parts tested in this order.
struct LocationRow {
    MapPoint point;
    // Unused places are null and are skipped by LocationFor. The farmhouse row fills all nine, so
    // a longer row needs a larger array.
    const char* parts[9];
};

// Row order matters because parts match anywhere in a name: "horseroad" also contains "eroad", so
// its row must stay ahead of the "eroad" row, or that scene would be marked at 625, 444 instead of
// 465, 446.
const LocationRow kLocations[] = {
    {{641, 582}, {"carriage"}},
    {{522, 511}, {"blacksmith", "sroad", "stable"}},
    {{529, 443}, {"tsquare"}},
    {{465, 446}, {"horseroad"}},
    {{625, 444}, {"eroad", "school"}},
    {{745, 491}, {"eborder", "well"}},
    {{803, 469}, {"farmroad"}},
    {{840, 372}, {"farmhouse", "attic", "barn", "barnint", "bedroom", "field", "hallway", "kitchen", "house"}},
    {{545, 393}, {"nroad", "tailor"}},
    {{561, 341}, {"nborder", "witchf1", "witchb1", "witchb2", "witchb3"}},
    {{508, 298}, {"stonewall"}},
    {{514, 218}, {"bigtree"}},
    {{681, 249}, {"mine", "minedeposit", "minedoor", "mineend", "minepath", "mineroom", "mineshaft"}},
    {{472, 133}, {"maplefarm"}},
    {{389, 118}, {"mapleshed"}},
    {{303, 145}, {"logging"}},
    {{267, 123}, {"logcart", "sawmill", "millb1", "millf1", "millf2", "millsaw"}},
    {{230, 185}, {"wftop"}},
    {{602, 96}, {"mpeak", "mtrail"}},
    {{465, 446}, {"wroad", "apothecary"}},
    {{340, 522}, {"wborder", "holdshed", "gallows", "cemetery"}},
    {{239, 565}, {"shore"}},
    {{261, 510}, {"coastpath"}},
    {{234, 465}, {"fishhut"}},
    {{334, 354}, {"riverpath", "bridge"}},
    {{257, 220}, {"waterfall", "cave"}},
    {{167, 306}, {"ritual", "warning"}},
};

// The fixed map markers: active while both conditions hold (a null second one
// always holds).
struct MapMarker {
    const char* first;
    const char* second;
    MapPoint point;
};

// The pulses follow this order, since GetMapMarker counts active rows from the top; moving a row
// changes when its marker pulses.
const MapMarker kMapMarkers[] = {
    {"!has stabkey | (has gate1, !has gate2)", nullptr, {604, 625}},
    {"used harness, used whip", "!has matches | (used plank, !has screwdriver)", {349, 573}},
    {"tag map_1", "!has dream_1 | (tag puz_mine, !has sunflower)", {741, 458}},
    {"tag map_1", "!has scarecrow_2 | (has ladder, !has pulley_1)", {813, 362}},
    {"used harness, used whip, tag map_5", "!has lamp_1 | (tag puz_mine, !has pole_1)", {183, 493}},
    {"used harness, used whip, tag map_5", "!has pulley_3 | (used plank, !has pickaxe)", {353, 469}},
    {"tag map_1", "!has pins_3 | (tag puz_apothlock, !has knob)", {806, 407}},
    {"!survey, tag map_3", "!has ladder | (tag puz_school, !has syrup)", {383, 180}},
    {"used scarecrow", "!has whip | (has matches, !has shovel)", {259, 107}},
    {"(tag lantern2_lit, !has bomb_2) | (used bomb, !has pole_2)", nullptr, {725, 258}},
    {"used plank", "!has firewood_2 | (tag puz_mine, !has pole_4)", {124, 346}},
    {"used stabkey", "!has pins_1 | (used scarecrow, !has pitchfork)", {625, 540}},
    {"tag map_2", "(!has scarecrow_3, !survey) | (used scarecrow, !has pulley_2)", {544, 300}},
    {"used bar", "!has pins_2 | (has lamp_1, !has lamp_3)", {500, 387}},
    {"(used screwkey, !has latch) | (used screwkey, used gate1, used gate2, !has harness)", nullptr, {855, 341}},
};

// The quiet object lives until the function returns, so it covers both evaluations. The second
// condition is evaluated only if the first holds.
bool MarkerActive(const MapMarker& marker)
{
    // The markers' tags belong to the engine's map: a game without some of them is
    // not at fault.
    const CQuietScript quiet;
    return EvaluateCondition(marker.first) && (!marker.second || EvaluateCondition(marker.second));
}

bool TipsOn()
{
    // Without a game state the tips count as on.
    return !g_GameState || g_GameState->GetTutorialsOff() == 0;
}

int TextHeight(int font, const Rect& box, const std::string& text)
{
    // The height stays 0 when there is no interface to measure with, and the layout then spaces
    // the tasks by the gap alone.
    int height = 0;
    if (g_Interface)
        g_Interface->MeasureTextBox(font, box, text, nullptr, &height, 0);
    return height;
}

void MoveDown(Rect* box, int by)
{
    box->top += by;
    box->bottom += by;
}

} // namespace

CJournal::CJournal()
{
    const int16_t stored = GetNodeTag(kPageTag);
    // 0 is a book never opened; -1 a table without the tag. A spread starts at an odd
    // page: an even one kept by a script or a profile opens the spread that holds it,
    // so that no turn reaches the locked entries' order 0; one past the last entry opens
    // the last spread, which the turns can leave.
    for (const auto& entry : g_NodeData.journal) {
        // The highest order must be known before the stored page is limited by it below.
        if (entry->order > lastOrder)
            lastOrder = entry->order;
    }
    page = stored < 1 ? 1 : stored;
    // With a last order of 6, a stored 9 becomes 6 and then, being even, 5; a stored 4 becomes 3.
    // With no unlocked entry the page is 1.
    if (page > lastOrder)
        page = static_cast<int16_t>(lastOrder < 1 ? 1 : lastOrder);
    if (page % 2 == 0)
        --page;
    bullet = std::make_unique<CObjSprite>();
    bullet->Load(kBulletPath);
}

CJournal::~CJournal()
{
    // Only slots that point at this screen's pictures are cleared, because another journal may
    // have put its own picture in a slot. This has to come before the pictures are destroyed, or
    // the shared entries would keep dangling pointers.
    for (const auto& entry : g_NodeData.journal) {
        if (OwnsImage(entry->pageSprite))
            entry->pageSprite = nullptr;
    }
    m_pageImages.clear();
    bullet.reset();
}

void CJournal::AddScript(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

void CJournal::PlayBookSound()
{
    if (g_SoundManager)
        g_SoundManager->Play(kBookSound, 0, false, false, false);
}

// ---- frame ---------------------------------------------------------------------------

void CJournal::Update(float dt)
{
    CPuzzle::Update(dt);
    // Both fades run down whatever the mode, so the one being left finishes after the switch. They
    // stop at exactly 0 because the drawing code compares them with 0.0f to tell whether a fade is
    // running.
    for (float* fade : {&journalFade, &tasksFade}) {
        if (*fade > 0.0f) {
            *fade -= kJournalRate * dt;
            if (*fade < 0.0f)
                *fade = 0.0f;
        }
    }
    if (turnTimer > 0.0f) {
        turnTimer -= kJournalRate * dt;
        // FinishTurn sets the timer to exactly 0, which OnAction requires before it accepts
        // another turn.
        if (turnTimer <= 0.0f)
            FinishTurn();
    }
    if (mode == kJournalMap) {
        pulseTimer -= dt;
        if (pulseTimer <= 0.0f) {
            // The timer is set afresh rather than added to, so a very long frame gives one pulse
            // and not a run of them to catch up.
            pulseTimer = kMapPulseInterval;
            PulseNextMarker();
        }
    }
}

void CJournal::DrawAtOverlayDepth()
{
    CPuzzle::DrawAtOverlayDepth();
    DrawPages();
    DrawTasks();
}

void CJournal::DrawPages()
{
    // After the book is left, the pages are drawn until their fade has reached 0.
    if (mode != kJournalBook && journalFade == 0.0f)
        return;
    float a = static_cast<float>(scene ? scene->GetAlpha() : 255);
    if (turnTimer != 0.0f)
        a *= turnTimer;
    // The counter runs from 1 to 0 both ways, so the mode decides its meaning: in the book the
    // opacity rises as it falls, and outside the book the opacity falls with it.
    if (journalFade != 0.0f)
        a *= mode == kJournalBook ? 1.0f - journalFade : journalFade;
    const int alpha = static_cast<int>(a);
    // The two spreads share 255 between them: with the scene at 255, no fade and a turn timer of
    // 0.25, the old spread gets 63 and the new one 192.
    const int incoming = 255 - alpha;
    for (const auto& entry : g_NodeData.journal) {
        CObjSprite* image = entry->pageSprite;
        if (!image || !OwnsImage(image))
            continue;
        const int order = entry->order;
        if (order == page) {
            image->DrawAt(kLeftPageX, kPageY, 0.0f, alpha, 0.0f);
        } else if (order == page + 1) {
            image->DrawAt(kRightPageX, kPageY, 0.0f, alpha, 0.0f);
        } else if (turnTimer > 0.0f) {
            // The spread being turned to comes in as the current one goes.
            const int next = turnDirection == 0 ? page - 2 : page + 2;
            // Turning left from page 5 gives 3, so the entries of orders 3 and 4 come in on the
            // left and right.
            if (order == next)
                image->DrawAt(kLeftPageX, kPageY, 0.0f, incoming, 0.0f);
            else if (order == next + 1)
                image->DrawAt(kRightPageX, kPageY, 0.0f, incoming, 0.0f);
        }
    }
}

// A task without a title or a show condition is never listed. One without a done condition stays
// open for as long as its show condition holds.
bool CJournal::IsTaskOpen(const TaskRow& task)
{
    if (task.title.empty() || task.showCondition.empty() || !EvaluateCondition(task.showCondition.c_str()))
        return false;
    return task.doneCondition.empty() || !EvaluateCondition(task.doneCondition.c_str());
}

void CJournal::LayoutTasks(const std::function<bool(const TaskPlacement&)>& visit)
{
    Rect box = kLeftColumn;
    bool rightColumn = false;
    int position = 0;
    for (const auto& task : g_NodeData.tasks) {
        // Closed tasks take neither room nor a position, so positions count open tasks only.
        if (!IsTaskOpen(*task))
            continue;
        int height = TextHeight(kTaskTitleFont, box, task->title);
        // A title starting at 640 with height 30 would end at 670, past 665, so it goes to the top
        // of the right column. If that column is already in use, the walk ends there.
        if (box.top + height > kTaskColumnBottom) {
            // Only the title counts; an open detail may run past the column's end.
            if (rightColumn)
                return;
            box = kRightColumn;
            rightColumn = true;
        }
        TaskPlacement placement;
        placement.task = task.get();
        placement.position = position;
        placement.titleBox = box;
        placement.bulletX = box.left + kBulletOffsetX;
        placement.bulletY = box.top + kBulletOffsetY;
        // The detail goes right below its title, and height then holds the detail's height, so the
        // step at the end of the loop clears both. With a title at 65 of height 20 and a detail of
        // height 40, the detail starts at 85 and the next title at 135.
        if (position == expanded) {
            MoveDown(&box, height);
            height = TextHeight(kTaskDetailFont, box, task->detail);
            placement.detailBox = box;
        }
        if (visit(placement))
            return;
        MoveDown(&box, height + kTaskGap);
        ++position;
    }
}

void CJournal::DrawTasks()
{
    if (mode != kJournalTasks && tasksFade == 0.0f)
        return;
    float a = static_cast<float>(scene ? scene->GetAlpha() : 255);
    // As with the pages, the mode tells whether the running fade brings the list in or takes it
    // out.
    if (tasksFade != 0.0f)
        a *= mode == kJournalTasks ? 1.0f - tasksFade : tasksFade;
    const int alpha = static_cast<int>(a);
    LayoutTasks([&](const TaskPlacement& placement) {
        if (scene) {
            scene->texts.AddText(kTaskTitleFont, placement.titleBox, kTaskColour, placement.task->title, alpha, 0);
            if (!placement.detailBox.IsEmpty())
                scene->texts.AddText(kTaskDetailFont, placement.detailBox, kTaskColour, placement.task->detail,
                                     alpha, 0);
        }
        if (bullet)
            bullet->DrawAt(static_cast<float>(placement.bulletX), static_cast<float>(placement.bulletY), 0.0f,
                           alpha, 0.0f);
        // Returning false keeps the walk going, so that each task with a place is drawn.
        return false;
    });
}

void CJournal::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    // The bullet's picture gives the size of the clickable area, so without it there is nothing to
    // hit.
    if (mode != kJournalTasks || !bullet)
        return;
    LayoutTasks([&](const TaskPlacement& placement) {
        const Rect hit = {placement.bulletX, placement.bulletY, placement.bulletX + bullet->m_width,
                          placement.bulletY + bullet->m_height};
        if (!hit.Contains(x, y))
            return false;
        // A click on the open task's bullet closes it, and a click on another opens that one
        // instead, so at most one detail is open. The walk must stop here because LayoutTasks
        // reads this value for the rows that follow.
        expanded = expanded == placement.position ? -1 : placement.position;
        return true;
    });
}

void CJournal::OnLostDevice()
{
    if (bullet)
        bullet->OnLostDevice();
    // This goes through the owned pictures and not the entries' slots, since a slot may point at
    // another journal's picture.
    for (const std::unique_ptr<CObjSprite>& image : m_pageImages)
        image->OnLostDevice();
}

void CJournal::OnResetDevice()
{
    if (bullet)
        bullet->OnResetDevice();
    for (const std::unique_ptr<CObjSprite>& image : m_pageImages)
        image->OnResetDevice();
}

// ---- the script's words ----------------------------------------------------------------

void CJournal::OnAction(const char* word, const char* argument)
{
    const char* w = word ? word : "";
    // A turn that cannot be made, or one over a turn still running, would leave the
    // page before the first (the profile would keep it as 255) or skip a spread.
    if (EqualsNoCase(w, "left")) {
        if (turnTimer == 0.0f && CanTurnLeft(page))
            TurnPage(0);
    } else if (EqualsNoCase(w, "right")) {
        if (turnTimer == 0.0f && CanTurnRight(page))
            TurnPage(1);
    } else if (EqualsNoCase(w, "map")) {
        if (mode != kJournalMap) {
            // The old mode must be left first: LeaveMode chooses what to fade out by the current
            // mode, which ShowMap overwrites. The check above makes a word for the mode already
            // shown do nothing here.
            LeaveMode();
            ShowMap(true);
        }
    } else if (EqualsNoCase(w, "tasks")) {
        if (mode != kJournalTasks) {
            LeaveMode();
            ShowTasks(true);
        }
    } else if (EqualsNoCase(w, "journal")) {
        if (mode != kJournalBook) {
            LeaveMode();
            ShowJournal(true);
        }
    }
    CPuzzle::OnAction(word, argument);
}

// The turn words tell whether a turn is possible from the page, and the mode words whether that
// mode is shown. While a turn runs, the page is still the old one and so is the answer.
bool CJournal::TestAction(const char* word, const char*)
{
    const char* w = word ? word : "";
    if (EqualsNoCase(w, "left"))
        return CanTurnLeft(page);
    if (EqualsNoCase(w, "right"))
        return CanTurnRight(page);
    if (EqualsNoCase(w, "map"))
        return mode == kJournalMap;
    if (EqualsNoCase(w, "tasks"))
        return mode == kJournalTasks;
    if (EqualsNoCase(w, "journal"))
        return mode == kJournalBook;
    return false;
}

void CJournal::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    const std::string parameter = owner ? owner->openParam : std::string();
    // A parameter that names neither the map nor the tasks, an empty one included, opens the book.
    if (EqualsNoCase(parameter, "map"))
        ShowMap(false);
    else if (EqualsNoCase(parameter, "tasks"))
        ShowTasks(false);
    else
        ShowJournal(false);
    // The refresh follows the choice of mode, so whatever it asks through TestAction gets the new
    // mode's answer.
    if (owner)
        owner->RefreshObjects();
}

// Nothing is done on a reload: the mode, the page and the pictures stay as they are.
void CJournal::Reload()
{
}

// ---- modes ---------------------------------------------------------------------------

void CJournal::LeaveMode()
{
    if (mode == kJournalMap)
        HideMap();
    else if (mode == kJournalTasks)
        HideTasksTabs();
    else
        HideJournalTabs();
}

void CJournal::ShowJournal(bool switching)
{
    mode = kJournalBook;
    // Entering the book folds the open task, while going between the map and the task list leaves
    // it open.
    expanded = -1;
    LoadPageImages(page);
    if (switching) {
        PlayBookSound();
        ShowJournalTabs();
    }
}

void CJournal::ShowMap(bool switching)
{
    mode = kJournalMap;
    pulseTimer = kMapFirstPulse;
    PlaceLocationMarker();
    if (switching) {
        PlayBookSound();
        FadeInMapObjects();
    }
    // The script tags tut_map along with starting the tip, and the condition tests that tag, so
    // the tip is not queued again once the tag is set.
    if (TipsOn() && EvaluateCondition("!tag tut_map"))
        AddScript("tag tut_map, tutorial map");
}

void CJournal::ShowTasks(bool switching)
{
    mode = kJournalTasks;
    if (switching) {
        PlayBookSound();
        ShowTasksTabs();
    }
    if (TipsOn() && EvaluateCondition("!tag tut_tasks"))
        AddScript("tag tut_tasks, tutorial tasklist");
}

// Only the arrows usable at the page are faded, so at the first spread the left arrow is left
// alone both ways. The fade counter starts at 1 in either case, and DrawPages reads its direction
// from the mode.
void CJournal::FadeJournalTabs(bool in)
{
    const char* hidden[] = {"fadea out journal_tabs", "fadea out arrow_left", "fadea out arrow_right"};
    const char* shown[] = {"fadea in journal_tabs", "fadea in arrow_left", "fadea in arrow_right"};
    const char** lines = in ? shown : hidden;
    AddScript(lines[0]);
    if (CanTurnLeft(page))
        AddScript(lines[1]);
    if (CanTurnRight(page))
        AddScript(lines[2]);
    journalFade = 1.0f;
}

void CJournal::ShowJournalTabs()
{
    FadeJournalTabs(true);
}

void CJournal::HideJournalTabs()
{
    FadeJournalTabs(false);
}

void CJournal::ShowTasksTabs()
{
    AddScript("fadea in tasks_tabs");
    tasksFade = 1.0f;
}

void CJournal::HideTasksTabs()
{
    AddScript("fadea out tasks_tabs");
    tasksFade = 1.0f;
}

void CJournal::ForEachMapObject(const std::function<void(CGameObject*)>& visit)
{
    if (!scene)
        return;
    char text[16];
    // Numbers 1 to 6 give map_1 to map_6, and 7 to 23 give icon_1 to icon_17. Names the scene does
    // not have are skipped.
    for (int n = 1; n <= kMapPieces + kMapIcons; ++n) {
        if (n <= kMapPieces)
            std::snprintf(text, sizeof text, "map_%d", n);
        else
            std::snprintf(text, sizeof text, "icon_%d", n - kMapPieces);
        if (CGameObject* object = scene->FindObject(text, 0, 0))
            visit(object);
    }
}

void CJournal::FadeInMapObjects()
{
    AddScript("fadea in map_back, fadea in map_tabs, fadea in pulse");
    ForEachMapObject([](CGameObject* object) {
        // Visibility is brought up to date before it is tested, so the fade goes by the conditions
        // as they are now. HideMap does no such refresh and fades what is currently visible.
        object->RefreshVisibility();
        if (object->IsVisible())
            object->FadeIn(nullptr);
    });
}

void CJournal::HideMap()
{
    AddScript("fadea out pulse, fadea out map_back, fadea out map_tabs");
    ForEachMapObject([](CGameObject* object) {
        if (object->IsVisible())
            object->FadeOut(nullptr);
    });
}

// ---- pages ---------------------------------------------------------------------------

bool CJournal::OwnsImage(const CObjSprite* image) const
{
    for (const std::unique_ptr<CObjSprite>& own : m_pageImages) {
        if (own.get() == image)
            return true;
    }
    return false;
}

void CJournal::LoadPageImages(int n)
{
    for (const auto& entry : g_NodeData.journal) {
        // A slot may still show the picture of a journal closed a moment ago and not
        // yet deleted; this one takes its own, which that one's deletion leaves alone.
        if ((entry->order != n && entry->order != n + 1) || OwnsImage(entry->pageSprite))
            continue;
        const std::string path = "scenes\\journal\\art\\" + entry->name + ".png";
        auto image = std::make_unique<CObjSprite>();
        image->Load(path.c_str());
        // The slot keeps a bare pointer while the list owns the picture. The list may grow and
        // move its owners around, but the picture's own address does not change.
        entry->pageSprite = image.get();
        m_pageImages.push_back(std::move(image));
    }
}

void CJournal::UnloadPageImages(int n)
{
    for (const auto& entry : g_NodeData.journal) {
        if ((entry->order != n && entry->order != n + 1) || !OwnsImage(entry->pageSprite))
            continue;
        for (auto it = m_pageImages.begin(); it != m_pageImages.end(); ++it) {
            if (it->get() == entry->pageSprite) {
                // Erasing makes the iterator invalid, so the search must stop at once.
                m_pageImages.erase(it);
                break;
            }
        }
        // The slot must not outlive its picture; null also lets LoadPageImages load it again when
        // the spread comes back.
        entry->pageSprite = nullptr;
    }
}

// Starts the turn without changing the page: the new spread is loaded next to the old one so that
// both can be drawn, and FinishTurn moves the page when the timer runs out. Callers must first
// check that the turn is possible.
void CJournal::TurnPage(int16_t direction)
{
    turnDirection = direction;
    turnTimer = 1.0f;
    PlayBookSound();
    if (direction == 1) {
        const int next = page + 2;
        LoadPageImages(next);
        if (!CanTurnLeft(page) && CanTurnLeft(next))
            AddScript("fadea in arrow_left");
        // An arrow is faded only when its use changes. With a last order of 6, going from page 3
        // to 5 fades the right arrow out, because 4 < 6 holds but 6 < 6 does not.
        if (CanTurnRight(page) && !CanTurnRight(next))
            AddScript("fadea out arrow_right");
    } else {
        const int next = page - 2;
        LoadPageImages(next);
        if (CanTurnLeft(page) && !CanTurnLeft(next))
            AddScript("fadea out arrow_left");
        if (!CanTurnRight(page) && CanTurnRight(next))
            AddScript("fadea in arrow_right");
    }
}

void CJournal::FinishTurn()
{
    // The old spread has to be unloaded before the page moves on, since the page is what names it.
    UnloadPageImages(page);
    page = static_cast<int16_t>(turnDirection == 1 ? page + 2 : page - 2);
    turnTimer = 0.0f;
    SetNodeTag(kPageTag, page);
}

// ---- map -----------------------------------------------------------------------------

bool CJournal::LocationFor(const char* sceneName, MapPoint* point)
{
    if (!sceneName)
        return false;
    for (const LocationRow& row : kLocations) {
        for (const char* part : row.parts) {
            if (part && ContainsNoCase(sceneName, part)) {
                if (point)
                    *point = row.point;
                return true;
            }
        }
    }
    return false;
}

void CJournal::PlaceLocationMarker()
{
    std::string navigation;
    if (g_SceneManager)
        g_SceneManager->FindNavScene(&navigation);
    CGameObject* marker = scene ? scene->FindObject("pulse_", 0, 0) : nullptr;
    MapPoint point;
    // Without a navigation scene the name is empty and matches no row, so the marker stays where
    // it is.
    if (!marker || !LocationFor(navigation.c_str(), &point))
        return;
    marker->m_position.x = point.x;
    marker->m_position.y = point.y;
}

int CJournal::CountMapMarkers()
{
    int count = 0;
    for (const MapMarker& marker : kMapMarkers)
        count += MarkerActive(marker) ? 1 : 0;
    return count;
}

bool CJournal::GetMapMarker(int n, MapPoint* point)
{
    for (const MapMarker& marker : kMapMarkers) {
        if (!MarkerActive(marker))
            continue;
        // Only active rows count down n: if just the third and fifth rows are active, 0 gives the
        // third and 1 the fifth. A negative n finds nothing.
        if (n-- == 0) {
            if (point)
                *point = marker.point;
            return true;
        }
    }
    return false;
}

void CJournal::PulseNextMarker()
{
    const int count = CountMapMarkers();
    if (count == 0)
        return;
    // Conditions may have changed since the last pulse, so the index is checked against the
    // present count. With three active markers it goes 0, 1, 2 and back to 0.
    if (markerIndex >= count)
        markerIndex = 0;
    MapPoint point;
    if (!GetMapMarker(markerIndex, &point))
        return;
    if (scene) {
        // The pulse is centred 16 pixels right of and below the table's point, so the marker at
        // 604, 625 pulses around 620, 641. The emitter is handed to the scene's emitters below,
        // and no pointer to it is kept here.
        auto* pulse = new CCircleEmitter(point.x + 16.0f, point.y + 16.0f, 5.0f);
        pulse->Init(kPulseTexture, 1, 10.0f, 1.0f, 0.0f);
        pulse->SetSize(25.0f, false, true, true, true);
        pulse->SetSpin(3.0f, false);
        pulse->SetLifetime(0.25f, 0.0f);
        pulse->SetFlags(true, true, true);
        pulse->SetEmitting(false);
        pulse->Emit();
        scene->emitters.AddEmitter(pulse);
    }
    ++markerIndex;
}
