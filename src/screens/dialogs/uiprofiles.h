// The "ui_profiles" screen: the profile screen: create, choose, rename and delete players. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiProfiles : public CPuzzle {
};
