// The "puz_shed" screen: the tile puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleShed : public CPuzzle {
};
