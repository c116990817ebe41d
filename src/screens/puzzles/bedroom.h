// The "puz_bedroom" screen: the zodiac square puzzle. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzleBedroom : public CPuzzle {
};
