// The "puz_statue" screen: the sliding statue puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleStatue : public CPuzzle {
};
