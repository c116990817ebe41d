// The "puz_school" screen: the school's letter puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleSchool : public CPuzzle {
};
