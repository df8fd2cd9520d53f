/*
 * Counts the live blocks of script memory, gives script methods their default behaviour and
 * constructs methods from their registrations.
 */
#include "world/C4Method.h"

#include <cstdlib>
#include <new>

namespace C4
{
	namespace
	{
		int32 liveScriptBlocks = 0;
	}

	void *ScriptState::AllocateMemory(std::size_t size)
	{
		// malloc(0) may return null, which would look like a failure, so one byte is requested
		// instead.
		void *pointer = std::malloc((size != 0) ? size : 1);
		if (pointer) liveScriptBlocks++;
		return (pointer);
	}

	void ScriptState::ReleaseMemory(void *pointer)
	{
		if (!pointer) return;

		liveScriptBlocks--;
		std::free(pointer);
	}

	int32 ScriptState::GetLiveBlockCount()
	{
		return (liveScriptBlocks);
	}

	Method::~Method() = default;

	Method *Method::Replicate() const
	{
		return (nullptr);
	}

	void Method::Execute(const ScriptState *)
	{
		// The base method has no work to wait for, so it completes within Execute.
		CallCompletionProc();
	}

	// Null labels are stored as empty strings; the two flags keep them distinct from labels given
	// as empty.
	MethodRegistration::MethodRegistration(Type type, const char *label, const char *groupLabel, uint32 flags, ConstructProc *construct) : Registered<MethodRegistration>(type), methodName((label) ? label : ""), groupName((groupLabel) ? groupLabel : ""), hasLabel(label != nullptr), hasGroupLabel(groupLabel != nullptr), methodFlags(flags), constructProc(construct)
	{
	}

	MethodRegistration::~MethodRegistration() = default;

	Method *MethodRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}
}
