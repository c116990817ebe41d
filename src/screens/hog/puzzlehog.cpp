// The find-the-objects screen (see puzzlehog.h): the glue between the list of
// hoglist.h, the scene's items, the profile's records, the script and the panel.
#include "screens/hog/puzzlehog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/warning.h"
#include "files/helpers.h"
#include "files/random.h"
#include "objects/objectrecord.h"
#include "objects/objitem.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

namespace {

constexpr const char* kFindSound = "sounds\\hog_find.ogg";
constexpr const char* kMissSound = "sounds\\hog_miss.ogg";
constexpr int kEffectsGroup = 0;

// Has the plain signature that the list's draws take, so Build and HintEntry can be handed its
// address.
int Draw()
{
    return GameRandom();
}

void PlayEffect(const char* path)
{
    if (g_SoundManager)
        g_SoundManager->Play(path, kEffectsGroup, false, false, false);
}

void Queue(const std::string& script, CGameObject* self)
{
    if (g_EventLoop && !script.empty())
        g_EventLoop->AddEvents(script.c_str(), self);
}

HogRecord ReadRecord(bool list, int16_t slot)
{
    // Stays all zero without a game state, which CHogList::HasList reads as no stored list and the
    // found masks read as nothing found yet.
    HogRecord record{};
    if (g_GameState) {
        if (list)
            g_GameState->GetHogList(slot, record.data());
        else
            g_GameState->GetHogFound(slot, record.data());
    }
    return record;
}

// The number the list uses for an object: its place in the objects, added when new.
int ObjectNumber(std::vector<CGameObject*>& objects, CGameObject* object)
{
    // An object met twice, once as an item and once as a part of a set, must get the same number,
    // since the list tells duplicates apart by number alone.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == object)
            return static_cast<int>(i);
    }
    objects.push_back(object);
    return static_cast<int>(objects.size()) - 1;
}

} // namespace

CPuzzleHog::CPuzzleHog()
{
    // Found things stay gone when a close-up, the journal or a message closes over it.
    keepVisibility = true;
}

CPuzzleHog::~CPuzzleHog()
{
    if (g_SoundManager) {
        g_SoundManager->StopByName("penalty");
        g_SoundManager->StopByName("sonar");
    }
}

void CPuzzleHog::Open(const char* listName, CScene* owner)
{
    CPuzzle::Open(listName, owner);
    BuildList();
    findTheObjects = true;
}

CGameObject* CPuzzleHog::EntryObject(int entry) const
{
    // Two steps: the entry gives the object's number, and the number is a place in m_objects. An
    // entry out of range, such as the -1 that HintEntry returns, gives null.
    if (entry < 0 || entry >= static_cast<int>(m_list.Entries().size()))
        return nullptr;
    const int object = m_list.Entries()[entry].object;
    return object >= 0 && object < static_cast<int>(m_objects.size()) ? m_objects[object] : nullptr;
}

HogSceneItems ReadHogItems(CScene& scene)
{
    HogSceneItems read;
    // The order of this walk is what the stored list's indexes count in, so changing it would make
    // saved lists name other items. The walk ends at the first null.
    for (int i = 0; CGameObject* object = scene.FindObjectByType(kTagITEM, i); ++i) {
        // An object of another class leaves this null; it is still listed, but is neither required
        // nor part of a set.
        auto* item = dynamic_cast<CObjItem*>(object);
        HogItem entry;
        entry.object = ObjectNumber(read.objects, object);
        entry.visible = object->IsVisible();
        entry.required = item && item->m_required != 0;
        if (entry.required && entry.visible)
            ++read.visibleRequired;
        // A set is every object of the item's name; an item without a name stands alone.
        const char* setName = object->GetObjectName();
        if (item && item->m_partOfSet != 0 && setName) {
            // Parts take numbers too, so an object's number is not its item's index. If the first
            // item belongs to a set of three, the set takes 0, 1 and 2, and a next item outside it
            // gets 3.
            for (int n = 0; CGameObject* part = scene.FindObjectByName(setName, n); ++n) {
                // A found mask has one bit for each of eight parts, so a ninth ends the set. Every
                // item of that set comes through here, hence the check that its name is noted
                // once.
                if (n == kHogSetParts) {
                    if (std::find(read.oversizedSets.begin(), read.oversizedSets.end(), setName) ==
                        read.oversizedSets.end())
                        read.oversizedSets.push_back(setName);
                    break;
                }
                entry.parts.push_back(ObjectNumber(read.objects, part));
            }
        }
        read.items.push_back(std::move(entry));
    }
    return read;
}

std::vector<HogItem> CPuzzleHog::CollectItems()
{
    // Emptied before the scene is checked, so that no old object pointers remain when there is no
    // scene.
    m_objects.clear();
    if (!scene)
        return {};
    HogSceneItems read = ReadHogItems(*scene);
    // Kept together with the items returned below, whose numbers mean nothing without this vector.
    m_objects = std::move(read.objects);
    if (read.visibleRequired > kHogRequiredItems)
        Warn(WarnArea::kScreen, "list \"%s\": %d visible required items; only the first %d are placed by "
                     "force", name.c_str(), read.visibleRequired, kHogRequiredItems);
    for (const std::string& set : read.oversizedSets)
        Warn(WarnArea::kScreen, "list \"%s\": the set \"%s\" has more than %d parts; the others are not "
                     "listed", name.c_str(), set.c_str(), kHogSetParts);
    if (read.items.size() > static_cast<size_t>(kHogDrawableItems))
        Warn(WarnArea::kScreen, "list \"%s\": the scene holds %zu items; only the first %d can be listed",
             name.c_str(), read.items.size(), kHogDrawableItems);
    // A member of a local is not moved on return by itself; without the move the items would be
    // copied.
    return std::move(read.items);
}

void CPuzzleHog::BuildList()
{
    // Things hidden by the old list are shown before CollectItems reads their visibility, or they
    // would count as not to be found. This must come before the clearing, which drops the entries
    // that lead to them.
    for (int i = 0; i < static_cast<int>(m_list.Entries().size()); ++i) {
        if (CGameObject* object = EntryObject(i))
            object->Show();
    }
    m_list.Clear();
    lastFound = -1;
    foundFade = 0.0f;

    const std::vector<HogItem> items = CollectItems();
    const HogRecord stored = ReadRecord(true, saveSlot);
    if (CHogList::HasList(stored)) {
        const HogRestore restored = m_list.Restore(items, stored, ReadRecord(false, saveSlot));
        if (restored == HogRestore::Restored) {
            for (int i = 0; i < static_cast<int>(m_list.Entries().size()); ++i) {
                CGameObject* object = EntryObject(i);
                if (object && m_list.Entries()[i].found)
                    object->Hide();
            }
            return;
        }
        // A list that names items this scene lacks, or one item twice, would leave
        // positions nobody can find; a new list takes its place, as it does for a list
        // found to the end.
        if (restored == HogRestore::Refused)
            Warn(WarnArea::kScreen, "list \"%s\": the saved list does not fit the scene's items; a new list "
                         "is drawn", name.c_str());
    }

    // When nothing can be listed the list stays empty and the profile's records are left as they
    // are.
    HogRecord list{};
    if (!m_list.Build(items, &Draw, &list))
        return;
    if (g_GameState) {
        // The stored masks belong to the previous list; left in place, their bits would mark
        // positions of the new one as found.
        const HogRecord none{};
        g_GameState->SetHogFound(saveSlot, none.data());
        g_GameState->SetHogList(saveSlot, list.data());
        g_GameState->SaveProfile();
    }
}

void CPuzzleHog::Update(float dt)
{
    CPuzzle::Update(dt);
    if (lastFound < 0)
        return;
    // A fade starts at 255 and loses 250 a second, so a name lasts about 1.02 seconds. Resetting
    // lastFound then makes PanelLine stop showing it.
    foundFade -= kHogFadeSpeed * dt;
    if (foundFade <= 0.0f) {
        foundFade = 0.0f;
        lastFound = -1;
    }
}

void CPuzzleHog::DrawOver()
{
    CPuzzle::DrawOver();
    if (!scene)
        return;
    if (g_InventoryBar)
        g_InventoryBar->DrawListBar(static_cast<int16_t>(scene->GetAlpha()));
    DrawList();
}

void CPuzzleHog::DrawList()
{
    if (!scene)
        return;
    const HogRecord found = ReadRecord(false, saveSlot);
    const int32_t cellWidth = static_cast<int32_t>(listPanel.Width() / 4);
    const int32_t cellHeight = static_cast<int32_t>(listPanel.Height() / 4);
    for (int p = 0; p < kHogPositions; ++p) {
        const HogPanelLine line = m_list.PanelLine(p, found, lastFound);
        // Filled positions come first: Build leaves gaps at the end only and Restore refuses any
        // other record, so the first empty position ends the panel.
        if (line.entry < 0)
            break;
        if (!line.shown)
            continue;
        const CGameObject* object = EntryObject(line.entry);
        const char* objectName = object ? object->GetObjectName() : nullptr;
        std::string text = objectName ? objectName : "";
        // Non-zero only for a set with two or more parts to find; with one part left the name
        // stands alone.
        if (line.unfound > 0) {
            text += " (";
            text += std::to_string(line.unfound);
            text += ')';
        }
        const int alpha = line.fading ? static_cast<int>(foundFade) : scene->GetAlpha();
        Rect cell;
        // Columns fill first: position 6 is column 1, row 2, so with the default panel its cell
        // starts at 233 + 150 = 383 across and 675 + 46 = 721 down.
        cell.left = listPanel.left + cellWidth * (p / 4);
        cell.top = listPanel.top + cellHeight * (p % 4);
        cell.right = cell.left + cellWidth;
        cell.bottom = cell.top + cellHeight;
        scene->texts.AddText(kHogPanelFont, cell, kHogPanelColour, text, alpha, kHogPanelFlags);
    }
}

void CPuzzleHog::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    CGameObject* item = scene ? scene->PickItem(x, y) : nullptr;
    int entry = -1;
    // Turns the picked object into its number, then into an entry still to be found. A click on
    // nothing, on an unlisted item or on one already found leaves -1, a miss.
    for (size_t i = 0; item && i < m_objects.size() && entry < 0; ++i) {
        if (m_objects[i] == item)
            entry = m_list.FindUnfound(static_cast<int>(i));
    }
    if (entry < 0) {
        PlayEffect(kMissSound);
        return;
    }
    PlayEffect(kFindSound);
    if (auto* found = dynamic_cast<CObjItem*>(item))
        found->StartFoundEffect();
    // The item's own script is queued before CheckComplete can add the wait and the list's event.
    std::string action;
    item->GetAction(&action, false);
    Queue(action, item);
    MarkFound(entry);
    // A find made while another name is fading takes over the fade, and the earlier name stops
    // being shown as the last find.
    lastFound = entry;
    foundFade = 255.0f;
    CheckComplete(false);
}

void CPuzzleHog::MarkFound(int entry)
{
    HogRecord found = ReadRecord(false, saveSlot);
    // Runs even without a game state, so the list in memory still advances when there is no
    // profile to write to.
    m_list.MarkFound(entry, &found);
    if (!g_GameState)
        return;
    g_GameState->SetHogFound(saveSlot, found.data());
    // The last find is not saved here, because the stored list is still in place until
    // CheckComplete clears it.
    if (!m_list.IsComplete())
        g_GameState->SaveProfile();
}

void CPuzzleHog::OnAction(const char* word, const char*)
{
    if (!word || !EqualsNoCase(word, "finish"))
        return;
    // Unlike a click, this hides each object at once, with no sound, item script or fading name.
    // An empty list passes straight to the forced completion.
    for (int i = 0; i < static_cast<int>(m_list.Entries().size()); ++i) {
        if (m_list.Entries()[i].found)
            continue;
        MarkFound(i);
        if (CGameObject* object = EntryObject(i))
            object->Hide();
    }
    CheckComplete(true);
}

void CPuzzleHog::CheckComplete(bool forced)
{
    if (!forced && !m_list.AllFound())
        return;
    // A list name that is no tag reads -1, and so counts as completed before.
    const int16_t times = GetNodeTag(name.c_str()) != 0 ? 2 : 1;
    if (!forced)
        Queue("wait 1.5", nullptr);
    // For a list named "attic" whose tag is 0, this runs "attic1" and the tag becomes 1; later
    // completions run "attic2" and leave it at 2. The tag is therefore read before it is set.
    Queue(GetNodeEvent((name + std::to_string(times)).c_str()), nullptr);
    if (g_GameState) {
        const HogRecord none{};
        // A zeroed record holds no list, so the next BuildList draws a new one and resets the
        // found masks with it.
        g_GameState->SetHogList(saveSlot, none.data());
    }
    SetNodeTag(name.c_str(), times);
}

CGameObject* CPuzzleHog::GetHintObject()
{
    // Drawn afresh on each call, so two calls in a row may point at different objects.
    return EntryObject(m_list.HintEntry(&Draw));
}

bool CPuzzleHog::HasHintObject()
{
    // An empty list counts as all found, so it offers no hint.
    return !m_list.AllFound();
}
