// Pixel regions: polygon scan conversion by pixel centres under both fill rules, and the
// set operations behind update regions and clipping.
#include "region.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using win::detail::Box;
using win::detail::Region;

using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(const Region& r, Box area) {
    Pixels out;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (r.contains(x, y))
                out.insert({x, y});
        }
    }
    return out;
}

TEST(PolygonRegion, TriangleCoversRowsBetweenApexAndBase) {
    // Apex (5,0), base from (0,5) to (10,5): row y holds 5-y <= x < 5+y; the apex row is
    // empty (its span has no width) and the base row lies on the bottom edge.
    POINT tri[] = {{5, 0}, {0, 5}, {10, 5}};
    Pixels expected;
    for (int y = 1; y <= 4; ++y) {
        for (int x = 5 - y; x < 5 + y; ++x)
            expected.insert({x, y});
    }
    for (int mode : {WINDING, ALTERNATE}) {
        SCOPED_TRACE(mode == WINDING ? "winding" : "alternate");
        EXPECT_EQ(PixelsOf(Region::FromPolygon(tri, 3, mode), Box{-2, -2, 14, 9}), expected);
    }
}

TEST(PolygonRegion, RectanglePolygonMatchesTheRectangleRule) {
    POINT square[] = {{2, 3}, {9, 3}, {9, 7}, {2, 7}};
    Region r = Region::FromPolygon(square, 4, WINDING);
    EXPECT_EQ(PixelsOf(r, Box{0, 0, 12, 10}), PixelsOf(Region(Box{2, 3, 9, 7}), Box{0, 0, 12, 10}));
}

TEST(PolygonRegion, WindingFillsTheOverlapThatAlternateLeavesOut) {
    // Two passes round the same square: winding number 2 inside.
    POINT twice[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {6, 0}, {6, 6}, {0, 6}};
    EXPECT_TRUE(Region::FromPolygon(twice, 8, WINDING).contains(3, 3));
    EXPECT_FALSE(Region::FromPolygon(twice, 8, ALTERNATE).contains(3, 3));
    // A five-pointed star: its centre pentagon is winding 2.
    POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    EXPECT_TRUE(Region::FromPolygon(star, 5, WINDING).contains(10, 11)) << "centre (10,11)";
    EXPECT_FALSE(Region::FromPolygon(star, 5, ALTERNATE).contains(10, 11)) << "centre (10,11)";
    EXPECT_TRUE(Region::FromPolygon(star, 5, ALTERNATE).contains(10, 3)) << "tip (10,3)";
}

TEST(PolygonRegion, DegeneratePolygonsAreEmpty) {
    POINT line[] = {{0, 0}, {5, 5}};
    EXPECT_TRUE(Region::FromPolygon(line, 2, WINDING).empty());
    POINT flat[] = {{0, 2}, {5, 2}, {9, 2}};
    EXPECT_TRUE(Region::FromPolygon(flat, 3, WINDING).empty());
    EXPECT_TRUE(Region::FromPolygon(nullptr, 3, WINDING).empty());
}

// Rows with the same columns share one box, also where a row holds several spans; a row
// that differs starts boxes of its own. The tall shapes are as large as a window gets.
TEST(PolygonRegion, RowsWithTheSameColumnsShareABox) {
    POINT columns[] = {{0, 0}, {4, 0},  {4, 32000},  {6, 32000},
                       {6, 0}, {10, 0}, {10, 32001}, {0, 32001}};
    const Region comb = Region::FromPolygon(columns, 8, WINDING);
    EXPECT_EQ(comb.boxes().size(), 3u); // two teeth, then the row below them
    EXPECT_EQ(PixelsOf(comb, Box{-1, 31998, 12, 32003}).size(), 2u * 8 + 10);
    POINT arrow[] = {{0, 0}, {32767, 32767}, {0, 32767}};
    EXPECT_EQ(Region::FromPolygon(arrow, 3, ALTERNATE).boxes().size(), 32766u); // one a row
}

TEST(RegionOps, UniteSubtractIntersectKeepExactPixels) {
    Region r(Box{0, 0, 10, 10});
    r.subtract(Region(Box{3, 3, 6, 6}));
    EXPECT_EQ(r.kind(), COMPLEXREGION);
    EXPECT_FALSE(r.contains(3, 3));
    EXPECT_FALSE(r.contains(5, 5));
    EXPECT_TRUE(r.contains(6, 6));
    EXPECT_TRUE(r.contains(2, 5));
    r.unite(Region(Box{2, 2, 7, 7}));
    EXPECT_EQ(r.kind(), SIMPLEREGION) << "the hole is filled again";
    EXPECT_EQ(PixelsOf(r, Box{-1, -1, 12, 12}).size(), 100u);
    r.intersect(Region(Box{8, 8, 20, 20}));
    EXPECT_EQ(PixelsOf(r, Box{-1, -1, 22, 22}),
              PixelsOf(Region(Box{8, 8, 10, 10}), Box{0, 0, 12, 12}));
    r.subtract(Region(Box{0, 0, 50, 50}));
    EXPECT_EQ(r.kind(), NULLREGION);
}

TEST(RegionOps, RegionsOfManyBoxesSurviveCopiesAndOperations) {
    // 24 separate squares: more boxes than a region holds in place.
    Region r;
    Pixels expected;
    for (int i = 0; i < 24; ++i) {
        const Box square{i * 3, i % 2, i * 3 + 2, i % 2 + 2};
        r.unite(square);
        for (int y = square.top; y < square.bottom; ++y) {
            for (int x = square.left; x < square.right; ++x)
                expected.insert({x, y});
        }
    }
    const Box area{-1, -1, 80, 5};
    Region copy = r;
    Region moved = std::move(copy);
    EXPECT_EQ(PixelsOf(moved, area), expected);
    EXPECT_EQ(moved.boxes().size(), 24u);

    moved.subtract(Region(Box{0, 0, 36, 5}));
    std::erase_if(expected, [](const auto& p) { return p.first < 36; });
    EXPECT_EQ(PixelsOf(moved, area), expected);
    r = moved;
    r.intersect(Region(Box{0, 0, 80, 1}));
    std::erase_if(expected, [](const auto& p) { return p.second != 0; });
    EXPECT_EQ(PixelsOf(r, area), expected);
    moved.subtract(moved);
    EXPECT_TRUE(moved.empty()) << "a region less itself";
}

} // namespace

// The pixels of a box that no cover holds, against the same pixels counted one by one:
// covers that overlap, cross the box's edges, touch, nest or lie outside it; the boxes made
// are disjoint, and bands of the same columns share one.
TEST(UncoveredRegion, HoldsThePixelsNoCoverHoldsInFewBoxes) {
    const Box box{2, 1, 30, 20};
    struct Case {
        const char* what;
        std::vector<Box> covers;
        size_t boxes; // made
    };
    const Case cases[] = {
        {"no cover", {}, 1},
        {"a hole", {{10, 5, 15, 9}}, 4},
        {"over the left edge", {{0, 5, 6, 9}}, 3},
        {"overlapping and nested", {{5, 3, 12, 8}, {8, 6, 20, 12}, {9, 7, 10, 8}}, 6},
        {"side by side", {{5, 5, 10, 10}, {10, 5, 15, 10}}, 4},
        {"outside and empty", {{40, 0, 50, 5}, {5, 5, 5, 9}}, 1},
        {"all of it", {{0, 0, 40, 40}, {3, 3, 4, 4}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels expected;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                bool covered = false;
                for (const Box& cover : c.covers)
                    covered = covered || cover.contains(x, y);
                if (!covered)
                    expected.insert({x, y});
            }
        }
        const Region region = Region::Uncovered(box, c.covers);
        EXPECT_EQ(PixelsOf(region, Box{-5, -5, 45, 45}), expected);
        size_t area = 0;
        for (const Box& b : region.boxes())
            area += static_cast<size_t>(b.right - b.left) * (b.bottom - b.top);
        EXPECT_EQ(area, expected.size()) << "disjoint boxes";
        EXPECT_EQ(region.boxes().size(), c.boxes);
    }
}
