// The hot spot (type tag SPOT): a clickable region without image, hit by its
// rectangle or polygon. Its HOTS chunk names a scene object to show while the mouse
// is over it (or "particles": the place of the scene's burning particles), a sound
// for the start of the hover and one for the click. The hover follows the mouse only
// while the player may act, and only on a spot that has an action.
#pragma once

#include <optional>
#include <string>

#include "objects/objsprite.h"

class CObjHotSpot : public CObjSprite {
public:
    CObjHotSpot();
    ~CObjHotSpot() override;

    // The sprite's update, then the hover.
    void Update(float dt) override;
    // The click sound.
    void OnClick() override;
    // The base fields, SPRT, then HOTS; true.
    bool LoadRecord(CDataStream* stream) override;
    // A hot spot has no image: it draws nothing and no pixel hits it.
    bool LoadImage(const char* path) override;

    // The mouse-over name is "particles" (ASCII case ignored): the spot marks where
    // the scene's burning particles sit, and shows nothing when hovered.
    bool MarksBurningPlace() const;

    std::optional<std::string> m_mouseOverObject;
    std::optional<std::string> m_mouseOverSound;
    std::optional<std::string> m_clickSound;
    uint8_t m_hovering = 0;

private:
    // The scene object shown while hovered; null for none, for "particles" and
    // when the current scene has no match.
    CGameObject* MouseOverObject() const;
};
