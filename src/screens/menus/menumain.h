// The "menu_main" screen: the main menu: the profile check, the greeting and its buttons. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CMenuMain : public CPuzzle {
};
