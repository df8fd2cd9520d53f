#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	constexpr EngineResult kResourceOkay = 0;
	constexpr EngineResult kResourceBadName = 'RNAM';       // absolute, climbs out with "..", or not a plain path
	constexpr EngineResult kResourceMissing = 'RMIS';       // no file for the name
	constexpr EngineResult kResourceTooLarge = 'RBIG';      // larger than a resource may be
	constexpr EngineResult kResourceMalformed = 'RBAD';     // its contents are not what its type holds

	// A file as it looks from outside: its size and time of change. A time of change is only as fine as the system's
	// clock tick, so a file changed within the last seconds may change again without a new time; such a stamp is not
	// settled, and nothing read while it was unsettled may be taken as the file's contents later.
	struct FileStamp
	{
		int64 size = -1;
		int64 changed = 0;            // ns since the epoch
		bool settled = false;

		static constexpr int64 kSettleTime = 2000000000;     // ns

		// False (stamp untouched) for a path with no file.
		static bool Read(const std::string& path, FileStamp *stamp);

		// The same file as when the older stamp was taken, and unchanged since, as far as can be told.
		static bool Unchanged(const FileStamp& older, const FileStamp& newer)
		{
			return ((older.settled) && (older.size == newer.size) && (older.changed == newer.changed));
		}
	};

	class ResourceBase;
	class ResourceCatalog;
	class ResourceDescriptor;
	class ResourceLocation;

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

			using ConstructProc = ResourceBase *(const char *name, ResourceCatalog *catalog);

			// A resource of the descriptor's type by name, held for the caller, who gives it back with Release. One
			// already held is shared (the same object, prepared once); otherwise its file (name + the descriptor's
			// extension) is read, construct builds the object, which takes the data and prepares it (its Preprocess).
			// Null, with a reported line, when the file cannot be read, construct gives nothing or the preparation
			// refuses the data. There are no catalogues or locations here: both are ignored, as the flags are.
			ResourceBase *GetResource(const ResourceDescriptor *descriptor, ResourceCatalog *catalog, const char *name, uint32 flags, ResourceLocation *location, ConstructProc *construct);

			// How many resources are held at the moment.
			int32 GetHeldResourceCount() const { return (static_cast<int32>(heldResources.size())); }

		private:

			friend class ResourceBase;

			std::string dataFolder;
			std::map<std::pair<Type, std::string>, ResourceBase *> heldResources;

			void ResourceReleased(ResourceBase *resource);
	};

	extern ResourceMgr *TheResourceMgr;

	// A kind of resource as a resource picker offers it: a type code, the file extension (with or without its dot)
	// and two flag words the picker reads.
	class ResourceDescriptor
	{
		public:

			constexpr ResourceDescriptor(Type type, const char *extension, uint32 flags = 0, uint32 pickerFlags = 0) : resourceType(type), resourceExtension(extension), descriptorFlags(flags), descriptorPickerFlags(pickerFlags) {}

			Type GetResourceType() const { return (resourceType); }
			const char *GetExtension() const { return (resourceExtension); }
			uint32 GetDescriptorFlags() const { return (descriptorFlags); }
			uint32 GetPickerFlags() const { return (descriptorPickerFlags); }

		private:

			Type resourceType;
			const char *resourceExtension;
			uint32 descriptorFlags;
			uint32 descriptorPickerFlags;
	};

	// A loaded resource: its name, its type's descriptor and the bytes of its file. Its users share it through the
	// resource manager and each gives it back with Release; the last release deletes it.
	class ResourceBase
	{
		friend class ResourceMgr;

		public:

			ResourceBase(const ResourceBase&) = delete;
			ResourceBase& operator =(const ResourceBase&) = delete;

			const char *GetName() const { return (resourceName.c_str()); }
			const void *GetData() const { return (resourceData.data()); }
			uint32 GetSize() const { return (static_cast<uint32>(resourceData.size())); }

			// Gives back one hold.
			void Release();

		protected:

			ResourceBase(const char *name, ResourceCatalog *catalog);
			virtual ~ResourceBase();

			// Prepares the loaded data once, before anyone gets the resource; a result other than 0 refuses it.
			virtual EngineResult Preprocess();

		private:

			std::string resourceName;
			std::vector<uint8> resourceData;
			int32 referenceCount = 1;
			ResourceMgr *resourceManager = nullptr;
			Type resourceType = 0;
	};

	// The base of a resource type T with its descriptor T::kDescriptor: T::Get fetches one by name.
	template <class T> class Resource : public ResourceBase
	{
		public:

			// The resource held for the caller, or null (see ResourceMgr::GetResource).
			static T *Get(const char *name, uint32 flags = 0)
			{
				if (!TheResourceMgr) return (nullptr);
				return (static_cast<T *>(TheResourceMgr->GetResource(&T::kDescriptor, nullptr, name, flags, nullptr, &Construct)));
			}

			static ResourceBase *Construct(const char *name, ResourceCatalog *catalog)
			{
				return (new T(name, catalog));
			}

		protected:

			Resource(const char *name, ResourceCatalog *catalog) : ResourceBase(name, catalog) {}
	};
}
