// The "menu_splash" screen: the splash screen: the logos and their timing. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CMenuSplash : public CPuzzle {
};
