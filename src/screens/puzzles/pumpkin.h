// The "puz_pumpkin" screen: the plain screen, which adds nothing to the screen base.
#pragma once

#include "scene/puzzle.h"

class CPuzzlePumpkin : public CPuzzle {
};
