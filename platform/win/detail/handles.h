// handles.h - the stand-in's one 16-bit handle space for windows, DCs, GDI objects, modules
// and icons, as a table of slots indexed by the handle itself, so that a handle of one kind
// is never valid as another and a look-up costs one index. Values 1 to 0xFF stay free: they are the
// system-colour brushes (COLOR_x + 1) that FillRect and class backgrounds accept.
//
// A stale handle is caught by the order of reuse, not by bits in the handle (16 bits leave
// none beside the 30,000 handles of 10,000 controls): a handle never handed out comes first,
// then the one freed longest ago, so a freed handle comes back only after every other one.
#pragma once

#include "win16.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace win::detail {

enum class HandleKind : uint8_t { Free, Window, Dc, Object, Module, Icon };

struct HandleSlot {
    void* record = nullptr;
    HANDLE nextFree = 0; // the free list, oldest first
    HandleKind kind = HandleKind::Free;
};

struct HandleTable {
    static constexpr uint32_t kFirst = 0x100;
    std::array<HandleSlot, 0x10000> slots{};
    // The first handle never handed out; 0 until the first, kFirst + HandleOffset() then.
    uint32_t next = 0;
    HANDLE freeHead = 0, freeTail = 0;
    std::array<uint32_t, 6> live{}; // handles in use, by kind
};

// Static storage, all zeros at start, so it outlives every reset and its first use
// allocates nothing.
inline HandleTable g_handles;

// A handle for the record, 0 when all are in use.
HANDLE AllocHandle(HandleKind kind, void* record);
void FreeHandle(HANDLE handle);

// The record of a live handle of the kind, null otherwise.
template <typename Record> inline Record* HandleRecord(HANDLE handle, HandleKind kind) {
    const HandleSlot& slot = g_handles.slots[handle];
    return slot.kind == kind ? static_cast<Record*>(slot.record) : nullptr;
}

// Calls visit(handle, record) for every live handle of the kind, in handle order, until all
// are visited (rare sweeps: a class unregistered, a reset's leftovers).
template <typename Record, typename Visit> void ForEachHandle(HandleKind kind, Visit&& visit) {
    uint32_t left = g_handles.live[static_cast<size_t>(kind)];
    for (uint32_t h = HandleTable::kFirst; left > 0 && h < g_handles.next; ++h) {
        if (g_handles.slots[h].kind == kind) {
            --left;
            visit(static_cast<HANDLE>(h), static_cast<Record*>(g_handles.slots[h].record));
        }
    }
}

// Records of one kind kept for the next once given back, so that taking one allocates
// nothing after the first few (the DC and the brushes of a paint). Their addresses stay put.
// The list of those given back has room for every record from the time it is made, so that
// giving one back is a store.
template <typename Record> class RecordPool {
public:
    Record* Take() { return freeCount_ != 0 ? free_[--freeCount_] : TakeNew(); }
    // A record taken and not given back since.
    void Give(Record* record) {
        if (freeCount_ < free_.size())
            free_[freeCount_++] = record;
    }
    // visit(record) for every record taken so far, given back or not.
    template <typename Visit> void ForEach(Visit&& visit) {
        for (Record& record : records_)
            visit(record);
    }

private:
    [[gnu::noinline]] Record* TakeNew() {
        Record* record = &records_.emplace_back();
        free_.resize(records_.size());
        return record;
    }

    std::deque<Record> records_;
    std::vector<Record*> free_; // the first freeCount_ given back, last on top
    size_t freeCount_ = 0;
};

// A copy of a list of handles, to walk while handlers change the list itself. Copies reuse
// one buffer for each depth of nesting, so walking allocates nothing once each depth has
// held its longest list.
class HandleSnapshot {
public:
    explicit HandleSnapshot(const std::vector<HANDLE>& handles) {
        if (depth_ == buffers_.size())
            buffers_.emplace_back();
        buffer_ = &buffers_[depth_++];
        buffer_->assign(handles.begin(), handles.end());
    }
    ~HandleSnapshot() { --depth_; }
    HandleSnapshot(const HandleSnapshot&) = delete;
    HandleSnapshot& operator=(const HandleSnapshot&) = delete;
    const HANDLE* begin() const { return buffer_->data(); }
    const HANDLE* end() const { return buffer_->data() + buffer_->size(); }

private:
    static inline std::deque<std::vector<HANDLE>> buffers_; // by depth; a deque keeps them put
    static inline size_t depth_ = 0;
    std::vector<HANDLE>* buffer_;
};

} // namespace win::detail
