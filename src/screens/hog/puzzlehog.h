// The "puzzle_hog" screen: the find-the-objects screen: its list of sixteen items, finds and hints. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleHog : public CPuzzle {
};
