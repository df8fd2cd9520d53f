#include "core/C4Module.h"

#include <dlfcn.h>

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

		std::string path = std::string((folder) ? folder : ".") + "/" + name + ".so";
		return (LoadPath(path.c_str()));
	}

	EngineResult Module::LoadPath(const char *path)
	{
		DeleteApplication();
		Unload();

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
