// The "ui_options" screen: two check boxes (full screen, switched at once, and the
// game's own cursor) and two sliders of eleven positions for the music and sound
// volumes, heard while the slider moves. The options are saved when the player
// leaves with "done", Esc or Enter; until then they live in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "base/rect.h"
#include "scene/puzzle.h"

class CObjSprite;

constexpr int16_t kVolumeSteps = 10;
constexpr int32_t kMusicTrackBelow = 77; // the music track lies this far below the sound track

enum SliderDrag : int16_t { kDragNone = 0, kDragMusic = 1, kDragSound = 2 };

class CUiOptions : public CPuzzle {
public:
    CUiOptions();
    // Frees the mouse when the screen goes while a slider is held.
    ~CUiOptions() override;

    // Moves the held slider to the mouse and sets its volume.
    void Update(float dt) override;
    void DrawOver() override;
    // The check boxes, and a press on a slider's track, which starts dragging it.
    void OnMouseDown(int16_t x, int16_t y) override;
    // Ends the drag, the sound slider with a preview of the new volume.
    void OnMouseUp(int16_t x, int16_t y) override;
    // Esc or Enter act as "done", only while the script queue is idle.
    void OnChar(int character) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    // "done" saves the options and closes the screen.
    void OnAction(const char* word, const char* argument) override;
    // The boxes from "hs_fullscreen", "hs_cursor" and "options_back", and the pictures.
    void Open(const char* name, CScene* owner) override;

    // The slider position nearest the mouse on the held slider's track (a mouse
    // exactly halfway goes to the lower one).
    int16_t SnapToMouse() const;

    std::unique_ptr<CObjSprite> slider;
    std::unique_ptr<CObjSprite> check;
    Rect fullScreenBox;
    Rect cursorBox;
    Rect musicTrack;
    Rect soundTrack;
    int16_t step = 0;          // the width of one of the ten steps of a track
    int16_t dragging = kDragNone;
    int16_t dragPosition = 0;  // x of the held slider

private:
    const Rect& DraggedTrack() const;
    // The held slider's value becomes its volume, heard at once.
    void ApplyDrag();
    void EndDrag();
    // The x of a slider's centre for a volume.
    int32_t SliderX(const Rect& track, int volume) const;
};
