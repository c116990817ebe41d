// The "puz_cave" screen: nineteen letter wheels that spell four words. The scene's
// objects named "slot0" to "slot18" give the wheels' rectangles and send "action slot
// N"; each click shows the wheel's next letter (rules: caverules.h). A new game is
// shuffled and stored at once; every click but the solving one is stored, and the
// solving click queues "event puz_cave".
#pragma once

#include "screens/puzzles/caverules.h"
#include "screens/puzzles/letterscreen.h"

class CPuzzleCave : public CLetterScreen {
public:
    // Queued at once by the solving move.
    static constexpr const char* kSolvedScript = "event puz_cave";

    CPuzzleCave() : CLetterScreen(kCaveWheels) {}

    void DrawOver() override;
    void OnAction(const char* word, const char* argument) override;
    void Open(const char* name, CScene* owner) override;

    const CCaveRules& Rules() const { return m_rules; }

private:
    void SaveState();

    CCaveRules m_rules;
};
