// The "puz_potion" screen: the potion screen, advanced by its fixed scripts. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CPuzzlePotion : public CPuzzle {
};
