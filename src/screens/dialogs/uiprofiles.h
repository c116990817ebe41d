// The "ui_profiles" screen: the list of up to five players read from the save
// folder's profiles, the glow on the current one, choosing a player by a click,
// adding one (the name comes back from the name screen as "action player NAME")
// and deleting the current one (confirmed by the question "confirmdel"). The
// profiles stay in slots 0 upwards with no gap, as the main menu left them, as far as
// their files can move: a player whose file turns out damaged when chosen is set
// aside as the main menu does it, and the players above move down. The current slot
// always names a row's player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/rect.h"
#include "scene/puzzle.h"
#include "state/gamestate.h"

class CObjSprite;

constexpr int16_t kProfileRows = kProfileSlots;
constexpr int32_t kProfileRowSpacing = 50; // pixels from one row's box to the next

class CUiProfiles : public CPuzzle {
public:
    CUiProfiles();
    ~CUiProfiles() override;

    void DrawOver() override;
    // A click on a named row makes that player current (ChoosePlayer).
    void OnMouseDown(int16_t x, int16_t y) override;
    // Esc or Enter close the screen, only while the script queue is idle.
    void OnChar(int character) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    // "new", "delete", "confirmdel" and "player NAME".
    void OnAction(const char* word, const char* argument) override;
    // "new" holds while a slot is free, "delete" above one player.
    bool TestAction(const char* word, const char* argument) override;
    // The rows' boxes from "profiles_back", the glow, the current profile saved, the
    // names read and the buttons refreshed.
    void Open(const char* name, CScene* owner) override;

    // A new player in the first free slot, or, when the name is taken (ASCII case
    // ignored), that player chosen and the message "taken" shown. A slot whose record
    // holds a name, or whose file could not be set aside, is never taken. A new
    // player whose file cannot be written plays on, and "savefail" says so.
    void AddPlayer(const std::string& playerName);
    // Deletes the current player; the players after it move up one slot. A player
    // whose file cannot be removed stays, and so does everything else; one whose file
    // cannot move stays where it is, and the nearest player left becomes current.
    void DeletePlayer();
    // Makes the row's player current with its whole record, charges included, and
    // saves the options. A missing file leaves the player as memory holds it, and the
    // file is written again ("savefail" shown when it cannot be). A damaged or nameless one is set aside, the rows close up, the player
    // current before stays so (when it was this one, the next one takes its place)
    // and "corrupt2" is shown; false then. One that cannot be set aside stays in its
    // slot with its row unnamed, nobody moves, and "corrupt3" is shown.
    bool ChoosePlayer(int slot);

    std::string rowNames[kProfileRows]; // slots 0 to 4; empty for a free slot
    int16_t rowCount = 0;               // up to the last slot with a player or a kept file
    Rect rowRects[kProfileRows];
    std::unique_ptr<CObjSprite> glow;
    int16_t capacity = kProfileRows;

private:
    // The current slot becomes the given one (a slot 0 to 4), and the options are saved.
    void ChooseSlot(int slot);
    // The first slot without a player and without a kept file; -1 for none.
    int FirstFreeSlot() const;
    // Nobody is left to choose: the popup closes and the name screen asks for a first
    // player over the main menu, in the first free slot; then the message, if any.
    void AskForFirstPlayer(const char* message);
    // The rows with a player's name (the others hold a file kept in its slot).
    int PlayerRows() const;
    // The first row with a player from the slot (brought within the rows) upwards, else
    // the last one below it; -1 for none.
    int NearestPlayer(int slot) const;
    // The names from the records, up to the last slot holding a player or a kept file.
    void ReadRows();
    // Row and profile of the slot are gone; the rows above move down one slot with
    // their files, as far as the files move (one that cannot stays, and those above it
    // move past it), and the rows are read again. The slot where the row that stood in
    // follow now stands.
    int RemoveRow(int slot, int follow);
};
