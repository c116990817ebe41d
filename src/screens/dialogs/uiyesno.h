// The "ui_yesno" screen: the question box and the fixed script of each key. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiYesNo : public CPuzzle {
};
