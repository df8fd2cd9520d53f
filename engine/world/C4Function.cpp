/*
 * Supplies the defaults a script function falls back on and the registration that builds functions
 * by type.
 */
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
		// The script waits for this call, so an override that finishes later must make it itself.
		CallCompletionProc();
	}

	void Function::Pack(Packer&, uint32) const
	{
	}

	bool Function::Unpack(Unpacker&, uint32)
	{
		return (true);
	}

	// hasLabel records whether the label was null, since the string member cannot hold a null.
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
