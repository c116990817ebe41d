// The one rectangle of the game: four 32-bit integers, left, top, right and bottom,
// as the data stores hit rectangles. Hit tests and layout read left and top as
// inclusive and right and bottom as exclusive. A header of its own with no project
// includes, so every folder may use it.
//
// Corners read from data may be any 32-bit numbers, so every move or growth of a
// rectangle, and every point placed from one of its corners, goes through Offset:
// the sum is taken in 64 bits and held at the end of the 32-bit range it passes.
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

    // A coordinate moved by an offset, saturated at INT32_MIN and INT32_MAX. Offsets
    // beyond the whole 32-bit span count as that span, so no sum can overflow.
    static constexpr int32_t Offset(int32_t value, int64_t by)
    {
        const int64_t sum = int64_t(value) + Span(by);
        return sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    }
    // All four corners moved by (dx, dy).
    constexpr Rect Moved(int64_t dx, int64_t dy) const
    {
        return {Offset(left, dx), Offset(top, dy), Offset(right, dx), Offset(bottom, dy)};
    }
    // Widened by dx on the left and on the right, and by dy at the top and at the bottom.
    constexpr Rect Grown(int64_t dx, int64_t dy) const
    {
        return {Offset(left, -Span(dx)), Offset(top, -Span(dy)), Offset(right, dx), Offset(bottom, dy)};
    }

private:
    static constexpr int64_t kSpan = int64_t(1) << 32;
    static constexpr int64_t Span(int64_t by) { return by < -kSpan ? -kSpan : by > kSpan ? kSpan : by; }
};
