// The "puz_mill" screen: the twin-ring mill puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleMill : public CPuzzle {
};
