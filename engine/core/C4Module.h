#pragma once

#include <string>

#include "core/C4Types.h"

namespace C4
{
	class Application;

	constexpr EngineResult kModuleBadName = 'MNAM';       // the name is not a plain file name
	constexpr EngineResult kModuleMissing = 'MMIS';       // the library cannot be loaded
	constexpr EngineResult kModuleNoExport = 'MEXP';      // the library has no ConstructApplication
	constexpr EngineResult kModuleNoApplication = 'MNUL'; // ConstructApplication returned null

	// A game module: the shared library "<name>.so" in the engine's folder, and the application its one export
	// ConstructApplication creates. Every failure is reported with a clear line; the engine then runs without a game.
	class Module
	{
		public:

			Module();
			~Module();

			Module(const Module&) = delete;
			Module& operator =(const Module&) = delete;

			// Loads folder/<name>.so and constructs its application, which becomes TheApplication. When there is no
			// such file the report names the modules that are there.
			EngineResult Load(const char *folder, const char *name);

			// The modules in a folder (its <name>.so files other than lib*), sorted and comma-separated, the first
			// kMaxListedModules of them and "..." after; "none" for none.
			static constexpr int32 kMaxListedModules = 32;
			static std::string ListModules(const char *folder);

			// Loads a library by path and constructs its application.
			EngineResult LoadPath(const char *path);

			// Deletes the application but keeps the library loaded.
			void DeleteApplication();

			// Closes the library. Call only after everything the module made is gone.
			void Unload();

			bool Loaded() const { return (libraryHandle != nullptr); }
			Application *GetApplication() const { return (application); }

		private:

			void *libraryHandle = nullptr;
			Application *application = nullptr;
	};
}
