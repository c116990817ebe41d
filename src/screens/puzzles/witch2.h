// The "puz_witch2" screen: the rope tracing puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleWitch2 : public CPuzzle {
};
