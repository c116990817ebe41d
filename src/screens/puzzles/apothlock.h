// The "puz_apothlock" screen: the sliding lock puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleApothLock : public CPuzzle {
};
