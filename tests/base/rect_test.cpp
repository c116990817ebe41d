// The shared rectangle: exclusive right and bottom edges in Contains and
// Intersects, empty rectangles, and sizes of corners at the ends of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/rect.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(Rect, ContainsTakesLeftAndTopButNotRightAndBottom)
{
    const Rect r = {10, 20, 30, 40};
    const struct {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},  {29, 39, true},  {30, 20, false}, {10, 40, false},
        {9, 25, false},  {15, 19, false}, {kMin, kMin, false}, {kMax, kMax, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_FALSE((Rect{5, 5, 5, 9}.Contains(5, 6))) << "no width, no pixel";
}

TEST(Rect, IntersectsNeedsASharedPixel)
{
    const Rect r = {0, 0, 10, 10};
    const struct {
        Rect other;
        bool shared;
    } cases[] = {
        {{5, 5, 15, 15}, true},    // overlapping corner
        {{2, 2, 4, 4}, true},      // inside
        {{-5, -5, 20, 20}, true},  // around
        {{10, 0, 20, 10}, false},  // touching the right edge
        {{0, 10, 10, 20}, false},  // touching the bottom edge
        {{-10, 0, 0, 10}, false},  // touching the left edge
        {{3, 3, 3, 8}, false},     // empty, though inside
        {{8, 8, 2, 2}, false},     // inverted
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.Intersects(c.other), c.shared) << c.other.left << " " << c.other.top;
        EXPECT_EQ(c.other.Intersects(r), c.shared) << "symmetric";
    }
}

TEST(Rect, SizesOfExtremeCornersDoNotOverflow)
{
    const Rect whole = {kMin, kMin, kMax, kMax};
    EXPECT_EQ(whole.Width(), int64_t(kMax) - kMin);
    EXPECT_EQ(whole.Height(), int64_t(kMax) - kMin);
    EXPECT_FALSE(whole.IsEmpty());
    const Rect inverted = {kMax, 0, kMin, 1};
    EXPECT_LT(inverted.Width(), 0);
    EXPECT_TRUE(inverted.IsEmpty());
    EXPECT_TRUE(Rect{}.IsEmpty());
}

} // namespace
