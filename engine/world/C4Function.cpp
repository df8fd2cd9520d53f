#include "world/C4Function.h"

#include "world/C4Method.h"
#include "world/C4Registration.h"

namespace C4
{
	Function::~Function() = default;

	Function *Function::Replicate() const
	{
		return (nullptr);
	}

	void Function::Execute(Controller *, const ScriptState *)
	{
		CallCompletionProc();
	}

	void Function::Pack(Packer&, uint32) const
	{
	}

	bool Function::Unpack(Unpacker&, uint32)
	{
		return (true);
	}

	void *Function::operator new(std::size_t size)
	{
		void *pointer = ScriptState::AllocateMemory(size);
		if (!pointer) throw std::bad_alloc();
		return (pointer);
	}

	void *Function::operator new(std::size_t size, const std::nothrow_t&) noexcept
	{
		return (ScriptState::AllocateMemory(size));
	}

	void Function::operator delete(void *pointer)
	{
		ScriptState::ReleaseMemory(pointer);
	}

	FunctionRegistration::FunctionRegistration(ControllerRegistration *registration, Type type, const char *label, ConstructProc *construct) : functionType(type), functionName((label) ? label : ""), hasLabel(label != nullptr), constructProc(construct)
	{
		if (registration) registration->AddFunctionRegistration(this);
	}

	FunctionRegistration::~FunctionRegistration() = default;

	Function *FunctionRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}
}
