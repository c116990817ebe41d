// The shared rectangle: exclusive right and bottom edges in Contains and
// Intersects, empty rectangles, sizes of corners at the ends of the range, and moves
// and growths that hold at the ends of the range instead of overflowing.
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

// Offsets as data could make them: each sum in 64 bits, held at the end it passes.
TEST(Rect, OffsetsHoldAtTheEndsOfTheRange)
{
    constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
    const struct {
        int32_t value;
        int64_t by;
        int32_t moved;
    } cases[] = {
        {10, 5, 15},
        {10, -15, -5},
        {kMax - 2, 2, kMax},
        {kMax - 2, 3, kMax},
        {kMax, kMax, kMax},
        {kMin + 1, -1, kMin},
        {kMin + 1, -2, kMin},
        {kMin, int64_t(kMin), kMin},
        {kMin, int64_t(kMax) - kMin, kMax}, // the whole span, end to end
        {kMax, -(int64_t(kMax) - kMin), kMin},
        {0, kHuge, kMax},
        {kMax, -kHuge, kMin},
        {0, std::numeric_limits<int64_t>::min(), kMin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rect::Offset(c.value, c.by), c.moved) << c.value << " + " << c.by;
}

TEST(Rect, MovedAndGrownKeepTheirCornersInRange)
{
    const struct {
        Rect rect;
        int64_t dx, dy;
        Rect moved, grown;
    } cases[] = {
        {{10, 20, 30, 40}, 5, -5, {15, 15, 35, 35}, {5, 25, 35, 35}},
        {{10, 20, 30, 40}, 0, 77, {10, 97, 30, 117}, {10, -57, 30, 117}},
        {{kMax - 10, kMax - 10, kMax, kMax}, 77, 77, {kMax, kMax, kMax, kMax}, {kMax - 87, kMax - 87, kMax, kMax}},
        {{kMin, kMin, kMin + 10, kMin + 10}, -77, -77, {kMin, kMin, kMin, kMin}, {kMin + 77, kMin + 77, kMin, kMin}},
        {{kMin, kMin, kMax, kMax}, 1, -1, {kMin + 1, kMin, kMax, kMax - 1}, {kMin, kMin + 1, kMax, kMax - 1}},
        {{kMin, 0, kMax, 0}, std::numeric_limits<int64_t>::min(), 0, {kMin, 0, kMin, 0}, {kMax, 0, kMin, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << " " << c.rect.top << " by " << c.dx << ", " << c.dy);
        EXPECT_EQ(c.rect.Moved(c.dx, c.dy), c.moved);
        EXPECT_EQ(c.rect.Grown(c.dx, c.dy), c.grown);
    }
    // Saturated, a rectangle may lose its pixels, never turn inside out.
    const Rect pushed = Rect{kMax - 10, 0, kMax, 10}.Moved(20, 0);
    EXPECT_TRUE(pushed.IsEmpty());
    EXPECT_GE(pushed.right, pushed.left);
}

} // namespace
