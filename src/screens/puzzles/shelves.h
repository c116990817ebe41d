// The "puz_shelves" screen: the shelf sorting puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleShelves : public CPuzzle {
};
