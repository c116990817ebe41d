// The "puz_apothlock" screen: the sliding lock. The scene holds the board picture
// ("apothlock_back", to which everything below depth 4000 is clipped), the frame
// ("border800": its position places the nine slots, and its depth of 4000 or more
// ends the clip) and the four "lock_piece" pictures in piece order. Hot spots send
// "action shiftleft", "action shiftright" and "action turn"; the screen slides the
// pieces (0.25 seconds a slot) and turns them (0.25 seconds) as the rules
// (lockrules.h) allow, refuses every move while a piece moves, stores the bar after
// every accepted move and reports the open lock by its name.
#pragma once

#include <array>

#include "scene/puzzle.h"
#include "screens/puzzles/lockrules.h"

constexpr float kLockSlideSeconds = 0.25f; // per slot
constexpr float kLockTurnSeconds = 0.25f;
constexpr float kLockOpeningSpeedUp = 1.7f; // the shift that opens the lock goes faster

// 0 still, 1 sliding left, 2 sliding right, 3 turning (the bar's motion too).
enum LockMotion : int32_t { kLockStill = 0, kLockSlidingLeft = 1, kLockSlidingRight = 2, kLockTurning = 3 };

struct LockPiece {
    CGameObject* sprite = nullptr; // the scene's, not owned
    int32_t motion = kLockStill;
    float turnTimer = 0.0f;
    float slideTimer = 0.0f;
    float slideDuration = 0.0f;
    float targetX = 0.0f;
    float startX = 0.0f;
};

class CPuzzleApothLock : public CPuzzle {
public:
    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;
    void DrawUnder() override;

    int32_t Motion() const { return m_motion; }
    bool IsSolved() const { return m_solved != 0; }

private:
    void Place(int piece);
    void ShiftLeft();
    void ShiftRight();
    void Turn();
    // Every piece slides by slots (negative to the left) over seconds.
    void StartSlide(int slots, float seconds, int32_t motion);
    void RefreshMotion();
    void UpdatePiece(LockPiece& piece, int index, float dt);
    void SaveState();

    CLockRules m_rules;
    std::array<LockPiece, kLockPieces> m_pieces{};
    int32_t m_motion = kLockStill;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    int32_t m_solved = 0; // 4 once the lock is open
};
