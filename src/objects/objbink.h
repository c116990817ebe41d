// The video object (type tag BINK). (Not built yet: the calls the script makes.)
#pragma once

#include "objects/gameobject.h"

class CObjBink : public CGameObject {
public:
    CObjBink();
    ~CObjBink() override;

    virtual void Pause();
    virtual void Resume();
};
