// alloc.cpp - replaces malloc, calloc and realloc of the whole process with counting
// wrappers around glibc's own allocator; operator new of libstdc++ allocates through malloc,
// so it is counted too. Only the thread that switched counting on is counted.
#include "alloc.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

thread_local bool t_counting = false;
thread_local uint64_t t_allocations = 0;

void Note() {
    if (t_counting)
        ++t_allocations;
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    Note();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Note();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    Note();
    return __libc_realloc(block, size);
}

} // extern "C"

namespace bench {

void CountAllocations(bool on) {
    if (on)
        t_allocations = 0;
    t_counting = on;
}

uint64_t Allocations() {
    return t_allocations;
}

} // namespace bench
