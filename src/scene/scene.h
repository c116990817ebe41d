// One open scene: its objects, screen, fades and hit tests. (Not built yet.)
#pragma once

class CScene {
public:
    CScene();
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;
};
