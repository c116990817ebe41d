// The "ui_ok" screen: the message box. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiOk : public CPuzzle {
};
