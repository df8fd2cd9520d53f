#pragma once

#include <cstdint>

// Counts the allocations of the whole process between Begin and End: every malloc, calloc and realloc, and so
// every operator new.
namespace AllocationCount
{
	void Begin();
	std::uint64_t End();
}
