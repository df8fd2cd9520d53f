#pragma once

#include <cstdint>

// Counts the allocations of the whole process between Begin and End; the benchmarks' operator new reports to it.
namespace AllocationCount
{
	void Begin();
	std::uint64_t End();
}
