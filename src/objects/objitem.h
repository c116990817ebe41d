// The findable item (type tag ITEM) of a find-the-objects scene: a picture with the
// three flags of its ITEM chunk, and the "found" animation that pops it twice, then
// shrinks it away while it fades, and hides it.
#pragma once

#include <cstdint>

#include "objects/objsprite.h"

constexpr float kFoundDepth = 5099.0f; // a found item draws above the scene's other objects

class CObjItem : public CObjSprite {
public:
    CObjItem();
    ~CObjItem() override;

    // The sprite's update, then the found animation while it runs.
    void Update(float dt) override;
    // The base fields, SPRT, then ITEM.
    bool LoadRecord(CDataStream* stream) override;

    // The find-the-objects screen found it: grow to 1.5, back to 1, to 1.5 again,
    // then shrink to nothing in half a second and hide (about 1.5 seconds in all).
    void StartFoundEffect();

    int16_t m_partOfSet = 0;
    int16_t m_bonusRound = 0; // read by nothing
    int16_t m_required = 0;
    int16_t m_foundPhase = 0; // 0 idle; 1 to 4 while the found animation runs
    float m_foundScale = 0.0f;
};
