// The frame animation object (type tag 2DAN). (Not built yet: the call the script makes.)
#pragma once

#include "objects/gameobject.h"

class CObjAnim : public CGameObject {
public:
    CObjAnim();
    ~CObjAnim() override;

    // Plays from the current frame; reports "play" to the waiter at the end.
    void Start();
};
