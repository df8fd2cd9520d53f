/*
 * Reads files under one data folder by name and shares the loaded objects between their users.
 * GetResource looks in a table keyed by type and name; on a miss it reads the file through
 * LoadResource, builds the object and lets it prepare its data before the table takes it. Release
 * counts the holds down and, at the last one, takes the object out of the table and deletes it.
 * The table keeps plain pointers and owns nothing, so the holds alone decide how long an object
 * lives.
 */
#include "core/C4Resource.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "core/C4Engine.h"
#include "core/C4Text.h"

#ifndef VARNU_DEFAULT_DATA_DIR
	#define VARNU_DEFAULT_DATA_DIR "data"
#endif

namespace C4
{
	bool FileStamp::Read(const std::string& path, FileStamp *stamp)
	{
		struct stat status;
		if (stat(path.c_str(), &status) != 0) return (false);

		struct timespec now;
		clock_gettime(CLOCK_REALTIME, &now);
		int64 changed = static_cast<int64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
		int64 time = static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;

		stamp->size = static_cast<int64>(status.st_size);
		stamp->changed = changed;
		// A change 3 s ago is settled, one exactly 2 s ago is not; a time ahead of the clock gives
		// a negative difference and is not settled either.
		stamp->settled = (time - changed > kSettleTime);
		return (true);
	}

	ResourceMgr *TheResourceMgr = nullptr;

	ResourceMgr::ResourceMgr(const char *folder)
	{
		SetDataFolder(folder);
	}

	ResourceMgr::~ResourceMgr()
	{
		// Whatever is still held stays with its holders, whose last release deletes it.
		for (auto& held : heldResources) held.second->resourceManager = nullptr;
	}

	void ResourceMgr::SetDataFolder(const char *folder)
	{
		// Null and empty both select the default. Trailing slashes go, so "maps//" becomes "maps",
		// but a lone "/" stays.
		dataFolder = ((folder) && (folder[0] != 0)) ? folder : VARNU_DEFAULT_DATA_DIR;
		while ((dataFolder.size() > 1) && (dataFolder.back() == '/')) dataFolder.pop_back();
	}

	bool ResourceMgr::ValidResourceName(const char *name)
	{
		return (Text::PlainResourceName(name, true));
	}

	EngineResult ResourceMgr::GetResourcePath(const char *name, const char *extension, std::string *path) const
	{
		if (!ValidResourceName(name)) return (kResourceBadName);

		// Built in place, so a path string kept by the caller is reused without the heap.
		path->assign(dataFolder);
		path->push_back('/');
		path->append(name);
		if (extension) path->append(extension);
		return (kResourceOkay);
	}

	EngineResult ResourceMgr::LoadResource(const char *name, const char *extension, std::string *contents) const
	{
		std::string path;
		if (GetResourcePath(name, extension, &path) != kResourceOkay)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Resource name \"%s\" refused: it must be a relative name inside the data folder, without \"..\"", name ? name : "");
			return (kResourceBadName);
		}

		std::FILE *file = std::fopen(path.c_str(), "rb");
		if (!file)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Resource \"%s\" not found (%s)", name, path.c_str());
			return (kResourceMissing);
		}

		// Emptied only once the file is open, so a refused name or a missing file leaves the
		// caller's string as it was. A later failure leaves the part read so far, so the string
		// counts only with kResourceOkay.
		contents->clear();
		char buffer[65536];
		EngineResult result = kResourceOkay;
		for (;;)
		{
			std::size_t count = std::fread(buffer, 1, sizeof(buffer), file);
			if (count == 0) break;
			// Tested before appending, so the string never grows past the limit: a file of exactly
			// 16777216 bytes passes, one byte more fails.
			if (contents->size() + count > kMaxResourceSize)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Resource \"%s\" is larger than %u bytes", name, kMaxResourceSize);
				result = kResourceTooLarge;
				break;
			}

			contents->append(buffer, count);
		}

		// A folder opens on some systems but reads nothing; treat a read error as a missing resource.
		if ((result == kResourceOkay) && (std::ferror(file)))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Resource \"%s\" could not be read (%s)", name, path.c_str());
			result = kResourceMissing;
		}

		std::fclose(file);
		return (result);
	}

	ResourceBase *ResourceMgr::GetResource(const ResourceDescriptor *descriptor, ResourceCatalog *catalog, const char *name, uint32, ResourceLocation *, ConstructProc *construct)
	{
		if ((!descriptor) || (!construct) || (!name)) return (nullptr);

		auto key = std::make_pair(descriptor->GetResourceType(), std::string(name));
		auto held = heldResources.find(key);
		if (held != heldResources.end())
		{
			held->second->referenceCount++;
			return (held->second);
		}

		std::string extension;
		const char *descriptorExtension = descriptor->GetExtension();
		if ((descriptorExtension) && (descriptorExtension[0] != 0))
		{
			// "abc" and ".abc" both give ".abc".
			if (descriptorExtension[0] != '.') extension = ".";
			extension += descriptorExtension;
		}

		std::string contents;
		if (LoadResource(name, extension.c_str(), &contents) != kResourceOkay) return (nullptr);

		ResourceBase *resource = construct(name, catalog);
		if (!resource) return (nullptr);

		// The data and type are set before Preprocess, which may read them.
		resource->resourceData.assign(contents.begin(), contents.end());
		resource->resourceType = descriptor->GetResourceType();
		EngineResult result = resource->Preprocess();
		if (result != kResourceOkay)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Resource \"%s\" is malformed", name);
			delete resource;
			return (nullptr);
		}

		// The object joins the table only once accepted, so a refused one is never shared and the
		// next request reads the file again. ResourceReleased rebuilds the key from the object's
		// own name, so construct must pass on the name it was given unchanged.
		resource->resourceManager = this;
		heldResources.emplace(key, resource);
		return (resource);
	}

	void ResourceMgr::ResourceReleased(ResourceBase *resource)
	{
		heldResources.erase(std::make_pair(resource->resourceType, resource->resourceName));
	}

	ResourceBase::ResourceBase(const char *name, ResourceCatalog *) : resourceName((name) ? name : "")
	{
	}

	ResourceBase::~ResourceBase() = default;

	EngineResult ResourceBase::Preprocess()
	{
		return (kResourceOkay);
	}

	void ResourceBase::Release()
	{
		// An object starts with one hold, that of the first caller. With two users the count goes
		// 2, 1, 0; at 0 the table entry goes before the delete, or a later GetResource would find
		// a freed object.
		if (--referenceCount > 0) return;

		if (resourceManager) resourceManager->ResourceReleased(this);
		delete this;
	}
}
