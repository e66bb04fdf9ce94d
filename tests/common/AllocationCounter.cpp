#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// clang's static ThreadSanitizer runtime defines the global allocator itself, so a second definition
// here would not link: there the runtime's allocation hook does the counting instead.
#if defined (__clang__) && defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VORN2_COUNT_THROUGH_SANITIZER_HOOK 1
 #endif
#endif

#ifdef VORN2_COUNT_THROUGH_SANITIZER_HOOK
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

#ifdef VORN2_COUNT_THROUGH_SANITIZER_HOOK
void countAllocation (const volatile void*, std::size_t)
{
    if (counting)
        ++allocations;
}

void ignoreRelease (const volatile void*) {}

[[maybe_unused]] const int hookInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
} // namespace
#else

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (size == 0)
        size = 1;

    if (auto* p = std::malloc (size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;

    auto align = static_cast<std::size_t> (alignment);
    auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

namespace vorn2::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations) { counting = true; }
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }
std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }
} // namespace vorn2::test
