// The "menu_credits" screen: the credits scroll. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CMenuCredits : public CPuzzle {
};
