// The findable item (type tag ITEM) of a find-the-objects scene: a picture with the
// three flags of its ITEM chunk and the state of its "found" animation, which is not
// built yet.
#pragma once

#include <cstdint>

#include "objects/objsprite.h"

class CObjItem : public CObjSprite {
public:
    CObjItem();
    ~CObjItem() override;

    // The base fields, SPRT, then ITEM.
    bool LoadRecord(CDataStream* stream) override;

    int16_t m_partOfSet = 0;
    int16_t m_bonusRound = 0; // read by nothing
    int16_t m_required = 0;
    int16_t m_foundPhase = 0; // 0 idle, 1 to 4 while the found animation runs
    float m_foundScale = 0.0f;
};
