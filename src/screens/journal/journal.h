// The "journal" screen: the journal: its pages in unlock order, the task list and the map. (Not built yet: the
// class in its place, with the screen base's behaviour only.)
#pragma once

#include "scene/puzzle.h"

class CJournal : public CPuzzle {
};
