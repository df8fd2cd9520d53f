#pragma once

#include <cstddef>

namespace C4
{
	// Memory for objects that are made and deleted all through a game (nodes, controllers): a block released goes to
	// the free list of its size, and the next request of that size takes it back, so a battle's effects and
	// projectiles reach the heap only while their number grows. Each thread keeps its own lists, given back to the
	// heap when it ends. Under AddressSanitizer every block comes from the heap and goes back to it, so that the
	// sanitizer sees every use. For Memory<BlockPool>.
	class BlockPool
	{
		public:

			// A block of at least size bytes, aligned for any type; null when the heap has none.
			static void *AllocateMemory(std::size_t size) noexcept;

			// Takes back a block from AllocateMemory (null does nothing).
			static void ReleaseMemory(void *block) noexcept;

			// The blocks this thread has taken less those it has released.
			static long long GetBlocksInUse() noexcept;

			// Whether released blocks are handed out again (false under AddressSanitizer).
			static bool Recycles() noexcept;
	};
}
