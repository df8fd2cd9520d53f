#pragma once

#include <cstddef>
#include <new>

namespace C4
{
	// Objects of a class deriving from Memory<Pool> come from Pool's allocator (Pool::AllocateMemory, which returns
	// null when the pool is exhausted, and Pool::ReleaseMemory). The plain new throws std::bad_alloc then; the
	// nothrow form returns null.
	template <class Pool> class Memory
	{
		public:

			static void *operator new(std::size_t size)
			{
				void *pointer = Pool::AllocateMemory(size);
				if (!pointer) throw std::bad_alloc();
				return (pointer);
			}

			static void *operator new(std::size_t size, const std::nothrow_t&) noexcept
			{
				return (Pool::AllocateMemory(size));
			}

			static void operator delete(void *pointer)
			{
				Pool::ReleaseMemory(pointer);
			}

		protected:

			Memory() = default;
			~Memory() = default;
	};
}
