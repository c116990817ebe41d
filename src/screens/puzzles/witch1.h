// The "puz_witch1" screen: the dot rings puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleWitch1 : public CPuzzle {
};
