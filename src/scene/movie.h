// A full-screen movie with its soundtrack, subtitles and skip button. (Not built yet:
// what the script engine reads and the calls the scene makes; no movie plays.)
#pragma once

#include <cstdint>

class CDialogue;

class CMovie {
public:
    CMovie();
    ~CMovie();
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // Starts "movies\<name>.ogg"; false when it cannot be opened.
    bool Play(const char* name, bool loop);
    // One frame step; true when the movie has ended (or never started).
    bool Update(float dt);
    void Draw();
    void Stop();
    void OnLostDevice();
    void OnResetDevice();

    // The skip button's rectangle (left and top inclusive) and the subtitles box;
    // the button shows only with subtitles.
    int32_t skipLeft = 0;
    int32_t skipTop = 0;
    int32_t skipRight = 0;
    int32_t skipBottom = 0;
    CDialogue* subtitles = nullptr;
};
