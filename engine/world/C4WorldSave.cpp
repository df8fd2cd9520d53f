#include "world/C4World.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "world/C4Cloth.h"
#include "world/C4Fluid.h"
#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "world/C4Marker.h"
#include "world/C4Packing.h"
#include "world/C4Portal.h"
#include "effects/C4Emitter.h"
#include "effects/C4FlashController.h"
#include "effects/C4Particles.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "core/C4Resource.h"
#include "effects/C4Light.h"
#include "effects/C4Sound.h"
#include "core/C4Text.h"
#include "world/C4Trigger.h"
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

		// Top-level chunks.
		constexpr ChunkLayout kWorldNameChunk = {'WNAM', kChunkSizeVariable};
		constexpr ChunkLayout kRootChunk = {'ROOT', kChunkSizeVariable};
		constexpr ChunkLayout kSaveChunks[] = {kWorldNameChunk, kRootChunk};

		// Node record chunks.
		constexpr ChunkLayout kKindChunk = {'KIND', 8};              // record kind, then the node's own type or 0
		constexpr ChunkLayout kNameChunk = {'NAME', kChunkSizeVariable};
		constexpr ChunkLayout kFlagsChunk = {'FLAG', 4};
		constexpr ChunkLayout kTransformChunk = {'XFRM', 48};
		constexpr ChunkLayout kNodeIdChunk = {'NDID', 4};            // the number connections name this node by
		constexpr ChunkLayout kConnectionChunk = {'CONN', 8};        // key, then the number of the connected node
		constexpr ChunkLayout kBoxChunk = {'BBOX', 24};
		constexpr ChunkLayout kNormalChunk = {'NORM', 12};
		constexpr ChunkLayout kGeometryMasksChunk = {'GMSK', 8};
		constexpr ChunkLayout kSoundChunk = {'SOND', kChunkSizeVariable};
		constexpr ChunkLayout kParticlesChunk = {'PDAT', kChunkSizeVariable};    // the system's packed particles
		constexpr ChunkLayout kControllerChunk = {'CTRL', kChunkSizeVariable};
		constexpr ChunkLayout kPropertyChunk = {'PROP', kChunkSizeVariable};
		constexpr ChunkLayout kSubnodeChunk = {'SUBN', kChunkSizeVariable};
		constexpr ChunkLayout kTriggerSizeChunk = {'TSIZ', 12};
		constexpr ChunkLayout kOccupantChunk = {'TOCC', kChunkSizeVariable};     // the numbers of the nodes inside a trigger
		constexpr ChunkLayout kPortalChunk = {'PRTL', 52};           // remote locator type, remote transform
		constexpr ChunkLayout kEmitterSizeChunk = {'ESIZ', 12};      // the emitter's extents
		constexpr ChunkLayout kLightChunk = {'LITE', 24};            // colour, range, light flags, soft-shadow radius
		constexpr ChunkLayout kClothChunk = {'CLTH', 24};            // the cloth's wind and billow
		constexpr ChunkLayout kDeclarationChunk = {'EDCL', kChunkSizeVariable};    // a declared entity type's model, flags, controller type
		constexpr ChunkLayout kRecordChunks[] = {kKindChunk, kClothChunk, kDeclarationChunk, kNameChunk, kFlagsChunk, kTransformChunk, kNodeIdChunk, kConnectionChunk, kTriggerSizeChunk, kOccupantChunk, kPortalChunk, kEmitterSizeChunk, kLightChunk, kBoxChunk, kNormalChunk, kGeometryMasksChunk, kSoundChunk, kParticlesChunk, kControllerChunk, kPropertyChunk, kSubnodeChunk};

		// What a record builds.
		enum : Type
		{
			kRecordNode = 'NODE',
			kRecordZone = 'ZONE',
			kRecordGeometryBox = 'GBOX',
			kRecordGeometryPlane = 'GPLN',
			kRecordGeometryCloth = 'GCLT',
			kRecordGeometryFluid = 'GFLD',
			kRecordMarker = 'MARK',
			kRecordLocator = 'LOCA',
			kRecordEntity = 'ENTY',
			kRecordParticles = 'PART',
			kRecordSource = 'SRCE',
			kRecordTrigger = 'TRIG',
			kRecordPortal = 'PORT',
			kRecordLight = 'LITE',
			kRecordEmitter = 'EMTR'
		};

		std::string GetSavePath(const char *name)
		{
			if ((!TheEngine) || (!Text::PlainResourceName(name, false)) || (Text::GetTextLength(name) > static_cast<int32>(kMaxSaveNameLength))) return (std::string());
			return (TheEngine->GetUserFilePath((std::string("Save/") + name).c_str(), ".sav"));
		}

		bool ValidCoordinate(float value)
		{
			return (InWorldRange(value));
		}

		bool ValidVector(const Vector3D& v)
		{
			return (InWorldRange(v));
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

				int32 GetNodeCount() const { return (static_cast<int32>(keptOrder.size())); }
				int32 GetOmittedCount() const { return (omittedCount); }

				void WriteWorld(const World *world);

			private:

				Packer data;
				int32 omittedCount = 0;

				// The nodes the save keeps, decided before writing so that only they are numbered.
				std::unordered_set<const Node *> keptNodes;
				std::vector<const Node *> keptOrder;

				// Every kept node that something connects to or that stands inside a trigger, numbered from 1, so the
				// link survives as a number.
				std::unordered_map<const Node *, uint32> targetNumber;

				void KeepNodes(const Node *node, int32 depth);
				void NumberTargets();

				// The record kind and type of a node this engine can build again; false for one it cannot.
				static bool GetRecordKind(const Node *node, Type *kind, Type *type);

				// A node's record: what it is, its kind's data, what is attached to it, then its kept subnodes.
				void WriteNode(const Node *node);

				// The record kind, name, flags and transform, and the numbers that connections and triggers name.
				void WriteIdentity(const Node *node, Type kind, Type type);

				// What a node of the kind needs to be built again (its shape, size, sound, particles, declaration).
				void WriteKindData(const Node *node, Type kind, Type type);
				void WriteOccupants(const Trigger *trigger);
				void WriteDeclaration(Type type);

				// The node's controller and persistent properties, each as it packs itself.
				void WriteAttachments(const Node *node, Type kind);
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
				// Whoever finds a 'LOCA' marker takes it for a locator, so a plain one of that type would not come back.
				if (static_cast<const Marker *>(node)->GetMarkerType() == kMarkerLocator) return (false);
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
			else if (nodeClass == typeid(SphereTrigger))
			{
				*kind = kRecordTrigger;
				*type = kTriggerSphere;
			}
			else if (nodeClass == typeid(Portal))
			{
				*kind = kRecordPortal;
				*type = static_cast<const Portal *>(node)->GetPortalType();
			}
			else if (nodeClass == typeid(ClothGeometry))
			{
				*kind = kRecordGeometryCloth;
				*type = kPrimitiveCloth;
			}
			else if (nodeClass == typeid(FluidGeometry))
			{
				*kind = kRecordGeometryFluid;
				*type = kPrimitiveFluid;
			}
			else if (nodeClass == typeid(PointLight))
			{
				// A flash is an event like a one-shot sound: without the controller that fades it, it would shine forever.
				const Controller *controller = node->GetController();
				if ((controller) && (controller->GetControllerType() == kControllerFlash)) return (false);
				*kind = kRecordLight;
				*type = kLightPoint;
			}
			else if (nodeClass == typeid(OmniSource))
			{
				// A one-shot sound is an event, not part of the world; a name no resource could have would not come back.
				const OmniSource *source = static_cast<const OmniSource *>(node);
				if ((!source->Persistent()) || (!ResourceMgr::ValidResourceName(source->GetSoundName()))) return (false);
				*kind = kRecordSource;
			}
			else if (node->GetNodeType() == kNodeEmitter)
			{
				*kind = kRecordEmitter;
				*type = static_cast<const Emitter *>(node)->GetEmitterType();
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

		// Walks the nodes in the order they are written and keeps those this engine can build again.
		void SaveWriter::KeepNodes(const Node *node, int32 depth)
		{
			keptNodes.insert(node);
			keptOrder.push_back(node);

			Type kind, type;
			const Entity *entity = ((GetRecordKind(node, &kind, &type)) && (kind == kRecordEntity)) ? static_cast<const Entity *>(node) : nullptr;
			for (const Node *subnode = node->GetFirstSubnode(); subnode; subnode = subnode->GetNextSubnode())
			{
				// An entity builds its model's nodes itself.
				if ((entity) && (entity->GetModelNodeIndex(subnode) >= 0)) continue;
				if (subnode->GetNodeFlags() & kNodeNonpersistent) continue;

				Type subkind, subtype;
				if ((!GetRecordKind(subnode, &subkind, &subtype)) || (depth + 1 > kMaxSaveDepth) || (keptOrder.size() >= static_cast<std::size_t>(kMaxSaveNodeCount)))
				{
					omittedCount++;
					continue;
				}

				KeepNodes(subnode, depth + 1);
			}
		}

		// A connection to a node the save leaves out gets no number, so it is not written.
		void SaveWriter::NumberTargets()
		{
			for (const Node *node : keptOrder)
			{
				int32 count = node->GetConnectorCount();
				for (int32 k = 0; k < count; k++)
				{
					const Node *target = node->GetConnectorNode(k);
					if ((target) && (keptNodes.count(target) != 0)) targetNumber.emplace(target, static_cast<uint32>(targetNumber.size() + 1));
				}

				if (node->GetNodeType() != kNodeTrigger) continue;

				const Trigger *trigger = static_cast<const Trigger *>(node);
				for (int32 k = 0; k < Trigger::kMaxOccupantCount; k++)
				{
					const Node *occupant = trigger->GetOccupant(k);
					if ((occupant) && (keptNodes.count(occupant) != 0)) targetNumber.emplace(occupant, static_cast<uint32>(targetNumber.size() + 1));
				}
			}
		}

		void SaveWriter::WriteWorld(const World *world)
		{
			KeepNodes(world->GetRootNode(), 0);
			NumberTargets();

			data << kSaveSignature << kSaveVersion;

			uint32 chunk = data.BeginChunk(kWorldNameChunk.type);
			data.WriteString(world->GetWorldName());
			data.EndChunk(chunk);

			chunk = data.BeginChunk(kRootChunk.type);
			WriteNode(world->GetRootNode());
			data.EndChunk(chunk);

			data.WriteTerminator();
		}

		void SaveWriter::WriteNode(const Node *node)
		{
			Type kind, type;
			GetRecordKind(node, &kind, &type);

			WriteIdentity(node, kind, type);
			WriteKindData(node, kind, type);
			WriteAttachments(node, kind);

			for (const Node *subnode = node->GetFirstSubnode(); subnode; subnode = subnode->GetNextSubnode())
			{
				if (keptNodes.count(subnode) == 0) continue;

				uint32 chunk = data.BeginChunk(kSubnodeChunk.type);
				WriteNode(subnode);
				data.EndChunk(chunk);
			}

			data.WriteTerminator();
		}

		void SaveWriter::WriteIdentity(const Node *node, Type kind, Type type)
		{
			data << kKindChunk << kind << type;

			uint32 chunk = data.BeginChunk(kNameChunk.type);
			data.WriteString(node->GetNodeName());
			data.EndChunk(chunk);

			// Only the root can be written with the flag, since it is always kept; the save holds it as persistent.
			data << kFlagsChunk << (node->GetNodeFlags() & ~kNodeNonpersistent);
			data << kTransformChunk << node->GetNodeTransform();

			auto number = targetNumber.find(node);
			if (number != targetNumber.end()) data << kNodeIdChunk << number->second;

			int32 connectorCount = node->GetConnectorCount();
			for (int32 k = 0; k < connectorCount; k++)
			{
				auto target = targetNumber.find(node->GetConnectorNode(k));
				if (target != targetNumber.end()) data << kConnectionChunk << node->GetConnectorKey(k) << target->second;
			}
		}

		void SaveWriter::WriteKindData(const Node *node, Type kind, Type type)
		{
			if (kind == kRecordZone)
			{
				const Zone *zone = static_cast<const Zone *>(node);
				if (zone->ZoneBoxed()) data << kBoxChunk << zone->GetZoneBoxMin() << zone->GetZoneBoxMax();
			}
			else if ((kind == kRecordGeometryBox) || (kind == kRecordGeometryPlane))
			{
				const Geometry *geometry = static_cast<const Geometry *>(node);
				if (kind == kRecordGeometryBox) data << kBoxChunk << geometry->GetBoxMin() << geometry->GetBoxMax();
				else data << kNormalChunk << geometry->GetPlaneNormal();
				data << kGeometryMasksChunk << geometry->GetGeometryExclusionMask() << geometry->GetGeometryObjectFlags();
			}
			else if (kind == kRecordGeometryCloth)
			{
				const ClothGeometry *cloth = static_cast<const ClothGeometry *>(node);
				data << kBoxChunk << cloth->GetBoxMin() << cloth->GetBoxMax();
				const ClothController *clothController = cloth->GetClothController();
				if (clothController) data << kClothChunk << clothController->GetWindVector() << clothController->GetBillow();
			}
			else if (kind == kRecordGeometryFluid)
			{
				const Geometry *fluid = static_cast<const Geometry *>(node);
				data << kBoxChunk << fluid->GetBoxMin() << fluid->GetBoxMax();
			}
			else if (kind == kRecordTrigger)
			{
				const SphereTrigger *trigger = static_cast<const SphereTrigger *>(node);
				data << kTriggerSizeChunk << trigger->GetTriggerSize();
				WriteOccupants(trigger);
			}
			else if (kind == kRecordPortal)
			{
				const Portal *portal = static_cast<const Portal *>(node);
				data << kPortalChunk << portal->GetRemoteLocatorType() << portal->GetRemoteTransform();
			}
			else if (kind == kRecordLight)
			{
				const Light *light = static_cast<const Light *>(node);
				const ColorRGB& color = light->GetLightColor();
				data << kLightChunk << color.red << color.green << color.blue << light->GetLightRange() << light->GetLightFlags() << light->GetSoftShadowRadius();
			}
			else if (kind == kRecordSource)
			{
				const OmniSource *source = static_cast<const OmniSource *>(node);
				uint32 chunk = data.BeginChunk(kSoundChunk.type);
				data.WriteString(source->GetSoundName());
				data << source->GetSourceRange();
				data.EndChunk(chunk);
			}
			else if (kind == kRecordEmitter)
			{
				data << kEmitterSizeChunk << static_cast<const Emitter *>(node)->GetEmitterSize();
			}
			else if (kind == kRecordParticles)
			{
				uint32 chunk = data.BeginChunk(kParticlesChunk.type);
				static_cast<const ParticleSystem *>(node)->Pack(data, 0);
				data.EndChunk(chunk);
			}
			else if (kind == kRecordEntity)
			{
				WriteDeclaration(type);
			}
		}

		void SaveWriter::WriteOccupants(const Trigger *trigger)
		{
			// Who is inside, so that a character standing in the trigger does not set it off again after a restore.
			uint32 occupantNumber[Trigger::kMaxOccupantCount];
			int32 occupantCount = 0;
			for (int32 k = 0; k < Trigger::kMaxOccupantCount; k++)
			{
				auto occupant = targetNumber.find(trigger->GetOccupant(k));
				if (occupant != targetNumber.end()) occupantNumber[occupantCount++] = occupant->second;
			}

			if (occupantCount != 0)
			{
				uint32 chunk = data.BeginChunk(kOccupantChunk.type);
				for (int32 k = 0; k < occupantCount; k++) data << occupantNumber[k];
				data.EndChunk(chunk);
			}
		}

		void SaveWriter::WriteDeclaration(Type type)
		{
			// A type a world declared goes with the save, which may be restored before that world is read.
			const EntityRegistration *registration = EntityRegistration::Find(type);
			if ((registration) && (registration->GetDeclared()))
			{
				uint32 chunk = data.BeginChunk(kDeclarationChunk.type);
				data.WriteString(registration->GetModelName());
				data << registration->GetEntityFlags() << registration->GetControllerType();
				data.EndChunk(chunk);
			}
		}

		void SaveWriter::WriteAttachments(const Node *node, Type kind)
		{
			// A controller of a type nothing registers could not be built back, so it is not written; a cloth's or a
			// fluid's own controller comes back with its geometry.
			const Controller *controller = node->GetController();
			if ((controller) && (kind != kRecordGeometryCloth) && (kind != kRecordGeometryFluid) && (ControllerRegistration::Find(controller->GetControllerType())))
			{
				uint32 chunk = data.BeginChunk(kControllerChunk.type);
				controller->PackType(data);
				controller->Pack(data, 0);
				data.EndChunk(chunk);
			}

			for (const Property *property = node->GetFirstProperty(); property; property = property->Next())
			{
				if (property->GetPropertyFlags() & kPropertyNonpersistent) continue;

				uint32 chunk = data.BeginChunk(kPropertyChunk.type);
				property->PackType(data);
				property->Pack(data, 0);
				data.EndChunk(chunk);
			}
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

				// Once the whole tree is read: makes the connections, and puts back who was inside each trigger, among
				// the nodes that came back.
				void ResolveConnections();

			private:

				std::string saveName;
				EngineResult readResult = kEngineOkay;
				int32 nodeCount = 0;

				struct Connection
				{
					Node *node;
					Type key;
					uint32 target;
				};

				// The nodes built so far by their number (null for a number no node has), and the connections waiting
				// for them; both are read only when the whole save is sound.
				std::vector<Node *> nodeByNumber;
				std::vector<Connection> connectionTable;

				struct Occupant
				{
					Trigger *trigger;
					uint32 number;
				};

				std::vector<Occupant> occupantTable;

				// The chunks of one record, found before anything is built.
				struct Record
				{
					Type kind = 0;
					Type type = 0;
					bool hasKind = false;
					std::string name;
					uint32 flags = 0;
					Transform4D transform;
					uint32 number = 0;
					std::vector<Connection> connections;
					bool hasTriggerSize = false;
					Vector3D triggerSize;
					std::vector<uint32> occupants;
					bool hasPortal = false;
					bool hasEmitterSize = false;
					Vector3D emitterSize;
					Type locatorType = 0;
					Transform4D remoteTransform;
					bool hasBox = false;
					Vector3D boxMin;
					Vector3D boxMax;
					bool hasNormal = false;
					Vector3D normal;
					bool hasMasks = false;
					uint32 exclusionMask = 0;
					uint32 objectFlags = 0;
					bool hasDeclaration = false;
					std::string declaredModel;
					uint32 declaredFlags = 0;
					Type declaredController = 0;
					bool hasCloth = false;
					Vector3D clothWind;
					Vector3D clothBillow;
					bool hasLight = false;
					ColorRGB lightColor;
					float lightRange = 0.0F;
					uint32 lightFlags = 0;
					float softShadowRadius = 0.0F;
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

				// As a world file's would be: a type whose node test refuses the node it is on is left out.
				void Refuse(const char *text, Type type) const
				{
					char code[5];
					if (TheEngine) TheEngine->Reportf(0, "Saved game \"%s\": %s '%s' does not accept its node; left out", saveName.c_str(), text, TypeToText(type, code));
				}

				bool ReadRecord(Unpacker& data, Record *record);

				// One chunk of a record, taken into it: the kind comes first, then the node's name, flags, transform and
				// links, the data its kind is built from, and the packed data (particles, controller, properties, subnodes)
				// kept for later. Each hands a chunk it does not know to the next; false for a bad chunk.
				bool ReadIdentityChunk(Type chunkType, Unpacker& chunk, Record *record);
				bool ReadKindChunk(Type chunkType, Unpacker& chunk, Record *record);
				bool ReadOccupants(Unpacker& chunk, Record *record);
				bool ReadPackedChunk(Type chunkType, Unpacker& chunk, Record *record);
				// The bare node a record describes, before its name, controller and properties are put on; null when the
				// record is bad (reported) or of a type not registered here (left out).
				Node *BuildNode(const Record& record);
				Node *BuildGeometry(const Record& record);
				Node *BuildCloth(const Record& record);
				Node *BuildEntity(const Record& record);
				Node *BuildParticleSystem(const Record& record);
				Node *BuildLight(const Record& record);
				bool ReadController(const Record& record, Node *node);
				bool ReadProperties(const Record& record, Node *node);
		};

		bool SaveReader::ReadRecord(Unpacker& data, Record *record)
		{
			Type malformedType;
			bool listOkay = UnpackChunkList(data, kRecordChunks, [&](const ChunkHeader& header, Unpacker& chunk) { return (ReadIdentityChunk(header.type, chunk, record)); }, &malformedType);
			if (!listOkay)
			{
				char code[5];
				if (malformedType == 0) return (Fail("a node record is truncated"));
				return (Fail((std::string("a node's '") + TypeToText(malformedType, code) + "' chunk is malformed").c_str()));
			}

			if (data.GetRemaining() != 0) return (Fail("a node record is truncated"));
			if (!record->hasKind) return (Fail("a node record has no kind"));
			return (true);
		}

		bool SaveReader::ReadIdentityChunk(Type chunkType, Unpacker& chunk, Record *record)
		{
			if ((!record->hasKind) && (chunkType != kKindChunk.type)) return (Fail("a node record does not begin with its kind"));

			switch (chunkType)
			{
				case kKindChunk.type:

					if (record->hasKind) return (Fail("a node has two kinds"));
					chunk >> record->kind >> record->type;
					record->hasKind = true;
					return (true);

				case kNameChunk.type:

					return ((chunk.ReadString(&record->name, static_cast<uint32>(Text::kMaxNameLength))) && (chunk.GetRemaining() == 0));

				case kFlagsChunk.type:

					chunk >> record->flags;
					return (true);

				case kTransformChunk.type:

					chunk >> record->transform;
					return ((ValidRigidTransform(record->transform)) || (Fail("a node transform is not a rotation and a position in range")));

				case kNodeIdChunk.type:

					chunk >> record->number;
					return (((record->number != 0) && (record->number <= static_cast<uint32>(kMaxSaveNodeCount))) || (Fail("a node number is out of range")));

				case kConnectionChunk.type:
				{
					Connection connection = {nullptr, 0, 0};
					chunk >> connection.key >> connection.target;
					if ((connection.key == 0) || (connection.target == 0) || (connection.target > static_cast<uint32>(kMaxSaveNodeCount))) return (Fail("a connection is malformed"));
					if (record->connections.size() >= static_cast<std::size_t>(Node::kMaxConnectorCount)) return (Fail("a node has too many connections"));
					record->connections.push_back(connection);
					return (true);
				}
			}

			return (ReadKindChunk(chunkType, chunk, record));
		}

		bool SaveReader::ReadKindChunk(Type chunkType, Unpacker& chunk, Record *record)
		{
			switch (chunkType)
			{
				case kTriggerSizeChunk.type:

					chunk >> record->triggerSize;
					record->hasTriggerSize = true;
					return (((ValidVector(record->triggerSize)) && (record->triggerSize.x > 0.0F) && (record->triggerSize.y > 0.0F) && (record->triggerSize.z > 0.0F)) || (Fail("a trigger size is not positive")));

				case kOccupantChunk.type:

					return (ReadOccupants(chunk, record));

				case kPortalChunk.type:

					chunk >> record->locatorType >> record->remoteTransform;
					record->hasPortal = true;
					return ((ValidRigidTransform(record->remoteTransform)) || (Fail("a portal's remote transform is not a rotation and a position in range")));

				case kEmitterSizeChunk.type:

					chunk >> record->emitterSize;
					record->hasEmitterSize = true;
					return ((ValidVector(record->emitterSize)) || (Fail("an emitter's size is out of range")));

				case kDeclarationChunk.type:

					if ((!chunk.ReadString(&record->declaredModel, static_cast<uint32>(Text::kMaxNameLength))) || (chunk.GetRemaining() != 8)) return (false);
					chunk >> record->declaredFlags >> record->declaredController;
					record->hasDeclaration = true;
					return ((ResourceMgr::ValidResourceName(record->declaredModel.c_str())) || (Fail("a declared entity type names no model resource")));

				case kClothChunk.type:

					chunk >> record->clothWind >> record->clothBillow;
					record->hasCloth = true;
					return (((ValidVector(record->clothWind)) && (ValidVector(record->clothBillow))) || (Fail("a cloth's wind is out of range")));

				case kLightChunk.type:

					chunk >> record->lightColor.red >> record->lightColor.green >> record->lightColor.blue >> record->lightRange >> record->lightFlags >> record->softShadowRadius;
					record->hasLight = true;
					return (((ValidColor(record->lightColor)) && (ValidCoordinate(record->lightRange)) && (record->lightRange > 0.0F) && (ValidCoordinate(record->softShadowRadius)) && (record->softShadowRadius >= 0.0F)) || (Fail("a light's colour, range or shadow radius is out of range")));

				case kBoxChunk.type:

					chunk >> record->boxMin >> record->boxMax;
					record->hasBox = true;
					return ((ValidBox(record->boxMin, record->boxMax)) || (Fail("a box is out of range or not below its maximum")));

				case kNormalChunk.type:

					chunk >> record->normal;
					record->hasNormal = true;
					return (((ValidVector(record->normal)) && (SquaredMag(record->normal) >= 1.0e-12F)) || (Fail("a plane normal has no length")));

				case kGeometryMasksChunk.type:

					chunk >> record->exclusionMask >> record->objectFlags;
					record->hasMasks = true;
					return (true);

				case kSoundChunk.type:

					if ((!chunk.ReadString(&record->soundName, static_cast<uint32>(Text::kMaxNameLength))) || (chunk.GetRemaining() != 4)) return (false);
					chunk >> record->soundRange;
					record->hasSound = true;
					return (((ResourceMgr::ValidResourceName(record->soundName.c_str())) && (ValidCoordinate(record->soundRange)) && (record->soundRange >= 0.0F)) || (Fail("a sound names no resource or has a bad range")));
			}

			return (ReadPackedChunk(chunkType, chunk, record));
		}

		bool SaveReader::ReadOccupants(Unpacker& chunk, Record *record)
		{
			uint32 size = chunk.GetRemaining();
			if ((!record->occupants.empty()) || (size == 0) || (size % 4 != 0) || (size / 4 > static_cast<uint32>(Trigger::kMaxOccupantCount))) return (Fail("a trigger's occupants are malformed"));

			while (chunk.GetRemaining() != 0)
			{
				uint32 number;
				chunk >> number;
				if ((number == 0) || (number > static_cast<uint32>(kMaxSaveNodeCount))) return (Fail("a trigger's occupant number is out of range"));
				record->occupants.push_back(number);
			}

			return (true);
		}

		bool SaveReader::ReadPackedChunk(Type chunkType, Unpacker& chunk, Record *record)
		{
			switch (chunkType)
			{
				case kParticlesChunk.type:

					if (record->hasParticles) return (Fail("a particle system has two particle lists"));
					record->particleData = chunk;
					record->hasParticles = true;
					return (true);

				case kControllerChunk.type:

					if (record->hasController) return (Fail("a node has two controllers"));
					record->controllerData = chunk;
					record->hasController = true;
					return (true);

				case kPropertyChunk.type:

					record->propertyData.push_back(chunk);
					return (true);
			}

			record->subnodeData.push_back(chunk);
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

					return (BuildGeometry(record));

				case kRecordGeometryCloth:

					return (BuildCloth(record));

				case kRecordGeometryFluid:

					if ((record.type != kPrimitiveFluid) || (!record.hasBox))
					{
						Fail("a fluid has no size or is of an unknown kind");
						return (nullptr);
					}

					return (new (std::nothrow) FluidGeometry(record.boxMin, record.boxMax));

				case kRecordMarker:

					// Whoever finds a 'LOCA' marker takes it for a locator.
					if (record.type == kMarkerLocator)
					{
						Fail("a plain marker has the locator type");
						return (nullptr);
					}

					return (new (std::nothrow) Marker(record.type));

				case kRecordLocator:

					return (new (std::nothrow) LocatorMarker(record.type));

				case kRecordEntity:

					return (BuildEntity(record));

				case kRecordParticles:

					return (BuildParticleSystem(record));

				case kRecordTrigger:

					if ((record.type != kTriggerSphere) || (!record.hasTriggerSize))
					{
						Fail("a trigger has no size or is of an unknown kind");
						return (nullptr);
					}

					return (new (std::nothrow) SphereTrigger(record.triggerSize));

				case kRecordPortal:
				{
					Portal *portal = new (std::nothrow) Portal(record.type);
					if ((portal) && (record.hasPortal))
					{
						portal->SetRemoteLocatorType(record.locatorType);
						portal->SetRemoteTransform(record.remoteTransform);
					}

					return (portal);
				}

				case kRecordEmitter:
				{
					Emitter *emitter = (record.hasEmitterSize) ? Emitter::Construct(record.type, record.emitterSize) : nullptr;
					if (!emitter) Fail("an emitter is of an unknown kind or has no size above 0");
					return (emitter);
				}

				case kRecordLight:

					return (BuildLight(record));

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

		Node *SaveReader::BuildGeometry(const Record& record)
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

		Node *SaveReader::BuildCloth(const Record& record)
		{
			if ((record.type != kPrimitiveCloth) || (!record.hasBox))
			{
				Fail("a cloth has no size or is of an unknown kind");
				return (nullptr);
			}

			ClothGeometry *cloth = new (std::nothrow) ClothGeometry(record.boxMin, record.boxMax);
			ClothController *clothController = (cloth) ? cloth->GetClothController() : nullptr;
			if ((clothController) && (record.hasCloth))
			{
				clothController->SetWindVector(record.clothWind);
				clothController->SetBillow(record.clothBillow);
			}

			return (cloth);
		}

		Node *SaveReader::BuildEntity(const Record& record)
		{
			if ((!EntityRegistration::Find(record.type)) && (record.hasDeclaration) && (TheWorldMgr)) TheWorldMgr->DeclareEntityType(record.type, record.declaredModel.c_str(), record.declaredFlags, record.declaredController);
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

		Node *SaveReader::BuildParticleSystem(const Record& record)
		{
			const ParticleSystemRegistration *registration = ParticleSystemRegistration::Find(record.type);
			if (!registration)
			{
				Warn("particle system type", record.type);
				return (nullptr);
			}

			return (registration->Construct());
		}

		Node *SaveReader::BuildLight(const Record& record)
		{
			if ((record.type != kLightPoint) || (!record.hasLight))
			{
				Fail("a light has no colour or is of an unknown kind");
				return (nullptr);
			}

			PointLight *light = new (std::nothrow) PointLight(record.lightColor, record.lightRange);
			if (light)
			{
				light->SetLightFlags(record.lightFlags);
				light->SetSoftShadowRadius(record.softShadowRadius);
			}

			return (light);
		}

		bool SaveReader::ReadController(const Record& record, Node *node)
		{
			if (!record.hasController) return (true);

			Unpacker data = record.controllerData;
			Type type = data.PeekWord();
			const ControllerRegistration *registration = ControllerRegistration::Find(type);
			UnpackResult result;
			Controller *controller = UnpackObject<Controller>(data, 0, [&](const Controller *) { return ((registration) && (registration->TestNode(node))); }, &result);
			switch (result)
			{
				case UnpackResult::kOkay:
					node->SetController(controller);
					return (true);

				case UnpackResult::kUnknownType:
					Warn("controller type", type);
					return (true);

				case UnpackResult::kRefused:
					Refuse("controller type", type);
					return (true);

				case UnpackResult::kMalformed:
					break;
			}

			return (Fail("a controller's data is malformed"));
		}

		bool SaveReader::ReadProperties(const Record& record, Node *node)
		{
			for (const Unpacker& propertyData : record.propertyData)
			{
				Unpacker data = propertyData;
				Type type = data.PeekWord();
				const PropertyRegistration *registration = PropertyRegistration::Find(type);
				UnpackResult result;
				Property *property = UnpackObject<Property>(data, 0, [&](const Property *) { return ((registration) && (registration->TestNode(node))); }, &result);
				if ((result == UnpackResult::kUnknownType) || (result == UnpackResult::kRefused))
				{
					if (result == UnpackResult::kUnknownType) Warn("property type", type);
					else Refuse("property type", type);
					continue;
				}

				if ((!property) || (!node->AddProperty(property)))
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

			// No saved node is non-persistent (the writer leaves those out), so the flag is never taken from a record:
			// a node given it would be dropped by the next save, with every connection to it. A class that makes its
			// nodes non-persistent keeps its word.
			node->SetNodeName(record.name.c_str());
			node->SetNodeFlags((record.flags & ~kNodeNonpersistent) | (node->GetNodeFlags() & kNodeNonpersistent));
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

			if (record.number != 0)
			{
				if (nodeByNumber.size() <= record.number) nodeByNumber.resize(record.number + 1, nullptr);
				if (nodeByNumber[record.number]) { Fail("two nodes have the same number"); return (nullptr); }
				nodeByNumber[record.number] = node.get();
			}

			for (Connection connection : record.connections)
			{
				connection.node = node.get();
				connectionTable.push_back(connection);
			}

			if (record.kind == kRecordTrigger)
			{
				for (uint32 number : record.occupants) occupantTable.push_back({static_cast<Trigger *>(node.get()), number});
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

		void SaveReader::ResolveConnections()
		{
			for (const Connection& connection : connectionTable)
			{
				Node *target = (connection.target < nodeByNumber.size()) ? nodeByNumber[connection.target] : nullptr;
				if (target) connection.node->SetConnectedNode(connection.key, target);
			}

			// An occupant the save left out, or one its type no longer builds, is simply not inside.
			for (const Occupant& occupant : occupantTable)
			{
				Node *node = (occupant.number < nodeByNumber.size()) ? nodeByNumber[occupant.number] : nullptr;
				if (node) occupant.trigger->AddOccupant(node);
			}

			connectionTable.clear();
			occupantTable.clear();
		}

		EngineResult ReadSaveFile(const char *name, std::vector<uint8> *contents)
		{
			std::string path = GetSavePath(name);
			if (path.empty())
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game name \"%s\" refused: it must be a plain name of 1 to %u characters, without separators, and a user folder must be set", (name) ? name : "", kMaxSaveNameLength);
				return (kEngineBadName);
			}

			// Only a file that is not there is a missing game; any other fault is told with the path and its reason.
			std::error_code error;
			uintmax_t size = std::filesystem::file_size(path, error);
			if ((error == std::errc::no_such_file_or_directory) || (error == std::errc::not_a_directory))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "There is no saved game \"%s\" (%s)", name, path.c_str());
				return (kSaveMissing);
			}

			if (error)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" cannot be read from %s: %s", name, path.c_str(), error.message().c_str());
				return (kSaveMissing);
			}

			if (size > kMaxSaveSize)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" refused: larger than a saved game may be", name);
				return (kSaveMalformed);
			}

			errno = 0;
			std::ifstream file(path, std::ios::binary);
			contents->resize(static_cast<std::size_t>(size));
			if ((!file) || ((size != 0) && (!file.read(reinterpret_cast<char *>(contents->data()), static_cast<std::streamsize>(size)))))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" cannot be read from %s: %s", name, path.c_str(), std::strerror((errno != 0) ? errno : EIO));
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

		// A save its reader would refuse is no save: the one already there is kept and the failure told.
		World *check = nullptr;
		EngineResult readable = (buffer.size() <= kMaxSaveSize) ? DecodeDeltaWorld(name, buffer, &check) : kSaveMalformed;
		delete check;
		if (readable != kEngineOkay)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Nothing saved as \"%s\": the world holds what a saved game cannot restore", name);
			return (readable);
		}

		// Written beside the target and renamed, so a failed write never leaves half a saved game.
		std::error_code error;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
		std::string temporary = path + ".tmp";
		{
			errno = 0;
			std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
			if ((!file) || (!file.write(reinterpret_cast<const char *>(buffer.data()), static_cast<std::streamsize>(buffer.size()))) || (!file.flush()))
			{
				std::string reason = (error) ? error.message() : std::strerror((errno != 0) ? errno : EIO);
				if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" could not be written to %s: %s", name, path.c_str(), reason.c_str());
				std::filesystem::remove(temporary, error);
				return (kEngineFileError);
			}
		}

		std::filesystem::rename(temporary, path, error);
		if (error)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved game \"%s\" could not be written to %s: %s", name, path.c_str(), error.message().c_str());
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

		return (DecodeDeltaWorld(name, contents, result));
	}

	EngineResult WorldMgr::DecodeDeltaWorld(const char *name, const std::vector<uint8>& contents, World **result) const
	{
		*result = nullptr;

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
		bool listOkay = UnpackChunkList(data, kSaveChunks, [&](const ChunkHeader& header, Unpacker& chunk)
		{
			if (header.type == kWorldNameChunk.type)
			{
				if ((hasWorldName) || (!chunk.ReadString(&worldName, static_cast<uint32>(Text::kMaxNameLength))) || (chunk.GetRemaining() != 0)) return (false);
				hasWorldName = true;
				return (true);
			}

			if (rootZone) return (false);
			Node *node = reader.ReadNode(chunk, 0);
			if ((node) && (node->GetNodeType() != kNodeZone)) { delete node; node = nullptr; }
			rootZone = static_cast<Zone *>(node);
			return (rootZone != nullptr);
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

		reader.ResolveConnections();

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

		result = MakeCurrent(world, "Saved game \"%s\" not restored", name);
		if (result != kEngineOkay) return (result);

		currentSavedGame = name;
		if (TheEngine) TheEngine->Reportf(0, "world restored %s from \"%s\"", world->GetWorldName(), name);
		return (kEngineOkay);
	}
}
