// rect.cpp - the USER rectangle helpers. A rectangle holds the points left <= x < right and
// top <= y < bottom; one with right <= left or bottom <= top is empty.
#include "win16.h"

#include <algorithm>

namespace {
int16_t Narrow(int v) {
    return static_cast<int16_t>(v);
}
} // namespace

void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr)
        return;
    rect->left = Narrow(left);
    rect->top = Narrow(top);
    rect->right = Narrow(right);
    rect->bottom = Narrow(bottom);
}

void SetRectEmpty(LPRECT rect) {
    SetRect(rect, 0, 0, 0, 0);
}

void CopyRect(LPRECT dst, const RECT* src) {
    if (dst != nullptr && src != nullptr)
        *dst = *src;
}

void OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect != nullptr)
        SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

void InflateRect(LPRECT rect, int dx, int dy) {
    if (rect != nullptr)
        SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect != nullptr && point.x >= rect->left && point.x < rect->right &&
                   point.y >= rect->top && point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL IsRectEmpty(const RECT* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr)
        return FALSE;
    if (a == nullptr || b == nullptr) {
        *dst = RECT{};
        return FALSE;
    }
    // The overlap is not empty only when neither rectangle is.
    const int left = std::max<int>(a->left, b->left), top = std::max<int>(a->top, b->top);
    const int right = std::min<int>(a->right, b->right);
    const int bottom = std::min<int>(a->bottom, b->bottom);
    if (left >= right || top >= bottom) {
        *dst = RECT{};
        return FALSE;
    }
    SetRect(dst, left, top, right, bottom);
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr)
        return FALSE;
    bool emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (emptyA) {
        *dst = *b;
    } else if (emptyB) {
        *dst = *a;
    } else {
        SetRect(dst, std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom));
    }
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top &&
                   a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}
