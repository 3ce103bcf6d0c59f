/*
 * Checks PlaceWindow, which turns an optional stored left and top into a window position on a
 * desktop rectangle. A coordinate is kept only where the window fits on that axis; otherwise that
 * axis alone is centred.
 */
#include "library/window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, AStoredPositionIsKeptOnlyWhereTheWindowFitsTheDesktop) {
    const TRect desktop{0, 0, 1920, 1080};
    const int w = 510, h = 390;
    // Centred position on this desktop: (1920 - 510) / 2 = 705 across and (1080 - 390) / 2 = 345
    // down.
    const int cx = (1920 - w) / 2, cy = (1080 - h) / 2;
    struct Row {
        const char* name;
        std::optional<std::uint32_t> left, top;
        TPoint expected;
    } rows[] = {
        {"first start: centred", std::nullopt, std::nullopt, {cx, cy}},
        {"stored and fitting", 100, 200, {100, 200}},
        {"right edge exactly at the desktop's", 1920 - w, 0, {1920 - w, 0}},
        {"one pixel beyond on the right: centred across, top kept", 1920 - w + 1, 300, {cx, 300}},
        {"beyond at the bottom: centred down, left kept", 40, 1080 - h + 1, {40, cy}},
        {"negative (stored as a large number)", 0xFFFFFFF6u, 10, {cx, 10}},
        {"only the top stored", std::nullopt, 5, {cx, 5}},
    };
    for (const Row& row : rows) {
        const TPoint p = PlaceWindow(row.left, row.top, w, h, desktop);
        EXPECT_EQ(p.left, row.expected.left) << row.name;
        EXPECT_EQ(p.top, row.expected.top) << row.name;
    }
}

TEST(WindowPlacement, TheDesktopOfSeveralScreensMayStartAnywhere) {
    // Two screens, the second to the left of the first.
    const TRect desktop{-1280, 0, 3200, 1200};
    // The right edge 1400 + 500 = 1900 stays within -1280 + 3200 = 1920, so it is kept. The right
    // edge 1500 + 500 = 2000 does not, so left is centred at -1280 + 1350 = 70.
    EXPECT_EQ(PlaceWindow(1400, 10, 500, 400, desktop).left, 1400);
    EXPECT_EQ(PlaceWindow(1500, 10, 500, 400, desktop).left, -1280 + (3200 - 500) / 2);
    // A window larger than the desktop is centred, halves toward zero.
    const TPoint p = PlaceWindow(std::nullopt, std::nullopt, 801, 601, TRect{0, 0, 800, 600});
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
}

} // namespace
