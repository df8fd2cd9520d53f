/*
 * Turns a module name into a checked path, opens that shared library with the dynamic loader and
 * asks its export for an application object. Load hands over to LoadPath, which first tears down
 * whatever was loaded, so a Module holds at most one library and one application. Teardown deletes
 * the application before it closes the library, because the object's code may live there.
 */
#include "core/C4Module.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/C4Application.h"
#include "core/C4Engine.h"
#include "core/C4Text.h"

namespace C4
{
	Module::Module() = default;

	Module::~Module()
	{
		DeleteApplication();
		Unload();
	}

	EngineResult Module::Load(const char *folder, const char *name)
	{
		if (!Text::PlainResourceName(name, false))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Module name \"%s\" refused: it must be a plain file name; running without a game", (name) ? name : "");
			return (kModuleBadName);
		}

		std::string directory = (folder) ? folder : ".";
		// The path holds a slash, so dlopen opens exactly this file instead of searching the
		// library folders: a null folder and "game" give "./game.so".
		std::string path = directory + "/" + name + ".so";

		// A name that is not there (often a wrong case) is told with the names that are.
		std::error_code code;
		if (!std::filesystem::exists(path, code))
		{
			DeleteApplication();
			Unload();
			if (TheEngine) TheEngine->Reportf(kReportError, "Module \"%s\" could not be loaded: there is no %s.so in %s (modules there: %s); running without a game", name, name, directory.c_str(), ListModules(directory.c_str()).c_str());
			return (kModuleMissing);
		}

		return (LoadPath(path.c_str()));
	}

	std::string Module::ListModules(const char *folder)
	{
		// Shared libraries named lib* are the engine's own, not modules.
		std::vector<std::string> names;
		std::error_code code;
		// With the error code overloads an unreadable folder ends the loop instead of throwing,
		// and the names found so far are joined.
		for (std::filesystem::directory_iterator entry(folder, code), end; (!code) && (entry != end); entry.increment(code))
		{
			const std::filesystem::path& file = entry->path();
			std::string stem = file.stem().string();
			if ((file.extension() == ".so") && (stem.compare(0, 3, "lib") != 0) && (Text::PlainResourceName(stem.c_str(), false))) names.push_back(stem);
		}

		// A folder full of libraries must not flood the message.
		return (Text::JoinNames(std::move(names), kMaxListedModules));
	}

	EngineResult Module::LoadPath(const char *path)
	{
		DeleteApplication();
		Unload();

		// RTLD_NOW resolves functions here, so an unresolved one fails the load rather than a
		// later call; RTLD_LOCAL keeps the module's symbols out of other libraries' lookups.
		void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
		if (!handle)
		{
			const char *reason = dlerror();
			if (TheEngine) TheEngine->Reportf(kReportError, "Module \"%s\" could not be loaded (%s); running without a game", path, (reason) ? reason : "unknown reason");
			return (kModuleMissing);
		}

		// POSIX gives no typed way from an object pointer to a function pointer; the copy is the sanctioned one.
		void *symbol = dlsym(handle, "ConstructApplication");
		if (!symbol)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Module \"%s\" has no ConstructApplication export; running without a game", path);
			dlclose(handle);
			return (kModuleNoExport);
		}

		// Stored before the constructor runs: if that returns null the library stays open,
		// Loaded() is true and the next Unload closes it.
		libraryHandle = handle;

		ApplicationConstructor construct = reinterpret_cast<ApplicationConstructor>(symbol);
		application = (*construct)();
		if (!application)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Module \"%s\" constructed no application; running without a game", path);
			return (kModuleNoApplication);
		}

		return (kEngineOkay);
	}

	void Module::DeleteApplication()
	{
		Application *object = application;
		// Cleared before the delete, so GetApplication gives null while the destructor runs.
		application = nullptr;
		delete object;
	}

	void Module::Unload()
	{
		if (libraryHandle)
		{
			dlclose(libraryHandle);
			libraryHandle = nullptr;
		}
	}
}
