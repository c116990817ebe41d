// The one rectangle of the game: four 32-bit integers, left, top, right and bottom,
// as the data stores hit rectangles. Hit tests and layout read left and top as
// inclusive and right and bottom as exclusive. A header of its own with no project
// includes, so every folder may use it.
#pragma once

#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Wide, so that no corners read from data can overflow them.
    int64_t Width() const { return int64_t(right) - left; }
    int64_t Height() const { return int64_t(bottom) - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    // They share at least one pixel (an empty rectangle shares none).
    bool Intersects(const Rect& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right &&
               top < other.bottom && other.top < bottom;
    }
    bool operator==(const Rect& other) const = default;
};
