// region.h - pixel regions as sets of disjoint rectangles, for update regions, clipping
// and polygon regions. A rectangle holds the pixels left <= x < right, top <= y < bottom.
#pragma once

#include "win16.h"

#include <vector>

namespace win::detail {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box Intersect(const Box& a, const Box& b);

class Region {
public:
    Region() = default;
    explicit Region(const Box& box);

    // Pixels whose centres (the integer points) lie inside the polygon by the fill rule
    // (ALTERNATE or WINDING); a point on an edge counts when the inside lies to its right,
    // or below it on a horizontal edge.
    static Region FromPolygon(const POINT* points, int count, int fillMode);

    bool empty() const { return boxes_.empty(); }
    bool contains(int x, int y) const;
    Box bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION
    int kind() const;
    const std::vector<Box>& boxes() const { return boxes_; }

    void unite(const Region& other);
    void intersect(const Region& other);
    void subtract(const Region& other);
    void offset(int dx, int dy);

private:
    void add(const Box& box);
    std::vector<Box> boxes_; // disjoint, none empty
};

} // namespace win::detail
