#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "core/C4Memory.h"
#include "world/C4Node.h"
#include "world/C4Registered.h"

namespace C4
{
	// What a running script hands to the methods and functions it executes: the node it works on. Script objects
	// (methods, functions) come from the script memory pool, whose live blocks are counted so leaks show.
	class ScriptState
	{
		public:

			explicit ScriptState(Node *target = nullptr) : targetNode(target) {}

			ScriptState(const ScriptState&) = delete;
			ScriptState& operator =(const ScriptState&) = delete;

			// Null once the node is gone.
			Node *GetTargetNode() const { return (targetNode); }
			void SetTargetNode(Node *node) { targetNode = node; }

			// The script memory pool. Allocate returns null when memory runs out.
			static void *AllocateMemory(std::size_t size);
			static void ReleaseMemory(void *pointer);
			static int32 GetLiveBlockCount();

		private:

			Link<Node> targetNode;
	};

	// A step of a world script. The script calls Execute and waits until the method calls its completion procedure,
	// which it may do at once or later. Methods live in the script memory pool.
	class Method : public Memory<ScriptState>
	{
		public:

			using CompletionProc = void (Method *method, void *cookie);

			explicit Method(Type type) : methodType(type) {}
			Method(const Method& method) : Memory<ScriptState>(), methodType(method.methodType) {}
			virtual ~Method();

			Method& operator =(const Method&) = delete;

			Type GetMethodType() const { return (methodType); }

			// A copy for another script; null when the method cannot be copied.
			virtual Method *Replicate() const;

			// Runs the step; the default completes at once.
			virtual void Execute(const ScriptState *state);

			// The node the script works on; null without one.
			static Node *GetTargetNode(const ScriptState *state) { return ((state) ? state->GetTargetNode() : nullptr); }

			void SetCompletionProc(CompletionProc *proc, void *cookie = nullptr) { completionProc = proc; completionCookie = cookie; }
			void CallCompletionProc() { if (completionProc) (*completionProc)(this, completionCookie); }

		private:

			Type methodType;
			CompletionProc *completionProc = nullptr;
			void *completionCookie = nullptr;
	};

	// A method type that world scripts may use: its label, the label of the group it is listed under in the script
	// editor, its flags and how to build one. Registered while it exists.
	class MethodRegistration : public Registered<MethodRegistration>
	{
		public:

			using ConstructProc = Method *();

			MethodRegistration(Type type, const char *label, const char *groupLabel, uint32 flags, ConstructProc *construct);
			~MethodRegistration() override;

			Type GetMethodType() const { return (GetRegistrationType()); }

			// Null for a registration without one.
			const char *GetMethodName() const { return ((hasLabel) ? methodName.c_str() : nullptr); }
			const char *GetGroupName() const { return ((hasGroupLabel) ? groupName.c_str() : nullptr); }
			uint32 GetMethodFlags() const { return (methodFlags); }

			// A new method of the type, or null when it cannot be built.
			Method *Construct() const;

		private:

			std::string methodName;
			std::string groupName;
			bool hasLabel;
			bool hasGroupLabel;
			uint32 methodFlags;
			ConstructProc *constructProc;
	};
}
