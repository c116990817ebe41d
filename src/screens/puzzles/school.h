// The "puz_school" screen: ten letter slots that each step through a shortened
// alphabet. The scene's objects named "slot0" to "slot9" give the slots' rectangles
// and send "action letter N" (rules: schoolrules.h); every object named "letterN"
// shows slot N's letter again at half size. Every click but the solving one is
// stored, and the solving click queues "event puz_school".
#pragma once

#include "screens/puzzles/letterscreen.h"
#include "screens/puzzles/schoolrules.h"

class CPuzzleSchool : public CLetterScreen {
public:
    // Queued at once by the solving move.
    static constexpr const char* kSolvedScript = "event puz_school";

    CPuzzleSchool() : CLetterScreen(kSchoolSlots) {}

    void DrawOver() override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;

    const CSchoolRules& Rules() const { return m_rules; }

private:
    void SaveState();

    CSchoolRules m_rules;
};
