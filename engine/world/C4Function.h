#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Types.h"
#include "world/C4Setting.h"
#include "world/C4Method.h"

namespace C4
{
	class Controller;
	class ControllerRegistration;
	class Packer;
	class Unpacker;

	// A script call addressed to one controller type ('crot' of the rotor). The script calls Execute with the
	// controller it addresses and waits until the function calls its completion procedure. Functions live in the
	// script memory pool. Its arguments are editor settings (Configurable) and pack with the script.
	class Function : public Memory<ScriptState>, public Configurable
	{
		public:

			using CompletionProc = void (Function *function, void *cookie);

			Function(Type functionType, Type controllerType) : functionType(functionType), controllerType(controllerType) {}
			Function(const Function& function) : Memory<ScriptState>(), Configurable(function), functionType(function.functionType), controllerType(function.controllerType) {}
			virtual ~Function();

			Function& operator =(const Function&) = delete;

			Type GetFunctionType() const { return (functionType); }
			Type GetControllerType() const { return (controllerType); }

			// A copy for another script; null when the function cannot be copied.
			virtual Function *Replicate() const;

			// Runs the call on the controller; the default completes at once.
			virtual void Execute(Controller *controller, const ScriptState *state);

			// Saved data: the engine's part is empty; a subclass writes its arguments after it. Unpack returns false
			// for data that is truncated or malformed.
			virtual void Pack(Packer& data, uint32 packFlags) const;
			virtual bool Unpack(Unpacker& data, uint32 unpackFlags);

			void SetCompletionProc(CompletionProc *proc, void *cookie = nullptr) { completionProc = proc; completionCookie = cookie; }
			void CallCompletionProc() { if (completionProc) (*completionProc)(this, completionCookie); }

		private:

			Type functionType;
			Type controllerType;
			CompletionProc *completionProc = nullptr;
			void *completionCookie = nullptr;
	};

	// A script function of one controller type. It joins the function list of that type's controller registration
	// while both exist: destroying either first leaves the other consistent.
	class FunctionRegistration : public ListElement<FunctionRegistration>
	{
		public:

			using ConstructProc = Function *();

			FunctionRegistration(ControllerRegistration *registration, Type type, const char *label, ConstructProc *construct);
			~FunctionRegistration() override;

			Type GetFunctionType() const { return (functionType); }

			// Null for a registration without a label.
			const char *GetFunctionName() const { return ((hasLabel) ? functionName.c_str() : nullptr); }

			// A new function of the type, or null when it cannot be built.
			Function *Construct() const;

		private:

			Type functionType;
			std::string functionName;
			bool hasLabel;
			ConstructProc *constructProc;
	};
}
