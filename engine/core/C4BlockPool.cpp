#include "core/C4BlockPool.h"

#include <cstdint>
#include <new>

namespace C4
{
	namespace
	{
#if defined(__SANITIZE_ADDRESS__)
		constexpr bool kPoolBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
		constexpr bool kPoolBlocks = false;
#else
		constexpr bool kPoolBlocks = true;
#endif
#else
		constexpr bool kPoolBlocks = true;
#endif

		// Every block starts with a header that names its list, so a block is released without its size. The
		// header keeps the block after it aligned for any type.
		struct alignas(alignof(std::max_align_t)) BlockHeader
		{
			std::uint32_t sizeClass;
		};

		// A freed block holds the link to the next free one of its list.
		struct FreeBlock
		{
			FreeBlock *next;
		};

		// Sizes in steps of 16 bytes up to 64 KiB; larger blocks go straight to the heap.
		constexpr std::size_t kSizeStep = 16;
		constexpr std::uint32_t kSizeClassCount = 4096;
		constexpr std::uint32_t kHeapClass = kSizeClassCount;

		// Set once the thread's lists are gone: a block released later (by a static object's destructor) goes
		// back to the heap.
		thread_local bool listsGone = false;
		thread_local long long blocksInUse = 0;

		class ThreadLists
		{
			public:

				FreeBlock *freeList[kSizeClassCount] = {};

				ThreadLists() = default;
				ThreadLists(const ThreadLists&) = delete;
				ThreadLists& operator =(const ThreadLists&) = delete;

				~ThreadLists()
				{
					listsGone = true;
					for (FreeBlock *& list : freeList)
					{
						while (FreeBlock *block = list)
						{
							list = block->next;
							::operator delete(reinterpret_cast<BlockHeader *>(block) - 1);
						}
					}
				}
		};

		thread_local ThreadLists threadLists;
	}

	void *BlockPool::AllocateMemory(std::size_t size) noexcept
	{
		blocksInUse++;
		std::size_t rounded = (size + (kSizeStep - 1)) & ~(kSizeStep - 1);
		std::uint32_t sizeClass = ((kPoolBlocks) && (!listsGone) && (rounded != 0) && (rounded <= kSizeClassCount * kSizeStep)) ? static_cast<std::uint32_t>(rounded / kSizeStep - 1) : kHeapClass;
		if (sizeClass != kHeapClass)
		{
			FreeBlock *& list = threadLists.freeList[sizeClass];
			if (FreeBlock *block = list)
			{
				list = block->next;
				return (block);
			}

			size = rounded;
		}

		// The block's room holds a free-list link once it is released.
		if (size < sizeof(FreeBlock)) size = sizeof(FreeBlock);
		BlockHeader *header = static_cast<BlockHeader *>(::operator new(sizeof(BlockHeader) + size, std::nothrow));
		if (!header)
		{
			blocksInUse--;
			return (nullptr);
		}

		header->sizeClass = sizeClass;
		return (header + 1);
	}

	void BlockPool::ReleaseMemory(void *block) noexcept
	{
		if (!block) return;

		blocksInUse--;
		BlockHeader *header = static_cast<BlockHeader *>(block) - 1;
		if ((header->sizeClass == kHeapClass) || (listsGone))
		{
			::operator delete(header);
			return;
		}

		FreeBlock *freed = static_cast<FreeBlock *>(block);
		FreeBlock *& list = threadLists.freeList[header->sizeClass];
		freed->next = list;
		list = freed;
	}

	long long BlockPool::GetBlocksInUse() noexcept
	{
		return (blocksInUse);
	}

	bool BlockPool::Recycles() noexcept
	{
		return (kPoolBlocks);
	}
}
