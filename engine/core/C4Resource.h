#pragma once

#include <string>

#include "core/C4Types.h"

namespace C4
{
	constexpr EngineResult kResourceOkay = 0;
	constexpr EngineResult kResourceBadName = 'RNAM';       // absolute, climbs out with "..", or not a plain path
	constexpr EngineResult kResourceMissing = 'RMIS';       // no file for the name
	constexpr EngineResult kResourceTooLarge = 'RBIG';      // larger than a resource may be

	// Finds resources by name ("model/Ball", "world/Ruvello") under the data folder. A resource name never
	// leaves that folder: a name that is absolute or contains ".." is refused.
	class ResourceMgr
	{
		public:

			static constexpr uint32 kMaxResourceSize = 16 * 1024 * 1024;     // bytes

			explicit ResourceMgr(const char *dataFolder = nullptr);
			~ResourceMgr();

			ResourceMgr(const ResourceMgr&) = delete;
			ResourceMgr& operator =(const ResourceMgr&) = delete;

			const std::string& GetDataFolder() const { return (dataFolder); }
			void SetDataFolder(const char *folder);

			// True for a name that stays inside the data folder.
			static bool ValidResourceName(const char *name);

			// The file of a resource: data folder / name + extension. kResourceBadName for a name that is not plain.
			EngineResult GetResourcePath(const char *name, const char *extension, std::string *path) const;

			// Reads the whole file of a resource. Fails with a result code and a reported line, never throws.
			EngineResult LoadResource(const char *name, const char *extension, std::string *contents) const;

		private:

			std::string dataFolder;
	};

	extern ResourceMgr *TheResourceMgr;

	// A kind of resource as a resource picker offers it: a type code and the file extension.
	class ResourceDescriptor
	{
		public:

			constexpr ResourceDescriptor(Type type, const char *extension) : resourceType(type), resourceExtension(extension) {}

			Type GetResourceType() const { return (resourceType); }
			const char *GetExtension() const { return (resourceExtension); }

		private:

			Type resourceType;
			const char *resourceExtension;
	};
}
