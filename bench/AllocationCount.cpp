/*
 * Replaces the C allocation functions and the global operator new and delete, so that calls from
 * any thread raise one shared tally while a flag is up. Begin and End raise and lower that flag
 * around the measured code.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
	// Both are constant-initialized, so a malloc made before main already finds the flag false.
	std::atomic<bool> counting(false);
	std::atomic<std::uint64_t> allocationCount(0);

	// Runs inside malloc, so it must not allocate itself or it would recurse.
	void Count()
	{
		if (counting.load(std::memory_order_relaxed)) allocationCount.fetch_add(1, std::memory_order_relaxed);
	}

	// operator new goes through malloc, so it is counted there once.
	void *AllocateNoThrow(std::size_t size) noexcept
	{
		// malloc(0) may return null, which Allocate would turn into bad_alloc; new of 0 bytes
		// therefore asks for 1.
		return (std::malloc((size != 0) ? size : 1));
	}

	void *Allocate(std::size_t size)
	{
		void *memory = AllocateNoThrow(size);
		if (!memory) throw std::bad_alloc();
		return (memory);
	}
}

void AllocationCount::Begin()
{
	allocationCount.store(0, std::memory_order_relaxed);
	counting.store(true, std::memory_order_relaxed);
}

std::uint64_t AllocationCount::End()
{
	counting.store(false, std::memory_order_relaxed);
	return (allocationCount.load(std::memory_order_relaxed));
}

// What C code allocates (ENet's packets and commands) counts too: glibc lets the program supply malloc.
extern "C"
{
	// glibc's own entry points: forwarding to malloc by name would re-enter the replacements
	// below.
	void *__libc_malloc(std::size_t size);
	void *__libc_calloc(std::size_t count, std::size_t size);
	void *__libc_realloc(void *memory, std::size_t size);

	void *malloc(std::size_t size)
	{
		Count();
		return (__libc_malloc(size));
	}

	void *calloc(std::size_t count, std::size_t size)
	{
		Count();
		return (__libc_calloc(count, size));
	}

	void *realloc(void *memory, std::size_t size)
	{
		// One call counts as one, even when the block grows in place or the request fails.
		Count();
		return (__libc_realloc(memory, size));
	}
}

void *operator new(std::size_t size) { return (Allocate(size)); }
void *operator new[](std::size_t size) { return (Allocate(size)); }
void *operator new(std::size_t size, const std::nothrow_t&) noexcept { return (AllocateNoThrow(size)); }
void *operator new[](std::size_t size, const std::nothrow_t&) noexcept { return (AllocateNoThrow(size)); }
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
