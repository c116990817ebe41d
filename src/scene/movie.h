// A full-screen movie with its soundtrack, subtitles and skip button. (Not built yet:
// what the script engine reads.)
#pragma once

#include <cstdint>

class CDialogue;

class CMovie {
public:
    CMovie();
    ~CMovie();
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // The skip button's rectangle (left and top inclusive) and the subtitles box;
    // the button shows only with subtitles.
    int32_t skipLeft = 0;
    int32_t skipTop = 0;
    int32_t skipRight = 0;
    int32_t skipBottom = 0;
    CDialogue* subtitles = nullptr;
};
