#include "world/C4World.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "world/C4Marker.h"
#include "world/C4Packing.h"
#include "effects/C4Particles.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "core/C4Resource.h"
#include "effects/C4Sound.h"
#include "core/C4Text.h"
#include "world/C4Zone.h"

// A saved game is a signature, a version and a chunk list: the world's resource name and the record of the root zone.
// A node record is a chunk list of its own: what the node is, its name, flags and transform, what its kind needs to be
// built again, its controller and properties as they pack themselves, and a record for each saved subnode in order.

namespace C4
{
	namespace
	{
		constexpr uint32 kSaveSignature = 'C4DW';
		constexpr uint32 kSaveVersion = 1;

		constexpr uint32 kMaxSaveSize = 16 * 1024 * 1024;       // bytes
		constexpr int32 kMaxSaveDepth = 64;
		constexpr int32 kMaxSaveNodeCount = 65536;
		constexpr uint32 kMaxSaveNameLength = 95;
		constexpr uint32 kMaxSavedWorldNameLength = 255;
		constexpr uint32 kMaxNodeNameLength = 1023;
		constexpr float kMaxSavedCoordinate = 1.0e6F;

		// Top-level chunks.
		constexpr Type kChunkWorldName = 'WNAM';
		constexpr Type kChunkRoot = 'ROOT';

		// Node record chunks.
		constexpr Type kChunkKind = 'KIND';
		constexpr Type kChunkName = 'NAME';
		constexpr Type kChunkFlags = 'FLAG';
		constexpr Type kChunkTransform = 'XFRM';
		constexpr Type kChunkBox = 'BBOX';
		constexpr Type kChunkNormal = 'NORM';
		constexpr Type kChunkGeometryMasks = 'GMSK';
		constexpr Type kChunkSound = 'SOND';
		constexpr Type kChunkParticles = 'PDAT';
		constexpr Type kChunkController = 'CTRL';
		constexpr Type kChunkProperty = 'PROP';
		constexpr Type kChunkSubnode = 'SUBN';

		// What a record builds.
		enum : Type
		{
			kRecordNode = 'NODE',
			kRecordZone = 'ZONE',
			kRecordGeometryBox = 'GBOX',
			kRecordGeometryPlane = 'GPLN',
			kRecordMarker = 'MARK',
			kRecordLocator = 'LOCA',
			kRecordEntity = 'ENTY',
			kRecordParticles = 'PART',
			kRecordSource = 'SRCE'
		};

		std::string GetSavePath(const char *name)
		{
			if ((!TheEngine) || (!Text::PlainResourceName(name, false)) || (Text::GetTextLength(name) > static_cast<int32>(kMaxSaveNameLength))) return (std::string());
			return (TheEngine->GetUserFilePath((std::string("Save/") + name).c_str(), ".sav"));
		}

		bool ValidCoordinate(float value)
		{
			return ((std::isfinite(value)) && (std::fabs(value) <= kMaxSavedCoordinate));
		}

		bool ValidVector(const Vector3D& v)
		{
			return ((ValidCoordinate(v.x)) && (ValidCoordinate(v.y)) && (ValidCoordinate(v.z)));
		}

		bool ValidTransform(const Transform4D& transform)
		{
			for (int c = 0; c < 3; c++)
			{
				if (!ValidVector(transform.m[c])) return (false);
			}

			return (ValidVector(transform.t));
		}

		bool ValidBox(const Vector3D& boxMin, const Vector3D& boxMax)
		{
			return ((ValidVector(boxMin)) && (ValidVector(boxMax)) && (boxMin.x < boxMax.x) && (boxMin.y < boxMax.y) && (boxMin.z < boxMax.z));
		}

		// Writes the saved form of a world's persistent nodes.
		class SaveWriter
		{
			public:

				explicit SaveWriter(std::vector<uint8> *buffer) : data(buffer) {}

				int32 GetNodeCount() const { return (nodeCount); }
				int32 GetOmittedCount() const { return (omittedCount); }

				void WriteWorld(const World *world);

			private:

				Packer data;
				int32 nodeCount = 0;
				int32 omittedCount = 0;

				// The record kind and type of a node this engine can build again; false for one it cannot.
				static bool GetRecordKind(const Node *node, Type *kind, Type *type);

				void WriteNode(const Node *node, int32 depth);
		};

		bool SaveWriter::GetRecordKind(const Node *node, Type *kind, Type *type)
		{
			*type = 0;

			// Only the engine's own classes are built back, so a node of any other class is not saved at all.
			const std::type_info& nodeClass = typeid(*node);
			if (nodeClass == typeid(Node))
			{
				*kind = kRecordNode;
			}
			else if (nodeClass == typeid(Zone))
			{
				*kind = kRecordZone;
			}
			else if (nodeClass == typeid(Geometry))
			{
				*kind = (static_cast<const Geometry *>(node)->GetGeometryType() == kGeometryBox) ? kRecordGeometryBox : kRecordGeometryPlane;
			}
			else if (nodeClass == typeid(Marker))
			{
				*kind = kRecordMarker;
				*type = static_cast<const Marker *>(node)->GetMarkerType();
			}
			else if (nodeClass == typeid(LocatorMarker))
			{
				*kind = kRecordLocator;
				*type = static_cast<const LocatorMarker *>(node)->GetLocatorType();
			}
			else if (nodeClass == typeid(Entity))
			{
				*kind = kRecordEntity;
				*type = static_cast<const Entity *>(node)->GetEntityType();
			}
			else if (nodeClass == typeid(OmniSource))
			{
				// A one-shot sound is an event, not part of the world.
				if (!static_cast<const OmniSource *>(node)->Persistent()) return (false);
				*kind = kRecordSource;
			}
			else
			{
				// A particle system comes back through its registration; one made only by code does not come back.
				const ParticleSystem *system = dynamic_cast<const ParticleSystem *>(node);
				if ((!system) || (!ParticleSystemRegistration::Find(system->GetParticleSystemType()))) return (false);
				*kind = kRecordParticles;
				*type = system->GetParticleSystemType();
			}

			return (true);
		}

		void SaveWriter::WriteWorld(const World *world)
		{
			data << kSaveSignature << kSaveVersion;

			uint32 chunk = data.BeginChunk(kChunkWorldName);
			data.WriteString(world->GetWorldName());
			data.EndChunk(chunk);

			chunk = data.BeginChunk(kChunkRoot);
			WriteNode(world->GetRootNode(), 0);
			data.EndChunk(chunk);

			data.WriteTerminator();
		}

		void SaveWriter::WriteNode(const Node *node, int32 depth)
		{
			Type kind, type;
			GetRecordKind(node, &kind, &type);
			nodeCount++;

			data << ChunkHeader(kChunkKind, 8) << kind << type;

			uint32 chunk = data.BeginChunk(kChunkName);
			data.WriteString(node->GetNodeName());
			data.EndChunk(chunk);

			data << ChunkHeader(kChunkFlags, 4) << node->GetNodeFlags();
			data << ChunkHeader(kChunkTransform, 48) << node->GetNodeTransform();

			if (kind == kRecordZone)
			{
				const Zone *zone = static_cast<const Zone *>(node);
				if (zone->ZoneBoxed()) data << ChunkHeader(kChunkBox, 24) << zone->GetZoneBoxMin() << zone->GetZoneBoxMax();
			}
			else if ((kind == kRecordGeometryBox) || (kind == kRecordGeometryPlane))
			{
				const Geometry *geometry = static_cast<const Geometry *>(node);
				if (kind == kRecordGeometryBox) data << ChunkHeader(kChunkBox, 24) << geometry->GetBoxMin() << geometry->GetBoxMax();
				else data << ChunkHeader(kChunkNormal, 12) << geometry->GetPlaneNormal();
				data << ChunkHeader(kChunkGeometryMasks, 8) << geometry->GetGeometryExclusionMask() << geometry->GetGeometryObjectFlags();
			}
			else if (kind == kRecordSource)
			{
				const OmniSource *source = static_cast<const OmniSource *>(node);
				chunk = data.BeginChunk(kChunkSound);
				data.WriteString(source->GetSoundName());
				data << source->GetSourceRange();
				data.EndChunk(chunk);
			}
			else if (kind == kRecordParticles)
			{
				chunk = data.BeginChunk(kChunkParticles);
				static_cast<const ParticleSystem *>(node)->Pack(data, 0);
				data.EndChunk(chunk);
			}

			const Controller *controller = node->GetController();
			if (controller)
			{
				chunk = data.BeginChunk(kChunkController);
				controller->PackType(data);
				controller->Pack(data, 0);
				data.EndChunk(chunk);
			}

			for (const Property *property = node->GetFirstProperty(); property; property = property->Next())
			{
				if (property->GetPropertyFlags() & kPropertyNonpersistent) continue;

				chunk = data.BeginChunk(kChunkProperty);
				property->PackType(data);
				property->Pack(data, 0);
				data.EndChunk(chunk);
			}

			const Entity *entity = (kind == kRecordEntity) ? static_cast<const Entity *>(node) : nullptr;
			for (const Node *subnode = node->GetFirstSubnode(); subnode; subnode = subnode->GetNextSubnode())
			{
				// An entity builds its model's nodes itself.
				if ((entity) && (entity->GetModelNodeIndex(subnode) >= 0)) continue;
				if (subnode->GetNodeFlags() & kNodeNonpersistent) continue;

				Type subkind, subtype;
				if ((!GetRecordKind(subnode, &subkind, &subtype)) || (depth + 1 > kMaxSaveDepth) || (nodeCount >= kMaxSaveNodeCount))
				{
					omittedCount++;
					continue;
				}

				chunk = data.BeginChunk(kChunkSubnode);
				WriteNode(subnode, depth + 1);
				data.EndChunk(chunk);
			}

			data.WriteTerminator();
		}

		// Builds nodes from their saved records. The first fault stops it and is kept for the report; a type that is not
		// registered here is reported and left out, as a world file's would be.
		class SaveReader
		{
			public:

				explicit SaveReader(const char *name) : saveName(name) {}

				EngineResult GetResult() const { return (readResult); }

				// The node of a record with everything below it, or null (the record was left out, or the save is bad).
				Node *ReadNode(Unpacker& record, int32 depth);

			private:

				std::string saveName;
				EngineResult readResult = kEngineOkay;
				int32 nodeCount = 0;

				// The chunks of one record, found before anything is built.
				struct Record
				{
					Type kind = 0;
					Type type = 0;
					bool hasKind = false;
					std::string name;
					uint32 flags = 0;
					Transform4D transform;
					bool hasBox = false;
					Vector3D boxMin;
					Vector3D boxMax;
					bool hasNormal = false;
					Vector3D normal;
					bool hasMasks = false;
					uint32 exclusionMask = 0;
					uint32 objectFlags = 0;
					bool hasSound = false;
					std::string soundName;
					float soundRange = 0.0F;
					bool hasController = false;
					Unpacker controllerData = Unpacker(nullptr, 0);
					bool hasParticles = false;
					Unpacker particleData = Unpacker(nullptr, 0);
					std::vector<Unpacker> propertyData;
					std::vector<Unpacker> subnodeData;
				};

				bool Fail(const char *text)
				{
					if (readResult == kEngineOkay)
					{
						readResult = kSaveMalformed;
						if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: %s", saveName.c_str(), text);
					}

					return (false);
				}

				void Warn(const char *text, Type type) const
				{
					char code[5];
					if (TheEngine) TheEngine->Reportf(0, "Saved game \"%s\": %s '%s' is not registered; left out", saveName.c_str(), text, TypeToText(type, code));
				}

				bool ReadRecord(Unpacker& data, Record *record);
				Node *BuildNode(const Record& record);
				bool ReadController(const Record& record, Node *node);
				bool ReadProperties(const Record& record, Node *node);
		};

		bool SaveReader::ReadRecord(Unpacker& data, Record *record)
		{
			bool okay = true;
			bool listOkay = UnpackChunkList(data, [&](const ChunkHeader& header, Unpacker& chunk)
			{
				if (!okay) return (true);

				if ((!record->hasKind) && (header.type != kChunkKind))
				{
					okay = Fail("a node record does not begin with its kind");
					return (true);
				}

				switch (header.type)
				{
					case kChunkKind:

						if ((record->hasKind) || (header.size != 8)) { okay = Fail("a node's kind is malformed"); break; }
						chunk >> record->kind >> record->type;
						record->hasKind = true;
						break;

					case kChunkName:

						if (!chunk.ReadString(&record->name, kMaxNodeNameLength)) okay = Fail("a node name is malformed");
						break;

					case kChunkFlags:

						if (header.size != 4) { okay = Fail("node flags are malformed"); break; }
						chunk >> record->flags;
						break;

					case kChunkTransform:

						if (header.size != 48) { okay = Fail("a node transform is malformed"); break; }
						chunk >> record->transform;
						if (!ValidTransform(record->transform)) okay = Fail("a node transform is not finite or out of range");
						break;

					case kChunkBox:

						if (header.size != 24) { okay = Fail("a box is malformed"); break; }
						chunk >> record->boxMin >> record->boxMax;
						if (!ValidBox(record->boxMin, record->boxMax)) okay = Fail("a box is out of range or not below its maximum");
						record->hasBox = true;
						break;

					case kChunkNormal:

						if (header.size != 12) { okay = Fail("a plane normal is malformed"); break; }
						chunk >> record->normal;
						if ((!ValidVector(record->normal)) || (SquaredMag(record->normal) < 1.0e-12F)) okay = Fail("a plane normal has no length");
						record->hasNormal = true;
						break;

					case kChunkGeometryMasks:

						if (header.size != 8) { okay = Fail("geometry masks are malformed"); break; }
						chunk >> record->exclusionMask >> record->objectFlags;
						record->hasMasks = true;
						break;

					case kChunkSound:

						if ((!chunk.ReadString(&record->soundName, kMaxNodeNameLength)) || (chunk.GetRemaining() != 4)) { okay = Fail("a sound is malformed"); break; }
						chunk >> record->soundRange;
						if ((!ResourceMgr::ValidResourceName(record->soundName.c_str())) || (!ValidCoordinate(record->soundRange)) || (record->soundRange < 0.0F)) okay = Fail("a sound names no resource or has a bad range");
						record->hasSound = true;
						break;

					case kChunkParticles:

						if (record->hasParticles) { okay = Fail("a particle system has two particle lists"); break; }
						record->particleData = chunk;
						record->hasParticles = true;
						break;

					case kChunkController:

						if (record->hasController) { okay = Fail("a node has two controllers"); break; }
						record->controllerData = chunk;
						record->hasController = true;
						break;

					case kChunkProperty:

						record->propertyData.push_back(chunk);
						break;

					case kChunkSubnode:

						record->subnodeData.push_back(chunk);
						break;

					default:

						// A chunk from a later version: stepped over.
						return (false);
				}

				return (true);
			});

			if (!okay) return (false);
			if ((!listOkay) || (data.GetRemaining() != 0)) return (Fail("a node record is truncated"));
			if (!record->hasKind) return (Fail("a node record has no kind"));
			return (true);
		}

		Node *SaveReader::BuildNode(const Record& record)
		{
			switch (record.kind)
			{
				case kRecordNode:

					return (new (std::nothrow) Node);

				case kRecordZone:
				{
					Zone *zone = new (std::nothrow) Zone;
					if ((zone) && (record.hasBox)) zone->SetZoneBox(record.boxMin, record.boxMax);
					return (zone);
				}

				case kRecordGeometryBox:
				case kRecordGeometryPlane:
				{
					bool box = (record.kind == kRecordGeometryBox);
					if ((box) ? !record.hasBox : !record.hasNormal)
					{
						Fail("a geometry has no shape");
						return (nullptr);
					}

					Geometry *geometry = (box) ? new (std::nothrow) Geometry(record.boxMin, record.boxMax) : new (std::nothrow) Geometry(record.normal);
					if ((geometry) && (record.hasMasks))
					{
						geometry->SetGeometryExclusionMask(record.exclusionMask);
						geometry->SetGeometryObjectFlags(record.objectFlags);
					}

					return (geometry);
				}

				case kRecordMarker:

					return (new (std::nothrow) Marker(record.type));

				case kRecordLocator:

					return (new (std::nothrow) LocatorMarker(record.type));

				case kRecordEntity:
				{
					if (!EntityRegistration::Find(record.type))
					{
						Warn("entity type", record.type);
						return (nullptr);
					}

					Entity *entity = Entity::Get(record.type);

					// The saved controller (or none) replaces the one the registration gives.
					if (entity) entity->SetController(nullptr);
					return (entity);
				}

				case kRecordParticles:
				{
					const ParticleSystemRegistration *registration = ParticleSystemRegistration::Find(record.type);
					if (!registration)
					{
						Warn("particle system type", record.type);
						return (nullptr);
					}

					return (registration->Construct());
				}

				case kRecordSource:

					if (!record.hasSound)
					{
						Fail("a sound source has no sound");
						return (nullptr);
					}

					return (new (std::nothrow) OmniSource(record.soundName.c_str(), record.soundRange, true));
			}

			Fail("a node is of a kind this engine does not save");
			return (nullptr);
		}

		bool SaveReader::ReadController(const Record& record, Node *node)
		{
			if (!record.hasController) return (true);

			Unpacker data = record.controllerData;
			Controller *controller = Controller::Construct(data);
			if (!controller)
			{
				if (data.GetRemaining() < 4) return (Fail("a controller is truncated"));
				Warn("controller type", data.PeekWord());
				return (true);
			}

			data.Skip(4);
			if ((!controller->Unpack(data, 0)) || (data.Failed()))
			{
				delete controller;
				return (Fail("a controller's data is malformed"));
			}

			node->SetController(controller);
			return (true);
		}

		bool SaveReader::ReadProperties(const Record& record, Node *node)
		{
			for (const Unpacker& propertyData : record.propertyData)
			{
				Unpacker data = propertyData;
				Property *property = Property::Construct(data);
				if (!property)
				{
					if (data.GetRemaining() < 4) return (Fail("a property is truncated"));
					Warn("property type", data.PeekWord());
					continue;
				}

				data.Skip(4);
				if ((!property->Unpack(data, 0)) || (data.Failed()) || (!node->AddProperty(property)))
				{
					delete property;
					return (Fail("a property's data is malformed or repeated"));
				}
			}

			return (true);
		}

		Node *SaveReader::ReadNode(Unpacker& data, int32 depth)
		{
			if (depth > kMaxSaveDepth) { Fail("nodes nest too deeply"); return (nullptr); }
			if (++nodeCount > kMaxSaveNodeCount) { Fail("too many nodes"); return (nullptr); }

			Record record;
			if (!ReadRecord(data, &record)) return (nullptr);

			std::unique_ptr<Node> node(BuildNode(record));
			if (!node) return (nullptr);

			node->SetNodeName(record.name.c_str());
			node->SetNodeFlags(record.flags);
			node->SetNodeTransform(record.transform);

			if ((!ReadController(record, node.get())) || (!ReadProperties(record, node.get()))) return (nullptr);

			if ((record.kind == kRecordParticles) && (record.hasParticles))
			{
				Unpacker particleData = record.particleData;
				if ((!static_cast<ParticleSystem *>(node.get())->Unpack(particleData, 0)) || (particleData.GetRemaining() != 0))
				{
					Fail("a particle system's particles are malformed");
					return (nullptr);
				}
			}

			for (const Unpacker& subnodeData : record.subnodeData)
			{
				Unpacker subrecord = subnodeData;
				Node *subnode = ReadNode(subrecord, depth + 1);
				if (subnode) node->AppendSubnode(subnode);
				else if (readResult != kEngineOkay) return (nullptr);
			}

			return (node.release());
		}

		EngineResult ReadSaveFile(const char *name, std::vector<uint8> *contents)
		{
			std::string path = GetSavePath(name);
			if (path.empty())
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game name \"%s\" refused: it must be a plain name of 1 to %u characters, without separators, and a user folder must be set", (name) ? name : "", kMaxSaveNameLength);
				return (kEngineBadName);
			}

			std::error_code error;
			uintmax_t size = std::filesystem::file_size(path, error);
			if (error)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "There is no saved game \"%s\"", name);
				return (kSaveMissing);
			}

			if (size > kMaxSaveSize)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: larger than a saved game may be", name);
				return (kSaveMalformed);
			}

			std::ifstream file(path, std::ios::binary);
			contents->resize(static_cast<std::size_t>(size));
			if ((!file) || ((size != 0) && (!file.read(reinterpret_cast<char *>(contents->data()), static_cast<std::streamsize>(size)))))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" cannot be read", name);
				return (kSaveMissing);
			}

			return (kEngineOkay);
		}
	}

	EngineResult WorldMgr::SaveDeltaWorld(const char *name) const
	{
		std::string path = GetSavePath(name);
		if (path.empty())
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game name \"%s\" refused: it must be a plain name of 1 to %u characters, without separators, and a user folder must be set", (name) ? name : "", kMaxSaveNameLength);
			return (kEngineBadName);
		}

		if ((!currentWorld) || (!currentWorld->GetRootNode()))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Nothing saved as \"%s\": no world is loaded", name);
			return (kWorldNotLoaded);
		}

		std::vector<uint8> buffer;
		SaveWriter writer(&buffer);
		writer.WriteWorld(currentWorld);

		// Written beside the target and renamed, so a failed write never leaves half a saved game.
		std::error_code error;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
		std::string temporary = path + ".tmp";
		{
			std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
			if ((!file) || (!file.write(reinterpret_cast<const char *>(buffer.data()), static_cast<std::streamsize>(buffer.size()))) || (!file.flush()))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" could not be written", name);
				std::filesystem::remove(temporary, error);
				return (kEngineFileError);
			}
		}

		std::filesystem::rename(temporary, path, error);
		if (error)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" could not be written", name);
			std::filesystem::remove(temporary, error);
			return (kEngineFileError);
		}

		if (TheEngine) TheEngine->Reportf(0, "world saved %s as \"%s\" (%d nodes, %d left out)", currentWorld->GetWorldName(), name, writer.GetNodeCount(), writer.GetOmittedCount());
		return (kEngineOkay);
	}

	EngineResult WorldMgr::ReadDeltaWorld(const char *name, World **result) const
	{
		*result = nullptr;

		std::vector<uint8> contents;
		EngineResult status = ReadSaveFile(name, &contents);
		if (status != kEngineOkay) return (status);

		Unpacker data(contents.data(), static_cast<uint32>(contents.size()));
		uint32 signature, version;
		data >> signature >> version;
		if ((data.Failed()) || (signature != kSaveSignature) || (version != kSaveVersion))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: it is not a saved game of this engine", name);
			return (kSaveForeign);
		}

		SaveReader reader(name);
		std::string worldName;
		bool hasWorldName = false;
		Zone *rootZone = nullptr;
		bool listOkay = UnpackChunkList(data, [&](const ChunkHeader& header, Unpacker& chunk)
		{
			if (reader.GetResult() != kEngineOkay) return (true);

			if (header.type == kChunkWorldName)
			{
				hasWorldName = ((!hasWorldName) && (chunk.ReadString(&worldName, kMaxSavedWorldNameLength)) && (chunk.GetRemaining() == 0));
				return (true);
			}

			if ((header.type == kChunkRoot) && (!rootZone))
			{
				Node *node = reader.ReadNode(chunk, 0);
				if ((node) && (node->GetNodeType() != kNodeZone)) { delete node; node = nullptr; }
				rootZone = static_cast<Zone *>(node);
				return (true);
			}

			return (false);
		});

		std::unique_ptr<Zone> root(rootZone);
		if (reader.GetResult() != kEngineOkay) return (reader.GetResult());

		if ((!listOkay) || (data.GetRemaining() != 0) || (!hasWorldName) || (!root))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: it is truncated or lacks its world", name);
			return (kSaveMalformed);
		}

		if (!ResourceMgr::ValidResourceName(worldName.c_str()))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: its world name is not a resource name", name);
			return (kWorldBadName);
		}

		World *world = (worldConstructor) ? (*worldConstructor)(worldName.c_str(), worldConstructorCookie) : new (std::nothrow) World(worldName.c_str());
		if (!world)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" not restored: the world constructor returned no world", name);
			return (kWorldNoConstructor);
		}

		world->SetRootNode(root.release());
		*result = world;
		return (kEngineOkay);
	}

	EngineResult WorldMgr::CheckDeltaWorld(const char *name) const
	{
		World *world = nullptr;
		EngineResult result = ReadDeltaWorld(name, &world);
		delete world;
		return (result);
	}

	EngineResult WorldMgr::RestoreDeltaWorld(const char *name)
	{
		World *world = nullptr;
		EngineResult result = ReadDeltaWorld(name, &world);
		if (result != kEngineOkay) return (result);

		UnloadWorld();

		// As when loading: the world is current while it preprocesses, so the module's code can find it.
		currentWorld = world;
		result = world->Preprocess();
		if (result != kEngineOkay)
		{
			currentWorld = nullptr;
			delete world;
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" not restored", name);
			return (result);
		}

		if (TheEngine) TheEngine->Reportf(0, "world restored %s from \"%s\"", world->GetWorldName(), name);
		return (kEngineOkay);
	}
}
