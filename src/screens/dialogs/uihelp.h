// The "ui_help" screen: the help screen: paging through the help texts of the current situation. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CUiHelp : public CPuzzle {
};
