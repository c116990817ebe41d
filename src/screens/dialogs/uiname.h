// The "ui_name" screen: the name screen: typing a player's name. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiName : public CPuzzle {
};
