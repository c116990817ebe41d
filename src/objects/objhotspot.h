// The hot spot (type tag SPOT): a clickable region without image, hit by its
// rectangle or polygon. Its HOTS chunk names a scene object to show while the mouse
// is over it (or "particles": the place of the scene's burning particles), a sound
// for the hover and one for the click. The hover and the click sound are not built yet.
#pragma once

#include <optional>
#include <string>

#include "objects/objsprite.h"

class CObjHotSpot : public CObjSprite {
public:
    CObjHotSpot();
    ~CObjHotSpot() override;

    // The base fields, SPRT, then HOTS; true.
    bool LoadRecord(CDataStream* stream) override;
    // A hot spot has no image: it draws nothing and no pixel hits it.
    bool LoadImage(const char* path) override;

    std::optional<std::string> m_mouseOverObject;
    std::optional<std::string> m_mouseOverSound;
    std::optional<std::string> m_clickSound;
    uint8_t m_hovering = 0;
};
