// The profile screen (see uiprofiles.h). The rows mirror the in-memory profiles,
// which the main menu's check read from the save folder; every change here moves
// the records and their files together, so the rows, the records and the files
// never disagree.
#include "screens/dialogs/uiprofiles.h"

#include <algorithm>
#include <cstring>

#include "base/warning.h"
#include "files/helpers.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "ui/textmanager.h"

namespace {

constexpr const char* kGlowPicture = "scenes\\ui\\art\\glow.png";
constexpr int kNameFont = 4;
constexpr uint32_t kCurrentColour = 0xCEFFFFFF;
constexpr uint32_t kOtherColour = 0x80FFFFFF;
constexpr int32_t kGlowLeft = -6; // the glow's corner from the row box's
constexpr int32_t kGlowTop = 4;

bool QueueIdle()
{
    return g_EventLoop && !g_EventLoop->IsBusy();
}

void Queue(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

// What a stored name field can hold: at most 15 characters.
std::string StoredName(const std::string& text)
{
    return text.substr(0, kProfileTextSize - 1);
}

} // namespace

CUiProfiles::CUiProfiles() = default;

CUiProfiles::~CUiProfiles() = default;

void CUiProfiles::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    if (scene) {
        if (CGameObject* first = scene->FindObject("profiles_back", 0, 0)) {
            for (int i = 0; i < kProfileRows; ++i)
                rowRects[i] = first->m_hitRect.Moved(0, i * kProfileRowSpacing);
        }
    }
    glow = std::make_unique<CObjSprite>();
    glow->Load(kGlowPicture);
    rowCount = 0;
    if (g_GameState) {
        g_GameState->SaveProfile();
        ReadRows();
    }
    if (scene)
        scene->RefreshObjects();
}

void CUiProfiles::ReadRows()
{
    // The rows end at the first free slot: that is where a new player goes. A slot
    // still holding a file that could not be set aside is no free slot: its row
    // shows no name, and the players beyond it stay listed.
    rowCount = 0;
    for (int slot = 0; slot < kProfileRows; ++slot)
        rowNames[slot].clear();
    for (int slot = 0; slot < kProfileRows; ++slot) {
        const char* field = g_GameState->GetRecord(slot).name;
        if (field[0] != '\0')
            rowNames[slot].assign(field, strnlen(field, kProfileTextSize - 1));
        else if (!g_GameState->IsSlotKept(slot))
            break;
        rowCount = static_cast<int16_t>(slot + 1);
    }
}

int CUiProfiles::PlayerRows() const
{
    int players = 0;
    for (int i = 0; i < rowCount && i < kProfileRows; ++i)
        players += rowNames[i].empty() ? 0 : 1;
    return players;
}

int CUiProfiles::NearestPlayer(int slot) const
{
    for (int i = slot; i < rowCount && i < kProfileRows; ++i) {
        if (!rowNames[i].empty())
            return i;
    }
    for (int i = std::min<int>(slot, rowCount) - 1; i >= 0; --i) {
        if (!rowNames[i].empty())
            return i;
    }
    return -1;
}

void CUiProfiles::ChooseSlot(int slot)
{
    if (!g_GameState)
        return;
    g_GameState->options.currentProfile = static_cast<uint8_t>(slot);
    g_GameState->SaveOptions();
}

bool CUiProfiles::ChoosePlayer(int slot)
{
    if (!g_GameState)
        return false;
    OptionsBlock& options = g_GameState->options;
    const int previous = options.currentProfile;
    options.currentProfile = static_cast<uint8_t>(slot);
    const int result = g_GameState->LoadProfile();
    // A record without a name is a free slot, never a player (it would never be
    // saved): its file goes aside as a damaged one's does, as the main menu's scan does.
    const bool nameless = result == kLoadOk && g_GameState->GetProfileName().empty();
    if (result != kLoadInvalid && !nameless) {
        if (result == kLoadNoFile)
            g_GameState->SaveProfile();
        g_GameState->SaveOptions();
        return true;
    }
    // A file that could not be set aside stays in its slot, whole: no player moves
    // over it, and its row stays without a name.
    const bool setAside = g_GameState->SetProfileAside();
    const bool kept = !setAside && g_GameState->IsSlotKept(slot);
    int chosen = previous;
    if (kept) {
        rowNames[slot].clear();
    } else {
        chosen = RemoveRow(slot, previous);
    }
    if (PlayerRows() == 0) {
        // Nobody is left: the first player is asked for over the main menu, as at a
        // first start, in the first free slot.
        options.currentProfile = static_cast<uint8_t>(std::min<int>(rowCount, kProfileRows - 1));
        g_GameState->SaveOptions();
        Queue(kept ? "scene close, scene open ui_name first, scene open ui_ok corrupt3"
                   : "scene close, scene open ui_name first, scene open ui_ok corrupt2");
        return false;
    }
    chosen = NearestPlayer(std::min<int>(chosen, rowCount - 1));
    options.currentProfile = static_cast<uint8_t>(chosen);
    if (chosen != previous)
        g_GameState->SaveOptions();
    // The refused load emptied the charges with the record: they are the current
    // player's again.
    g_GameState->LoadCharges();
    Queue(kept ? "scene open ui_ok corrupt3" : "scene open ui_ok corrupt2");
    if (scene)
        scene->RefreshObjects();
    return false;
}

int CUiProfiles::RemoveRow(int slot, int follow)
{
    // The rows are what the moves leave on disk: a row that cannot move stays and the
    // next one above tries the free slot; a free slot found holding something after
    // all keeps it, and nothing more moves.
    int free = slot;
    for (int above = slot + 1; above < rowCount && free >= 0; ++above) {
        if (g_GameState->MoveProfile(static_cast<int16_t>(above), static_cast<int16_t>(free))) {
            if (follow == above)
                follow = free;
            free = above;
        } else if (g_GameState->IsSlotKept(free)) {
            free = -1;
        }
    }
    ReadRows();
    return follow;
}

void CUiProfiles::DrawOver()
{
    if (!scene || !g_GameState)
        return;
    const int alpha = scene->GetAlpha();
    const int current = g_GameState->options.currentProfile;
    for (int i = 0; i < rowCount && i < kProfileRows; ++i) {
        const Rect& row = rowRects[i];
        uint32_t colour = kOtherColour;
        if (i == current) {
            if (glow && glow->HasImage())
                glow->DrawAt(static_cast<float>(Rect::Offset(row.left, kGlowLeft)),
                             static_cast<float>(Rect::Offset(row.top, kGlowTop)), 0.0f, alpha, 0.0f);
            colour = kCurrentColour;
        }
        scene->texts.AddText(kNameFont, row, colour, rowNames[i], alpha, kTextBottom);
    }
}

void CUiProfiles::OnMouseDown(int16_t x, int16_t y)
{
    if (!g_GameState)
        return;
    for (int i = 0; i < rowCount && i < kProfileRows; ++i) {
        // A row without a name is a file kept in its slot: nobody to choose.
        if (rowRects[i].Contains(x, y) && !rowNames[i].empty()) {
            ChoosePlayer(i);
            return;
        }
    }
}

void CUiProfiles::OnChar(int character)
{
    if (!QueueIdle())
        return;
    if (character == 27 || character == 13)
        Queue("scene close");
}

void CUiProfiles::OnLostDevice()
{
    if (glow)
        glow->OnLostDevice();
}

void CUiProfiles::OnResetDevice()
{
    if (glow)
        glow->OnResetDevice();
}

void CUiProfiles::OnAction(const char* word, const char* argument)
{
    if (!word)
        return;
    // "new" and "delete" answer only when their buttons' conditions hold, so no
    // script can ask for a sixth player or for deleting the last one.
    if (EqualsNoCase(word, "new")) {
        if (TestAction(word, argument))
            Queue("scene open ui_name");
    } else if (EqualsNoCase(word, "delete")) {
        if (TestAction(word, argument))
            Queue("scene open ui_yesno confirmdel");
    } else if (EqualsNoCase(word, "confirmdel")) {
        DeletePlayer();
    } else if (EqualsNoCase(word, "player")) {
        AddPlayer(argument ? argument : "");
    }
}

bool CUiProfiles::TestAction(const char* word, const char*)
{
    if (!word)
        return false;
    if (EqualsNoCase(word, "new"))
        return rowCount < capacity;
    if (EqualsNoCase(word, "delete"))
        return PlayerRows() > 1;
    return false;
}

void CUiProfiles::AddPlayer(const std::string& playerName)
{
    if (!g_GameState)
        return;
    const std::string name = StoredName(playerName);
    if (name.empty()) {
        // An empty name marks a free slot: such a player could never be saved.
        Warn(WarnArea::kScreen, "profiles: a player without a name is not added");
        return;
    }
    for (int i = 0; i < rowCount && i < kProfileRows; ++i) {
        if (!EqualsNoCase(rowNames[i], name))
            continue;
        // A player set aside as damaged leaves the name free for the new one.
        if (ChoosePlayer(i)) {
            Queue("scene open ui_ok taken");
            return;
        }
        break;
    }
    if (rowCount >= capacity) {
        Warn(WarnArea::kScreen, "profiles: %d players already; \"%s\" is not added", rowCount, name.c_str());
        return;
    }
    const int slot = rowCount;
    if (g_GameState->GetRecord(slot).name[0] != '\0') {
        Warn(WarnArea::kScreen, "profiles: slot %d holds another player; \"%s\" is not added", slot,
             name.c_str());
        return;
    }
    OptionsBlock& options = g_GameState->options;
    const uint8_t previous = options.currentProfile;
    options.currentProfile = static_cast<uint8_t>(slot);
    if (!g_GameState->StartProfile(name.c_str())) {
        // The slot still holds a file that could not be set aside.
        options.currentProfile = previous;
        Queue("scene open ui_ok corrupt3");
        return;
    }
    g_GameState->SaveOptions();
    rowNames[slot] = name;
    ++rowCount;
    if (scene)
        scene->RefreshObjects();
}

void CUiProfiles::DeletePlayer()
{
    if (!g_GameState)
        return;
    const int current = g_GameState->options.currentProfile;
    // The last player stays (a current slot of -1 would name no record), and a slot
    // beyond the rows holds nobody to delete.
    if (PlayerRows() <= 1 || current >= rowCount || rowNames[current].empty()) {
        Warn(WarnArea::kScreen, "profiles: player %d of %d cannot be deleted", current, rowCount);
        return;
    }
    // A file that cannot be removed keeps its player, row and all, current as before
    // (the warning says why); deleting it anyway would bring it back at the next start.
    if (!g_GameState->DeleteProfile())
        return;
    RemoveRow(current, current);
    const int next = NearestPlayer(std::min<int>(current, rowCount - 1));
    if (next != current)
        ChooseSlot(next);
    // The charges are still the deleted player's; the next save would give them to
    // the player now current, so they become that player's own.
    g_GameState->LoadCharges();
    if (scene)
        scene->RefreshObjects();
}
