// region.h - pixel regions as sets of disjoint rectangles, for update regions, clipping
// and polygon regions. A rectangle holds the pixels left <= x < right, top <= y < bottom.
#pragma once

#include "win16.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win::detail {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool contains(const Box& b) const {
        return b.left >= left && b.top >= top && b.right <= right && b.bottom <= bottom;
    }
    friend bool operator==(const Box&, const Box&) = default;
};

inline Box Intersect(const Box& a, const Box& b) {
    return Box{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
               a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// A list of boxes that holds its first few in place and moves to the heap only beyond
// them: the update and clip regions of a paint, and the pieces of a union, need no
// allocation.
class BoxList {
public:
    static constexpr size_t kInPlace = 8;

    BoxList() {} // the boxes in place are written before they are read
    BoxList(const BoxList& other) { *this = other; }
    BoxList(BoxList&& other) noexcept { *this = std::move(other); }
    BoxList& operator=(const BoxList& other) {
        if (this == &other)
            return *this;
        if (other.size_ <= kInPlace) {
            heap_.clear();
            onHeap_ = false;
            std::copy(other.begin(), other.end(), inPlace_);
            size_ = other.size_;
        } else {
            heap_.assign(other.begin(), other.end());
            onHeap_ = true;
            size_ = other.size_;
        }
        return *this;
    }
    BoxList& operator=(BoxList&& other) noexcept {
        if (this == &other)
            return *this;
        if (other.onHeap_) {
            heap_.swap(other.heap_);
            size_ = other.size_;
            onHeap_ = true;
        } else {
            *this = static_cast<const BoxList&>(other);
        }
        other.clear();
        return *this;
    }

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const Box& operator[](size_t i) const { return data()[i]; }
    const Box* begin() const { return data(); }
    const Box* end() const { return data() + size_; }
    Box* begin() { return data(); }
    Box* end() { return data() + size_; }

    // Empties the list; heap storage already taken is kept for reuse.
    void clear() {
        size_ = 0;
        heap_.clear();
        onHeap_ = false;
    }
    void push_back(const Box& box) {
        if (!onHeap_ && size_ < kInPlace)
            inPlace_[size_++] = box;
        else
            pushOnHeap(box);
    }
    void swap(BoxList& other) noexcept { std::swap(*this, other); }

private:
    void pushOnHeap(const Box& box); // beyond the boxes in place: all of them on the heap
    const Box* data() const { return onHeap_ ? heap_.data() : inPlace_; }
    Box* data() { return onHeap_ ? heap_.data() : inPlace_; }

    union {
        Box inPlace_[kInPlace];
    };
    std::vector<Box> heap_;
    size_t size_ = 0;
    bool onHeap_ = false;
};

class Region {
public:
    Region() = default;
    explicit Region(const Box& box);

    // Pixels whose centres (the integer points) lie inside the polygon by the fill rule
    // (ALTERNATE or WINDING); a point on an edge counts when the inside lies to its right,
    // or below it on a horizontal edge.
    static Region FromPolygon(const POINT* points, int count, int fillMode);
    // The same in place of this region's pixels, in the storage it has.
    void setPolygon(const POINT* points, int count, int fillMode);
    // The pixels of the box that none of the covers holds, in bands from top to bottom: the
    // boxes of a band left to right, one box for the rows of bands with the same columns.
    // Costs what the bands and the covers crossing each cost, not a pass over every box made
    // for each cover.
    static Region Uncovered(const Box& box, const std::vector<Box>& covers);

    bool empty() const { return boxes_.empty(); }
    bool contains(int x, int y) const;
    Box bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION
    int kind() const {
        Box bounds;
        return kindAndBounds(&bounds);
    }
    // The same, and the bounds with it, in one pass over the boxes.
    int kindAndBounds(Box* bounds) const;
    const BoxList& boxes() const { return boxes_; }

    // Adds a box that shares no pixel with the region, as the caller knows.
    void append(const Box& box) {
        if (!box.empty())
            boxes_.push_back(box);
    }
    void unite(const Region& other);
    void unite(const Box& box);
    void intersect(const Region& other);
    void subtract(const Region& other);
    void subtract(Box box);
    void offset(int dx, int dy);

private:
    BoxList boxes_; // disjoint, none empty
};

} // namespace win::detail
