// ring.h - a queue in one growing ring of slots: taking from the front and adding at either
// end reuse the slots, so once the ring has grown to the longest queue seen nothing
// allocates. The message queue and the list of windows to paint are rings.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace win::detail {

template <typename T> class Ring {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
    const T& operator[](size_t i) const { return slots_[(head_ + i) & (slots_.size() - 1)]; }

    void push_back(const T& value) {
        grow();
        (*this)[size_++] = value;
    }
    void push_front(const T& value) {
        grow();
        head_ = (head_ + slots_.size() - 1) & (slots_.size() - 1);
        ++size_;
        (*this)[0] = value;
    }
    void pop_front() {
        head_ = (head_ + 1) & (slots_.size() - 1);
        --size_;
    }
    // Removes the item at i; those behind it move up one.
    void erase(size_t i) {
        for (; i + 1 < size_; ++i)
            (*this)[i] = std::move((*this)[i + 1]);
        --size_;
    }
    template <typename Pred> void erase_if(Pred pred) {
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i) {
            if (!pred((*this)[i]))
                (*this)[kept++] = std::move((*this)[i]);
        }
        size_ = kept;
    }

private:
    // Doubles the ring when it is full, keeping the order (sizes are powers of two).
    void grow() {
        if (size_ < slots_.size())
            return;
        std::vector<T> bigger(slots_.empty() ? 16 : slots_.size() * 2);
        for (size_t i = 0; i < size_; ++i)
            bigger[i] = std::move((*this)[i]);
        slots_.swap(bigger);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
};

} // namespace win::detail
