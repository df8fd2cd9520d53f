#pragma once

#include <string>

#include "core/C4Engine.h"
#include "core/C4Module.h"
#include "core/C4Types.h"

namespace C4
{
	// How a session sets the engine up.
	struct EngineSettings
	{
		int32 frameTime = 16;                // ms per frame
		uint32 randomSeed = 0;
		const char *dataFolder = nullptr;    // null for the built-in data folder
		const char *moduleFolder = nullptr;  // where modules are found; null for the current folder
		bool quiet = false;                  // report lines go only to observers, not to stdout
	};

	// One running engine: creates every manager global in order (engine, resources, time, display, graphics, input,
	// interface, sound, messages, worlds) and destroys them in reverse; the module's application is deleted first,
	// its library closed last. The host and the test fixtures use it. One session at a time per process.
	class EngineSession
	{
		public:

			explicit EngineSession(const EngineSettings& settings = EngineSettings());
			~EngineSession();

			EngineSession(const EngineSession&) = delete;
			EngineSession& operator =(const EngineSession&) = delete;

			// Loads the module named by the engine variable "applicName" from the module folder. A failure is reported
			// and the engine runs without a game.
			EngineResult LoadModule();

			// Loads a module by name, or a library by path.
			EngineResult LoadModule(const char *name);
			EngineResult LoadModulePath(const char *path);

			// Deletes the application and closes its library.
			void UnloadModule();

			Module& GetModule() { return (module); }

			// Loads a world through the application (the world manager when no game runs). Returns 0 or the error.
			EngineResult LoadWorld(const char *name);

			// Runs one frame in the engine's order: time, interface (the hook's, then the interface manager's tasks),
			// receive, input, application task, world move, send, render (the world, then the interface).
			// Hooks run where a host drives input and the interface.
			struct FrameHooks
			{
				virtual ~FrameHooks() = default;
				virtual void InterfaceTask() {}
				virtual void InputTask() {}
				virtual void RenderTask() {}
			};

			void RunFrame(FrameHooks *hooks = nullptr);

		private:

			std::string moduleFolder;
			Engine *ownEngine = nullptr;
			Module module;

			static void HandleSeedChange(Variable *variable, void *cookie);
			static void HandleReverbChange(Variable *variable, void *cookie);
			static void HandleMouseChange(Variable *variable, void *cookie);
			VariableObserver seedObserver;
			VariableObserver reverbObserver;
			VariableObserver sensitivityObserver;
			VariableObserver invertObserver;
			VariableObserver smoothObserver;
	};
}
