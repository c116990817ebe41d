// What a scene object that reacts to the mouse (a hot spot's hover) reads of the
// parts above it, without including them: the interface's input gate and the current
// scene's object search. The interface and the scene manager define them.
#pragma once

class CGameObject;

// Whether the player may act now (CInterface::IsInputAllowed); false while there is
// no interface.
bool IsPlayerInputAllowed();
// The first object of the current scene that CScene::FindObject finds for the text
// (any type); null without a current scene or a match.
CGameObject* FindInCurrentScene(const char* text);
