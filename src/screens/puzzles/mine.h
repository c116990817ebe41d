// The "puz_mine" screen: the match-three mine puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleMine : public CPuzzle {
};
