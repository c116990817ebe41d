// The "ui_options" screen: the options screen: full screen, cursor and the two volumes. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiOptions : public CPuzzle {
};
