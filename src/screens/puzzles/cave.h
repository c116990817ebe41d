// The "puz_cave" screen: the cave's letter puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleCave : public CPuzzle {
};
