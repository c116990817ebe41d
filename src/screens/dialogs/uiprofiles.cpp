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
#include "screens/dialogs/dialogsupport.h"
#include "ui/textmanager.h"

namespace {

constexpr const char* kGlowPicture = "scenes\\ui\\art\\glow.png";
constexpr int kNameFont = 4;
constexpr uint32_t kCurrentColour = 0xCEFFFFFF;
constexpr uint32_t kOtherColour = 0x80FFFFFF;
constexpr int32_t kGlowLeft = -6; // the glow's corner from the row box's
constexpr int32_t kGlowTop = 4;

// A player whose save failed with nothing of it on disk plays on in memory only: the
// player is told, never greeted as if it were kept.
void TellIfUnsaved(ProfileSave saved)
{
    if (saved == kSaveNoFile)
        QueueDialogScript(kSaveFailScript);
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
    // Every slot up to the last one holding a player or a kept file is a row. A slot
    // among them without a name (a file kept in its place, or a slot left free by a
    // player that could not move down) shows no name and chooses nobody.
    rowCount = 0;
    for (int slot = 0; slot < kProfileRows; ++slot) {
        const char* field = g_GameState->GetRecord(slot).name;
        rowNames[slot].assign(field, strnlen(field, kProfileTextSize - 1));
        if (!rowNames[slot].empty() || g_GameState->IsSlotKept(slot))
            rowCount = static_cast<int16_t>(slot + 1);
    }
}

int CUiProfiles::FirstFreeSlot() const
{
    if (!g_GameState)
        return -1;
    for (int slot = 0; slot < std::min<int>(capacity, kProfileRows); ++slot) {
        if (g_GameState->GetRecord(slot).name[0] == '\0' && !g_GameState->IsSlotKept(slot))
            return slot;
    }
    return -1;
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
    const int rows = std::min<int>(rowCount, kProfileRows);
    const int from = std::clamp(slot, 0, std::max(rows - 1, 0));
    for (int i = from; i < rows; ++i) {
        if (!rowNames[i].empty())
            return i;
    }
    for (int i = from - 1; i >= 0; --i) {
        if (!rowNames[i].empty())
            return i;
    }
    return -1;
}

void CUiProfiles::ChooseSlot(int slot)
{
    if (!g_GameState || slot < 0 || slot >= kProfileRows)
        return;
    g_GameState->options.currentProfile = static_cast<uint8_t>(slot);
    g_GameState->SaveOptions();
}

void CUiProfiles::AskForFirstPlayer(const char* message)
{
    // As at a first start, over the main menu, into the first free slot.
    const int free = FirstFreeSlot();
    ChooseSlot(free >= 0 ? free : kProfileRows - 1);
    std::string script = "scene close, scene open ui_name first";
    if (message)
        script += std::string(", scene open ui_ok ") + message;
    QueueDialogScript(script.c_str());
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
        g_GameState->SaveOptions();
        if (result == kLoadNoFile)
            TellIfUnsaved(g_GameState->SaveProfile());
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
    chosen = NearestPlayer(chosen);
    if (chosen < 0) {
        AskForFirstPlayer(kept ? "corrupt3" : "corrupt2");
        return false;
    }
    options.currentProfile = static_cast<uint8_t>(chosen);
    if (chosen != previous)
        g_GameState->SaveOptions();
    // The refused load emptied the charges with the record: they are the current
    // player's again.
    g_GameState->LoadCharges();
    QueueDialogScript(kept ? "scene open ui_ok corrupt3" : "scene open ui_ok corrupt2");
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
    if (!DialogQueueIdle())
        return;
    if (character == 27 || character == 13)
        QueueDialogScript("scene close");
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
            QueueDialogScript("scene open ui_name");
    } else if (EqualsNoCase(word, "delete")) {
        if (TestAction(word, argument))
            QueueDialogScript("scene open ui_yesno confirmdel");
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
        return FirstFreeSlot() >= 0;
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
            QueueDialogScript("scene open ui_ok taken");
            return;
        }
        break;
    }
    // Only a slot without a player and without a file kept in it is taken.
    const int slot = FirstFreeSlot();
    if (slot < 0) {
        Warn(WarnArea::kScreen, "profiles: no free slot; \"%s\" is not added", name.c_str());
        return;
    }
    OptionsBlock& options = g_GameState->options;
    const uint8_t previous = options.currentProfile;
    options.currentProfile = static_cast<uint8_t>(slot);
    const ProfileStart start = g_GameState->StartProfile(name.c_str());
    if (start == kStartRefused) {
        // The slot still holds a file that could not be set aside.
        options.currentProfile = previous;
        TellProfileStart(start);
        return;
    }
    g_GameState->SaveOptions();
    ReadRows();
    TellProfileStart(start);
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
    // The current slot always names a row's player: the nearest one left, wherever
    // the moves left it (one that could not move stays where its file is).
    const int next = NearestPlayer(current);
    if (next < 0) {
        AskForFirstPlayer(nullptr);
        return;
    }
    if (next != current)
        ChooseSlot(next);
    // The charges are still the deleted player's; the next save would give them to
    // the player now current, so they become that player's own. A player whose file
    // could not move with it is written at once, and told when that fails.
    g_GameState->LoadCharges();
    TellIfUnsaved(g_GameState->SaveProfile());
    if (scene)
        scene->RefreshObjects();
}
