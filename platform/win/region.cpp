// region.cpp - set operations on pixel regions and the scan conversion of polygons into
// regions (the fill rules of CreatePolygonRgn).
#include "region.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace win::detail {

namespace {

// Appends the parts of a that lie outside b (at most four boxes).
void AppendDifference(const Box& a, const Box& b, BoxList& out) {
    Box overlap = Intersect(a, b);
    if (overlap.empty()) {
        out.push_back(a);
        return;
    }
    if (a.top < overlap.top)
        out.push_back({a.left, a.top, a.right, overlap.top});
    if (overlap.bottom < a.bottom)
        out.push_back({a.left, overlap.bottom, a.right, a.bottom});
    if (a.left < overlap.left)
        out.push_back({a.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < a.right)
        out.push_back({overlap.right, overlap.top, a.right, overlap.bottom});
}

int64_t FloorDiv(int64_t num, int64_t den) { // den > 0
    int64_t q = num / den;
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t num, int64_t den) {
    return -FloorDiv(-num, den);
}

struct Crossing {
    int64_t x; // first pixel column at or right of the edge
    int dir;   // +1 edge going down, -1 going up
};

} // namespace

Region::Region(const Box& box) {
    if (!box.empty())
        boxes_.push_back(box);
}

void BoxList::pushOnHeap(const Box& box) {
    if (!onHeap_) {
        heap_.assign(inPlace_, inPlace_ + kInPlace);
        onHeap_ = true;
    }
    heap_.push_back(box);
    ++size_;
}

Region Region::FromPolygon(const POINT* points, int count, int fillMode) {
    Region region;
    region.setPolygon(points, count, fillMode);
    return region;
}

void Region::setPolygon(const POINT* points, int count, int fillMode) {
    boxes_.clear();
    if (points == nullptr || count < 3)
        return;
    // The last few small polygons and their regions: the spin buttons' arrows come again at
    // every paint, and then cost a comparison.
    struct Made {
        int count = 0;
        int fillMode = 0;
        std::array<POINT, 8> points{};
        Region region;
    };
    static std::array<Made, 4> made;
    static size_t nextMade = 0;
    const auto samePoints = [&](const Made& m) {
        for (int i = 0; i < count; ++i) {
            if (m.points[i].x != points[i].x || m.points[i].y != points[i].y)
                return false;
        }
        return true;
    };
    for (const Made& m : made) {
        if (m.count == count && m.fillMode == fillMode && samePoints(m)) {
            boxes_ = m.region.boxes_;
            return;
        }
    }
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int>(top, points[i].y);
        bottom = std::max<int>(bottom, points[i].y);
    }
    // Kept from call to call: the spin buttons' arrows are made at every paint.
    static std::vector<Crossing> crossings;
    // The boxes that reach down to row y, left to right: a span of row y with the same
    // columns as one of them extends it. Each row's spans come left to right and disjoint,
    // so one pass over both lists finds them, and building costs what the boxes cost.
    static std::vector<size_t> above, reaching;
    above.clear();
    for (int y = top; y < bottom; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& p = points[i];
            const POINT& q = points[(i + 1) % count];
            if (p.y == q.y)
                continue; // horizontal edges bound rows through the half-open rule below
            const POINT& upper = p.y < q.y ? p : q;
            const POINT& lower = p.y < q.y ? q : p;
            if (y < upper.y || y >= lower.y)
                continue;
            // x of the edge at row y is upper.x + (y - upper.y) * dx / dy; the first pixel
            // counted is the one whose centre is at or right of it.
            int64_t dy = lower.y - upper.y;
            int64_t num = static_cast<int64_t>(upper.x) * dy +
                          static_cast<int64_t>(y - upper.y) * (lower.x - upper.x);
            crossings.push_back({CeilDiv(num, dy), p.y < q.y ? 1 : -1});
        }
        // Few crossings a row (two for a convex polygon): sorted by insertion, in order.
        for (size_t i = 1; i < crossings.size(); ++i) {
            const Crossing c = crossings[i];
            size_t j = i;
            for (; j > 0 && c.x < crossings[j - 1].x; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = c;
        }
        int winding = 0;
        int64_t spanStart = 0;
        size_t next = 0; // the first box of above that may match the next span
        reaching.clear();
        for (const Crossing& c : crossings) {
            bool wasInside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            winding += fillMode == WINDING ? c.dir : 1;
            bool isInside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!wasInside && isInside) {
                spanStart = c.x;
            } else if (wasInside && !isInside && c.x > spanStart) {
                const Box span{static_cast<int>(spanStart), y, static_cast<int>(c.x), y + 1};
                Box* boxes = boxes_.begin();
                while (next < above.size() && boxes[above[next]].left < span.left)
                    ++next;
                if (next < above.size() && boxes[above[next]].left == span.left &&
                    boxes[above[next]].right == span.right) {
                    boxes[above[next]].bottom = span.bottom;
                    reaching.push_back(above[next++]);
                } else {
                    reaching.push_back(boxes_.size());
                    boxes_.push_back(span);
                }
            }
        }
        above.swap(reaching);
    }
    if (count <= static_cast<int>(Made{}.points.size())) {
        Made& m = made[nextMade];
        nextMade = (nextMade + 1) % made.size();
        m.count = count;
        m.fillMode = fillMode;
        std::copy(points, points + count, m.points.begin());
        m.region = *this;
    }
}

Region Region::Uncovered(const Box& box, const std::vector<Box>& covers) {
    Region region;
    if (box.empty())
        return region;
    // Kept from call to call: a window's region is made at every fit.
    static std::vector<Box> byTop, active;
    static std::vector<int> edges;
    static std::vector<std::pair<int, int>> spans;
    static std::vector<size_t> above, reaching;
    byTop.clear();
    for (const Box& c : covers) {
        const Box part = Intersect(c, box);
        if (part.empty())
            continue;
        byTop.push_back(part);
    }
    // Covers of the same box (windows stacked in one place) count once.
    const auto order = [](const Box& a, const Box& b) {
        return a.top != b.top       ? a.top < b.top
               : a.left != b.left   ? a.left < b.left
               : a.right != b.right ? a.right < b.right
                                    : a.bottom < b.bottom;
    };
    const auto same = [](const Box& a, const Box& b) {
        return a.top == b.top && a.left == b.left && a.right == b.right && a.bottom == b.bottom;
    };
    std::sort(byTop.begin(), byTop.end(), order);
    byTop.erase(std::unique(byTop.begin(), byTop.end(), same), byTop.end());
    edges.assign({box.top, box.bottom});
    for (const Box& c : byTop) {
        edges.push_back(c.top);
        edges.push_back(c.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    active.clear();
    above.clear();
    size_t next = 0;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band], bottom = edges[band + 1];
        std::erase_if(active, [top](const Box& c) { return c.bottom <= top; });
        while (next < byTop.size() && byTop[next].top <= top)
            active.push_back(byTop[next++]);
        spans.clear();
        for (const Box& c : active)
            spans.emplace_back(c.left, c.right);
        std::sort(spans.begin(), spans.end());
        // The free columns between the covered ones; each extends the box above it that has
        // the same columns, as in FromPolygon.
        reaching.clear();
        size_t match = 0;
        const auto add = [&](int left, int right) {
            Box* boxes = region.boxes_.begin();
            while (match < above.size() && boxes[above[match]].left < left)
                ++match;
            if (match < above.size() && boxes[above[match]].left == left &&
                boxes[above[match]].right == right && boxes[above[match]].bottom == top) {
                boxes[above[match]].bottom = bottom;
                reaching.push_back(above[match++]);
            } else {
                reaching.push_back(region.boxes_.size());
                region.boxes_.push_back(Box{left, top, right, bottom});
            }
        };
        int x = box.left;
        for (const auto& [left, right] : spans) {
            if (left > x)
                add(x, left);
            x = std::max(x, right);
        }
        if (x < box.right)
            add(x, box.right);
        above.swap(reaching);
    }
    return region;
}

bool Region::contains(int x, int y) const {
    for (const Box& b : boxes_) {
        if (b.contains(x, y))
            return true;
    }
    return false;
}

Box Region::bounds() const {
    if (boxes_.empty())
        return Box{};
    Box r = boxes_[0];
    for (const Box& b : boxes_) {
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    }
    return r;
}

int Region::kindAndBounds(Box* bounds) const {
    if (boxes_.size() <= 1) { // none or a rectangle, as most clips are
        *bounds = boxes_.empty() ? Box{} : boxes_[0];
        return boxes_.empty() ? NULLREGION : SIMPLEREGION;
    }
    Box r = boxes_[0];
    int64_t area = 0;
    for (const Box& b : boxes_) {
        r = Box{std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                std::max(r.bottom, b.bottom)};
        area += static_cast<int64_t>(b.right - b.left) * (b.bottom - b.top);
    }
    *bounds = r;
    // Disjoint boxes fill their bounds when their areas add up to it.
    return area == static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top) ? SIMPLEREGION
                                                                               : COMPLEXREGION;
}

void Region::unite(const Region& other) {
    for (const Box& b : other.boxes_)
        unite(b);
}

// The parts of the box outside every box of the region join it; two lists take turns
// holding the parts left after each box. The boxes before the first one it overlaps leave
// it whole, so a box that overlaps none (an invalidation of a field, mostly) joins as it is.
void Region::unite(const Box& box) {
    if (box.empty())
        return;
    const Box* first = boxes_.begin();
    while (first != boxes_.end() && Intersect(*first, box).empty())
        ++first;
    if (first == boxes_.end()) {
        boxes_.push_back(box);
        return;
    }
    BoxList parts[2];
    int current = 0;
    parts[current].push_back(box);
    for (const Box* a = first; a != boxes_.end(); ++a) {
        BoxList& rest = parts[1 - current];
        rest.clear();
        for (const Box& p : parts[current])
            AppendDifference(p, *a, rest);
        current = 1 - current;
        if (parts[current].empty())
            return;
    }
    for (const Box& p : parts[current])
        boxes_.push_back(p);
}

void Region::intersect(const Region& other) {
    BoxList result;
    for (const Box& a : boxes_) {
        for (const Box& b : other.boxes_) {
            Box i = Intersect(a, b);
            if (!i.empty())
                result.push_back(i);
        }
    }
    boxes_.swap(result);
}

void Region::subtract(const Region& other) {
    if (&other == this) {
        boxes_.clear();
        return;
    }
    for (const Box& b : other.boxes_)
        subtract(b);
}

// The boxes before the first one the box meets stay as they are, and a region it misses is
// left alone; from that box on, the parts of each outside it take the boxes' place.
void Region::subtract(const Box box) {
    const Box* first = boxes_.begin();
    while (first != boxes_.end() && Intersect(*first, box).empty())
        ++first;
    if (first == boxes_.end())
        return;
    BoxList result;
    for (const Box* a = boxes_.begin(); a != first; ++a)
        result.push_back(*a);
    for (const Box* a = first; a != boxes_.end(); ++a)
        AppendDifference(*a, box, result);
    boxes_ = std::move(result);
}

void Region::offset(int dx, int dy) {
    for (Box& b : boxes_) {
        b.left += dx;
        b.right += dx;
        b.top += dy;
        b.bottom += dy;
    }
}

} // namespace win::detail
