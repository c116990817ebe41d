// The path (type tag PATH): a named polygon without image that never takes clicks;
// other parts read its points and bounds by name.
#pragma once

#include <cstdint>

#include "objects/objsprite.h"

class CObjPath : public CObjSprite {
public:
    CObjPath();
    ~CObjPath() override;

    // The base fields, SPRT, then PA7H; false when PA7H is absent.
    bool LoadRecord(CDataStream* stream) override;
    bool LoadImage(const char* path) override;

    int16_t m_pathType = 0; // read by nothing
};
