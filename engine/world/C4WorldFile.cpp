/*
 * Turns the JSON text of a world into a tree of nodes under one root zone, building each node from
 * its "kind" and attaching its transform, controller, properties and subnodes. ReadWorldResource
 * loads the text and hands it to ReadWorldText, which has ParseDocument check the header, declares
 * the entity types and then lets a WorldReader build the zone. The reader descends recursively
 * through ReadNode and ReadSubnodes, sharing one error text, one node count and one table of
 * connections that are resolved by name once the tree is complete. Malformed data ends the zone
 * with an error, while a type the engine can't supply is only reported and left out.
 */
#include "world/C4WorldFile.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/C4Cloth.h"
#include "world/C4Fluid.h"
#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "effects/C4Emitter.h"
#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "world/C4Marker.h"
#include "world/C4Portal.h"
#include "physics/C4Projectile.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "core/C4Resource.h"
#include "world/C4Setting.h"
#include "core/C4Text.h"
#include "effects/C4Light.h"
#include "effects/C4Sound.h"
#include "world/C4Trigger.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

namespace C4
{
	namespace
	{
		using Json = nlohmann::json;

		// Bounds the recursion between ReadNode and ReadSubnodes. The root is at depth 0 and its
		// direct subnodes at depth 1, so a node at depth 32 can still exist but may not carry a
		// "nodes" array, not even an empty one.
		constexpr int32 kMaxNodeDepth = 32;
		// Counted in bytes, without the terminator. The error messages below spell out 255 as
		// plain text, so they have to be changed along with this value.
		constexpr int32 kMaxSettingLength = 255;
		// The 65536th node is still read and the next one fails the file. The root isn't counted,
		// but nodes that end up skipped are.
		constexpr int32 kMaxNodeCount = 65536;

		// Reads one world file; the first error stops it and is kept for the report.
		class WorldReader
		{
			public:

				// A reader serves one tree. After a failure it keeps its error, and its connection
				// table may point at nodes that have been freed, so each read starts with a new
				// reader.
				explicit WorldReader(const char *name) : resourceName(name) {}

				bool Failed() const { return (!errorText.empty()); }
				const std::string& GetError() const { return (errorText); }

				// Gives the finished tree to the caller, who then owns it, or null with the reason
				// in GetError().
				Zone *ReadRootZone(const Json& zoneObject);

				// A type code under a key; false for a missing or malformed one.
				bool ReadDeclaredType(const Json& object, const char *key, Type *type) { return (ReadTypeCode(object, key, "", type)); }

			private:

				// A connection waits until the whole tree is read, since its node may come later in the file.
				struct Connection
				{
					// Not owned. It stays valid because a node is recorded only once it exists,
					// and any failure after that abandons the whole read before the table is used.
					Node *node;
					Type key;
					std::string targetName;
					// The place in the file, kept only so that a name that isn't found can be
					// reported where it was written.
					std::string path;
				};

				std::string resourceName;
				// Empty as long as nothing has failed; Fail tests exactly this, so a message must
				// never be blank.
				std::string errorText;
				// Counts over the whole tree rather than per level, and is never lowered again.
				int32 nodeCount = 0;
				std::vector<Connection> connectionTable;

				// Always returns false, so a bool method can report and leave in one statement;
				// methods that return a node call it and then return null themselves. Only the
				// first message is kept, since it names the place where the trouble began.
				bool Fail(const std::string& path, const std::string& text)
				{
					if (errorText.empty()) errorText = path + ": " + text;
					return (false);
				}

				// Reports without touching the error text, so reading goes on. Used where the file
				// is well formed but names something that isn't available.
				void Warn(const std::string& path, const std::string& text) const
				{
					if (TheEngine) TheEngine->Reportf(0, "World \"%s\": %s: %s", resourceName.c_str(), path.c_str(), text.c_str());
				}

				bool ReadNumber(const Json& object, const char *key, const std::string& path, float *value, bool required);
				bool ReadVector(const Json& object, const char *key, const std::string& path, Vector3D *value, bool required);
				bool ReadTypeCode(const Json& object, const char *key, const std::string& path, Type *type);
				bool TextToTypeCode(const std::string& text, const std::string& path, Type *type);
				bool ReadTransform(const Json& object, const std::string& path, Transform4D *transform);
				bool ReadCommon(const Json& object, const std::string& path, Node *node);
				bool ReadSubnodes(const Json& object, const std::string& path, Node *node, int32 depth);
				bool ReadController(const Json& object, const std::string& path, Node *node);
				bool ReadControllerSettings(const Json& object, const std::string& path, Controller *controller);
				bool ReadCategorySettings(const Json& object, const std::string& path, ParticleSystem *system);
				Node *ReadEmitter(const Json& object, const std::string& path);
				bool ReadZoneBox(const Json& object, const std::string& path, Zone *zone);
				bool ReadProperties(const Json& object, const std::string& path, Node *node);
				bool ReadConnections(const Json& object, const std::string& path, Node *node);
				void ResolveConnections(Zone *root);
				Node *ReadNode(const Json& object, const std::string& path, int32 depth, bool *skipped);
		};

		// An absent optional key succeeds and leaves *value alone, so the caller sets the default
		// beforehand. A key that is present must be valid even when it is optional.
		bool WorldReader::ReadNumber(const Json& object, const char *key, const std::string& path, float *value, bool required)
		{
			auto item = object.find(key);
			if (item == object.end())
			{
				return ((required) ? Fail(path, std::string("'") + key + "' is missing") : true);
			}

			if (!item->is_number()) return (Fail(path + "." + key, "expected a number"));

			// The range is tested on the double, before the conversion to float, so a number too
			// large for a float is judged by its real value.
			double number = item->get<double>();
			if (!InWorldRange(number)) return (Fail(path + "." + key, "number out of range"));

			*value = static_cast<float>(number);
			return (true);
		}

		// Same contract as ReadNumber: the caller's default survives an absent optional key. On a
		// bad element the earlier components may already be overwritten, so the value is of no use
		// after a false return.
		bool WorldReader::ReadVector(const Json& object, const char *key, const std::string& path, Vector3D *value, bool required)
		{
			auto item = object.find(key);
			if (item == object.end())
			{
				return ((required) ? Fail(path, std::string("'") + key + "' is missing") : true);
			}

			if ((!item->is_array()) || (item->size() != 3)) return (Fail(path + "." + key, "expected an array of 3 numbers"));

			for (int k = 0; k < 3; k++)
			{
				const Json& element = (*item)[k];
				if (!element.is_number()) return (Fail(path + "." + key, "expected an array of 3 numbers"));

				double number = element.get<double>();
				if (!InWorldRange(number)) return (Fail(path + "." + key, "number out of range"));
				(*value)[k] = static_cast<float>(number);
			}

			return (true);
		}

		bool WorldReader::ReadTypeCode(const Json& object, const char *key, const std::string& path, Type *type)
		{
			auto item = object.find(key);
			if ((item == object.end()) || (!item->is_string())) return (Fail(path, std::string("'") + key + "' must be a type code of 1 to 4 characters"));

			return (TextToTypeCode(item->get_ref<const std::string&>(), path + "." + key, type));
		}

		// Packs the characters into 32 bits with the first one highest and pads with spaces on the
		// right. "REMO" becomes 0x524D4F preceded by 0x52 and 0x45 in order, that is 0x52454D4F,
		// and "A1" becomes 0x41312020. Because of the padding, "A1" and "A1 " are the same code.
		bool WorldReader::TextToTypeCode(const std::string& text, const std::string& path, Type *type)
		{
			if ((text.empty()) || (text.size() > 4)) return (Fail(path, "a type code has 1 to 4 characters"));

			Type code = 0;
			for (int k = 0; k < 4; k++)
			{
				char c = (k < static_cast<int>(text.size())) ? text[k] : ' ';
				// Holds whether char is signed or not: a byte of 128 or more is either negative
				// and below 32, or above 126. That keeps every part of a UTF-8 sequence out of a
				// type code.
				if ((c < 32) || (c > 126)) return (Fail(path, "a type code has printable characters only"));
				code = (code << 8) | static_cast<uint8>(c);
			}

			*type = code;
			return (true);
		}

		// Both "position" and "rotation" are optional, but a rotation that is given needs its
		// "angle"; its axis defaults to z.
		bool WorldReader::ReadTransform(const Json& object, const std::string& path, Transform4D *transform)
		{
			Vector3D position(0.0F, 0.0F, 0.0F);
			if (!ReadVector(object, "position", path, &position, false)) return (false);

			Matrix3D matrix;
			auto rotation = object.find("rotation");
			if (rotation != object.end())
			{
				std::string rotationPath = path + ".rotation";
				if (!rotation->is_object()) return (Fail(rotationPath, "expected an object with 'axis' and 'angle'"));

				Vector3D axis(0.0F, 0.0F, 1.0F);
				float angle = 0.0F;
				if ((!ReadVector(*rotation, "axis", rotationPath, &axis, false)) || (!ReadNumber(*rotation, "angle", rotationPath, &angle, true))) return (false);
				// A squared length of 1e-12 is a length of 1e-6. A shorter axis gives no
				// dependable direction and would have Normalize divide by almost nothing.
				if (SquaredMag(axis) < 1.0e-12F) return (Fail(rotationPath + ".axis", "the axis has no length"));

				// The file may give an axis of any other length: (0, 0, 2) turns about the same
				// unit axis as (0, 0, 1).
				matrix.SetRotationAboutAxis(angle * K::radians, Normalize(axis));
			}

			*transform = Transform4D(matrix, Point3D(position));
			return (true);
		}

		// Reads what every kind of node shares. Name and flags are set only when the file has
		// them, so otherwise the node keeps those it was built with, whereas the transform is
		// always replaced.
		bool WorldReader::ReadCommon(const Json& object, const std::string& path, Node *node)
		{
			auto name = object.find("name");
			if (name != object.end())
			{
				if (!name->is_string()) return (Fail(path + ".name", "expected a string"));
				// size() counts bytes, so a name with multi-byte UTF-8 characters reaches the
				// limit with fewer characters.
				if (name->get_ref<const std::string&>().size() > static_cast<std::size_t>(Text::kMaxNameLength)) return (Fail(path + ".name", "a name has at most " + std::to_string(Text::kMaxNameLength) + " characters"));
				node->SetNodeName(name->get_ref<const std::string&>().c_str());
			}

			auto flags = object.find("flags");
			if (flags != object.end())
			{
				// The JSON library marks only integers written without a sign or fraction as
				// unsigned, so -1 and 1.0 are refused here. Reading 64 bits first lets 4294967296
				// be caught instead of wrapping to 0.
				if ((!flags->is_number_unsigned()) || (flags->get<uint64>() > 0xFFFFFFFFULL)) return (Fail(path + ".flags", "expected an unsigned 32-bit number"));
				node->SetNodeFlags(static_cast<uint32>(flags->get<uint64>()));
			}

			Transform4D transform;
			if (!ReadTransform(object, path, &transform)) return (false);
			node->SetNodeTransform(transform);
			return (true);
		}

		// The box is optional as a whole. With neither corner the zone keeps the box it was
		// constructed with.
		bool WorldReader::ReadZoneBox(const Json& object, const std::string& path, Zone *zone)
		{
			bool hasMin = (object.find("min") != object.end());
			bool hasMax = (object.find("max") != object.end());
			if ((!hasMin) && (!hasMax)) return (true);

			Vector3D minimum, maximum;
			// Both are required at this point, so a file with only one corner gets a message
			// naming the missing one.
			if ((!ReadVector(object, "min", path, &minimum, true)) || (!ReadVector(object, "max", path, &maximum, true))) return (false);
			// Equal values are refused too, so the box has some extent on every axis.
			if ((minimum.x >= maximum.x) || (minimum.y >= maximum.y) || (minimum.z >= maximum.z)) return (Fail(path, "'min' must be below 'max' on every axis"));

			zone->SetZoneBox(minimum, maximum);
			return (true);
		}

		// A node without a controller is normal, and so is one whose controller type is unknown or
		// unsuitable: both return true and the node stays in the world. Only malformed data
		// returns false.
		bool WorldReader::ReadController(const Json& object, const std::string& path, Node *node)
		{
			auto item = object.find("controller");
			if (item == object.end()) return (true);

			std::string controllerPath = path + ".controller";
			if (!item->is_object()) return (Fail(controllerPath, "expected an object with a 'type'"));

			Type type = 0;
			if (!ReadTypeCode(*item, "type", controllerPath, &type)) return (false);

			Controller *controller = nullptr;
			// The one type built directly rather than through a registration, since its radius has
			// to reach the constructor.
			if (type == kControllerRestingSphere)
			{
				float radius = 0.5F;
				if (!ReadNumber(*item, "radius", controllerPath, &radius, false)) return (false);
				if ((radius <= 0.0F) || (radius > 1.0e4F)) return (Fail(controllerPath + ".radius", "the radius must be above 0 and at most 10000"));
				controller = new (std::nothrow) ProjectileController(kControllerRestingSphere, radius, kProjectileNoMotion);
			}
			else
			{
				// Room for the four characters of a type and a terminator.
				char text[5];
				const ControllerRegistration *registration = ControllerRegistration::Find(type);
				if (!registration)
				{
					Warn(controllerPath, std::string("controller type '") + TypeToText(type, text) + "' is not registered; the node has no controller");
					return (true);
				}

				// Asked before Construct, so nothing has to be undone when the node is refused.
				// The node already has its name, flags and transform by now, but no properties or
				// subnodes yet.
				if (!registration->ValidNode(node))
				{
					Warn(controllerPath, std::string("controller type '") + TypeToText(type, text) + "' does not accept this node; the node has no controller");
					return (true);
				}

				controller = registration->Construct();
			}

			if (!controller) return (true);

			// Owns the controller while its settings are read, so a bad setting deletes it on the
			// way out. The node takes over only a fully configured controller.
			std::unique_ptr<Controller> owned(controller);
			if (!ReadControllerSettings(*item, controllerPath, controller)) return (false);

			node->SetController(owned.release());
			return (true);
		}

		// Keys are setting identifiers of 1 to 4 characters and values are texts, even for
		// numbers: "5" is accepted where a bare 5 is not.
		bool WorldReader::ReadControllerSettings(const Json& object, const std::string& path, Controller *controller)
		{
			auto settings = object.find("settings");
			if (settings == object.end()) return (true);

			std::string listPath = path + ".settings";
			if (!settings->is_object()) return (Fail(listPath, "expected an object of texts"));

			// Each one as the editor would give it: the controller's own setting takes the text and goes back.
			for (auto setting = settings->begin(); setting != settings->end(); ++setting)
			{
				std::string settingPath = listPath + "." + setting.key();
				Type identifier = 0;
				if (!TextToTypeCode(setting.key(), settingPath, &identifier)) return (false);
				if ((!setting->is_string()) || (setting->get_ref<const std::string&>().size() > kMaxSettingLength)) return (Fail(settingPath, "expected a text of at most 255 characters"));

				EngineResult result = ApplySettingText(controller, identifier, setting->get_ref<const std::string&>().c_str());
				// An identifier the controller doesn't know costs only that setting, so the rest
				// of the file still loads. A known setting with a value it refuses fails the whole
				// zone.
				if (result == kSettingUnknown) Warn(settingPath, "the controller has no such setting; ignored");
				else if (result != kEngineOkay) return (Fail(settingPath, "\"" + setting->get_ref<const std::string&>() + "\" is not a value this setting takes"));
			}

			return (true);
		}

		// One level deeper than a controller's settings: the outer key is the category, the inner
		// key the setting, and both are type codes. An identifier therefore needs to be unique
		// only within its category.
		bool WorldReader::ReadCategorySettings(const Json& object, const std::string& path, ParticleSystem *system)
		{
			auto settings = object.find("settings");
			if (settings == object.end()) return (true);

			std::string listPath = path + ".settings";
			if (!settings->is_object()) return (Fail(listPath, "expected an object of categories"));

			// Category by category, each setting as the editor would give it, as for a controller.
			for (auto category = settings->begin(); category != settings->end(); ++category)
			{
				std::string categoryPath = listPath + "." + category.key();
				Type categoryType = 0;
				if (!TextToTypeCode(category.key(), categoryPath, &categoryType)) return (false);
				if (!category->is_object()) return (Fail(categoryPath, "expected an object of texts"));

				for (auto setting = category->begin(); setting != category->end(); ++setting)
				{
					std::string settingPath = categoryPath + "." + setting.key();
					Type identifier = 0;
					if (!TextToTypeCode(setting.key(), settingPath, &identifier)) return (false);
					if ((!setting->is_string()) || (setting->get_ref<const std::string&>().size() > kMaxSettingLength)) return (Fail(settingPath, "expected a text of at most 255 characters"));

					EngineResult result = ApplyCategorySettingText(system, categoryType, identifier, setting->get_ref<const std::string&>().c_str());
					if (result == kSettingUnknown) Warn(settingPath, "the particle system has no such setting; ignored");
					else if (result != kEngineOkay) return (Fail(settingPath, "\"" + setting->get_ref<const std::string&>() + "\" is not a value this setting takes"));
				}
			}

			return (true);
		}

		// Returns null only after Fail has been called, so ReadNode passes the null on without a
		// message of its own.
		Node *WorldReader::ReadEmitter(const Json& object, const std::string& path)
		{
			auto shape = object.find("shape");
			if ((shape == object.end()) || (!shape->is_string())) { Fail(path, "'shape' must be \"box\", \"cylinder\" or \"sphere\""); return (nullptr); }

			Type type = 0;
			// Its meaning depends on the shape: a box uses all three components, a cylinder stores
			// its radius in x and height in y, and a sphere stores its radius in x. A cylinder of
			// radius 2 and height 5 arrives at Construct as (2, 5, 0).
			Vector3D size(0.0F, 0.0F, 0.0F);
			if (*shape == "box")
			{
				type = kEmitterBox;
				if (!ReadVector(object, "size", path, &size, true)) return (nullptr);
			}
			else if (*shape == "cylinder")
			{
				type = kEmitterCylinder;
				if ((!ReadNumber(object, "radius", path, &size.x, true)) || (!ReadNumber(object, "height", path, &size.y, true))) return (nullptr);
			}
			else if (*shape == "sphere")
			{
				type = kEmitterSphere;
				if (!ReadNumber(object, "radius", path, &size.x, true)) return (nullptr);
			}
			else
			{
				Fail(path + ".shape", "expected \"box\", \"cylinder\" or \"sphere\"");
				return (nullptr);
			}

			// The extents aren't tested here; a null result is taken as the refusal of one that
			// isn't above 0.
			Emitter *emitter = Emitter::Construct(type, size);
			if (!emitter) Fail(path, "every extent of an emitter must be above 0");
			return (emitter);
		}

		// Each element goes through checking, lookup, construction, settings and then the
		// hand-over to the node. An unregistered type, an unsuitable node or a duplicate drops
		// just that property.
		bool WorldReader::ReadProperties(const Json& object, const std::string& path, Node *node)
		{
			auto item = object.find("properties");
			if (item == object.end()) return (true);

			std::string listPath = path + ".properties";
			if (!item->is_array()) return (Fail(listPath, "expected an array"));

			int32 index = 0;
			for (const Json& element : *item)
			{
				char text[5];
				std::string propertyPath = listPath + "[" + std::to_string(index++) + "]";
				if (!element.is_object()) return (Fail(propertyPath, "expected an object with a 'type'"));

				Type type = 0;
				if (!ReadTypeCode(element, "type", propertyPath, &type)) return (false);

				// The settings are checked before anything is built, so a fault leaves nothing half made.
				auto settings = element.find("settings");
				if (settings != element.end())
				{
					if (!settings->is_object()) return (Fail(propertyPath + ".settings", "expected an object of texts"));
					// Runs before the registration is looked up, so malformed settings fail the
					// file even when the property type itself would be left out.
					for (auto setting = settings->begin(); setting != settings->end(); ++setting)
					{
						std::string settingPath = propertyPath + ".settings." + setting.key();
						Type identifier = 0;
						if (!TextToTypeCode(setting.key(), settingPath, &identifier)) return (false);
						if ((!setting->is_string()) || (setting->get_ref<const std::string&>().size() > kMaxSettingLength)) return (Fail(settingPath, "expected a text of at most 255 characters"));
					}
				}

				const PropertyRegistration *registration = PropertyRegistration::Find(type);
				if (!registration)
				{
					Warn(propertyPath, std::string("property type '") + TypeToText(type, text) + "' is not registered; left out");
					continue;
				}

				if (!registration->ValidNode(node))
				{
					Warn(propertyPath, std::string("property type '") + TypeToText(type, text) + "' does not accept this node; left out");
					continue;
				}

				// Held here until AddProperty accepts it, so leaving the loop body early by any
				// path deletes it.
				std::unique_ptr<Property> property(registration->Construct());
				if (!property) return (Fail(propertyPath, "out of memory"));

				if (settings != element.end())
				{
					for (auto setting = settings->begin(); setting != settings->end(); ++setting)
					{
						Type identifier = 0;
						// The result needs no test, since the same key passed this conversion in
						// the loop above.
						TextToTypeCode(setting.key(), propertyPath, &identifier);
						TextSetting textSetting(identifier, nullptr, setting->get_ref<const std::string&>().c_str(), kMaxSettingLength);
						property->SetSetting(&textSetting);
					}
				}

				// The pointer is lent for the attempt. On a refusal the unique_ptr still owns the
				// property and deletes it at the continue; on success the release below leaves it
				// to the node alone.
				if (!node->AddProperty(property.get()))
				{
					Warn(propertyPath, std::string("the node already has a property of type '") + TypeToText(type, text) + "'; left out");
					continue;
				}

				property.release();
			}

			return (true);
		}

		// Only records the links; nothing is connected until ResolveConnections. The limit covers
		// the entries of this map, not the links a trigger or portal adds through "target" or
		// "zone".
		bool WorldReader::ReadConnections(const Json& object, const std::string& path, Node *node)
		{
			auto item = object.find("connections");
			if (item == object.end()) return (true);

			std::string mapPath = path + ".connections";
			if (!item->is_object()) return (Fail(mapPath, "expected an object of node names"));
			if (item->size() > static_cast<std::size_t>(Node::kMaxConnectorCount)) return (Fail(mapPath, "a node has at most " + std::to_string(Node::kMaxConnectorCount) + " connections"));

			for (auto connection = item->begin(); connection != item->end(); ++connection)
			{
				std::string connectionPath = mapPath + "." + connection.key();
				Type key = 0;
				if (!TextToTypeCode(connection.key(), connectionPath, &key)) return (false);
				if ((!connection->is_string()) || (connection->get_ref<const std::string&>().empty())) return (Fail(connectionPath, "expected the name of a node"));

				// The name and path are copied into the table, while the node is stored as a plain
				// pointer that the tree goes on owning.
				connectionTable.push_back({node, key, connection->get_ref<const std::string&>(), connectionPath});
			}

			return (true);
		}

		// Needs the complete tree, so it runs once, from ReadRootZone. A name that isn't found is
		// reported and that link is left unset, without failing the world.
		void WorldReader::ResolveConnections(Zone *root)
		{
			if (connectionTable.empty()) return;

			// One walk finds the first node of every name, so resolving stays linear in the nodes and connections.
			std::unordered_map<std::string, Node *> nodeByName;
			// emplace leaves an existing entry alone, so when two nodes are called "door" every
			// link to that name goes to the one the walk meets first. The walk starts at the root,
			// which can therefore be a target as well.
			for (Node *node = root; node; node = node->GetNextNode(root)) nodeByName.emplace(node->GetNodeName(), node);

			for (const Connection& connection : connectionTable)
			{
				auto target = nodeByName.find(connection.targetName);
				if (target != nodeByName.end()) connection.node->SetConnectedNode(connection.key, target->second);
				else Warn(connection.path, "no node is named \"" + connection.targetName + "\"; not connected");
			}

			// Drops the node pointers, as the caller may delete the tree while the reader still
			// exists.
			connectionTable.clear();
		}

		// Depth is that of the node whose subnodes are read. Subnodes are appended in file order.
		bool WorldReader::ReadSubnodes(const Json& object, const std::string& path, Node *node, int32 depth)
		{
			auto nodes = object.find("nodes");
			if (nodes == object.end()) return (true);
			if (!nodes->is_array()) return (Fail(path + ".nodes", "expected an array"));
			// Tested before the loop, so a file that nests too deeply is stopped before the next
			// level of recursion begins.
			if (depth >= kMaxNodeDepth) return (Fail(path + ".nodes", "nodes nest too deeply"));

			int32 index = 0;
			for (const Json& element : *nodes)
			{
				std::string elementPath = path + ".nodes[" + std::to_string(index++) + "]";
				// A fresh flag for each element, so one skipped subnode can't hide a real failure
				// in the next.
				bool skipped = false;
				Node *subnode = ReadNode(element, elementPath, depth + 1, &skipped);
				if (!subnode)
				{
					if (skipped) continue;
					return (false);
				}

				node->AppendSubnode(subnode);
			}

			return (true);
		}

		// Null has two meanings: with *skipped set, the node was reported and is left out;
		// otherwise an error is recorded and the read must end. The caller clears *skipped
		// beforehand, as it is only ever set to true here.
		Node *WorldReader::ReadNode(const Json& object, const std::string& path, int32 depth, bool *skipped)
		{
			if (!object.is_object()) { Fail(path, "expected an object"); return (nullptr); }
			if (++nodeCount > kMaxNodeCount) { Fail(path, "too many nodes"); return (nullptr); }

			auto kindItem = object.find("kind");
			if ((kindItem == object.end()) || (!kindItem->is_string())) { Fail(path, "'kind' must be a string"); return (nullptr); }
			const std::string& kind = kindItem->get_ref<const std::string&>();

			// Owns the node through every early return below; only the last line gives it up.
			std::unique_ptr<Node> node;
			char text[5];

			if (kind == "node")
			{
				node.reset(new (std::nothrow) Node);
			}
			else if (kind == "zone")
			{
				Zone *zone = new (std::nothrow) Zone;
				// Ownership comes before the box is read, so a bad box frees the zone.
				node.reset(zone);
				if ((zone) && (!ReadZoneBox(object, path, zone))) return (nullptr);
			}
			else if (kind == "geometry")
			{
				auto shape = object.find("shape");
				if ((shape == object.end()) || (!shape->is_string())) { Fail(path, "'shape' must be \"box\", \"plane\", \"cloth\" or \"fluid\""); return (nullptr); }

				// These three shapes are all given by two corners and differ only in the class
				// built from them.
				if ((*shape == "box") || (*shape == "cloth") || (*shape == "fluid"))
				{
					Vector3D minimum, maximum;
					if ((!ReadVector(object, "min", path, &minimum, true)) || (!ReadVector(object, "max", path, &maximum, true))) return (nullptr);
					if ((minimum.x >= maximum.x) || (minimum.y >= maximum.y) || (minimum.z >= maximum.z)) { Fail(path, "'min' must be below 'max' on every axis"); return (nullptr); }
					if (*shape == "box") node.reset(new (std::nothrow) Geometry(minimum, maximum));
					else if (*shape == "cloth") node.reset(new (std::nothrow) ClothGeometry(minimum, maximum));
					else node.reset(new (std::nothrow) FluidGeometry(minimum, maximum));
				}
				else if (*shape == "plane")
				{
					Vector3D normal(0.0F, 0.0F, 1.0F);
					if (!ReadVector(object, "normal", path, &normal, false)) return (nullptr);
					// The same limit as for a rotation axis, a length of 1e-6. The normal goes to
					// the geometry as written, without being normalised here.
					if (SquaredMag(normal) < 1.0e-12F) { Fail(path + ".normal", "the normal has no length"); return (nullptr); }
					node.reset(new (std::nothrow) Geometry(normal));
				}
				else
				{
					Fail(path + ".shape", "expected \"box\", \"plane\", \"cloth\" or \"fluid\"");
					return (nullptr);
				}
			}
			else if ((kind == "locator") || (kind == "marker"))
			{
				Type type = 0;
				if (!ReadTypeCode(object, "type", path, &type)) return (nullptr);
				if (kind == "locator")
				{
					node.reset(new (std::nothrow) LocatorMarker(type));
				}
				else
				{
					// Whoever finds a 'LOCA' marker takes it for a locator, so only a locator may have that type.
					if (type == kMarkerLocator) { Fail(path + ".type", "a marker of type 'LOCA' must be of kind \"locator\""); return (nullptr); }
					node.reset(new (std::nothrow) Marker(type));
				}
			}
			else if (kind == "entity")
			{
				Type type = 0;
				if (!ReadTypeCode(object, "type", path, &type)) return (nullptr);
				// The type may be one that the "entities" list of the same file declared a moment
				// earlier.
				node.reset(Entity::Get(type));
				if (!node)
				{
					// Leaving here skips the entity together with its subnodes, which are neither
					// read nor checked. No connection has been recorded for it yet, so the table
					// keeps no pointer to it.
					Warn(path, std::string("entity type '") + TypeToText(type, text) + "' could not be built; skipped");
					*skipped = true;
					return (nullptr);
				}
			}
			else if (kind == "particles")
			{
				Type type = 0;
				if (!ReadTypeCode(object, "type", path, &type)) return (nullptr);
				const ParticleSystemRegistration *registration = ParticleSystemRegistration::Find(type);
				// A missing registration and a Construct that returns null end in the same report,
				// and the node is skipped in both cases.
				ParticleSystem *system = (registration) ? registration->Construct() : nullptr;
				node.reset(system);
				if (!node)
				{
					Warn(path, std::string("particle system type '") + TypeToText(type, text) + "' is not registered; skipped");
					*skipped = true;
					return (nullptr);
				}

				if (!ReadCategorySettings(object, path, system)) return (nullptr);
			}
			else if (kind == "emitter")
			{
				node.reset(ReadEmitter(object, path));
				if (!node) return (nullptr);
			}
			else if (kind == "sound")
			{
				auto sound = object.find("sound");
				// The tests run from left to right: the string is only fetched once the key is
				// known to exist and to hold one.
				if ((sound == object.end()) || (!sound->is_string()) || (!ResourceMgr::ValidResourceName(sound->get_ref<const std::string&>().c_str())))
				{
					Fail(path + ".sound", "expected a resource name inside the data folder");
					return (nullptr);
				}

				float range = 32.0F;
				if (!ReadNumber(object, "range", path, &range, false)) return (nullptr);

				bool persistent = true;
				auto item = object.find("persistent");
				if (item != object.end())
				{
					if (!item->is_boolean()) { Fail(path + ".persistent", "expected true or false"); return (nullptr); }
					persistent = item->get<bool>();
				}

				node.reset(new (std::nothrow) OmniSource(sound->get_ref<const std::string&>().c_str(), range, persistent));
			}
			else if (kind == "light")
			{
				// A point light: a colour of components from 0, a range above 0 and the light object's flags.
				Vector3D color(1.0F, 1.0F, 1.0F);
				if (!ReadVector(object, "color", path, &color, false)) return (nullptr);
				// There is no upper limit of 1, so a colour such as (3, 2, 1) can make a bright
				// light within the world's number range.
				if ((color.x < 0.0F) || (color.y < 0.0F) || (color.z < 0.0F)) { Fail(path + ".color", "a colour component is below 0"); return (nullptr); }

				float range = 10.0F;
				if (!ReadNumber(object, "range", path, &range, false)) return (nullptr);
				if (!(range > 0.0F)) { Fail(path + ".range", "the range must be above 0"); return (nullptr); }

				uint32 lightFlags = 0;
				auto item = object.find("lightFlags");
				if (item != object.end())
				{
					if ((!item->is_number_unsigned()) || (item->get<uint64>() > 0xFFFFFFFFULL)) { Fail(path + ".lightFlags", "expected an unsigned 32-bit number"); return (nullptr); }
					lightFlags = static_cast<uint32>(item->get<uint64>());
				}

				PointLight *light = new (std::nothrow) PointLight(ColorRGB(color.x, color.y, color.z), range);
				node.reset(light);
				if (light) light->SetLightFlags(lightFlags);
			}
			else if (kind == "trigger")
			{
				// A sphere trigger: an ellipsoid of half extents "size", switching the controller of the node "target".
				Vector3D size(1.0F, 1.0F, 1.0F);
				if (!ReadVector(object, "size", path, &size, false)) return (nullptr);
				// Written as "not above 0" rather than "at most 0", so a value that doesn't
				// compare at all would be refused as well.
				if ((!(size.x > 0.0F)) || (!(size.y > 0.0F)) || (!(size.z > 0.0F))) { Fail(path + ".size", "every half extent must be above 0"); return (nullptr); }

				node.reset(new (std::nothrow) SphereTrigger(size));

				auto target = object.find("target");
				if (target != object.end())
				{
					if ((!target->is_string()) || (target->get_ref<const std::string&>().empty())) { Fail(path + ".target", "expected the name of a node"); return (nullptr); }
					// Stored like an entry of "connections", so the target may stand anywhere in
					// the file. After a failed allocation there is no node to record, and the
					// shared test further down reports it.
					if (node) connectionTable.push_back({node.get(), kConnectorTriggerTarget, target->get_ref<const std::string&>(), path + ".target"});
				}
			}
			else if (kind == "portal")
			{
				// A portal of a type ("REMO"), leading to the zone "zone" where a locator of type "locator" marks the far side.
				Type type = 0;
				if (!ReadTypeCode(object, "type", path, &type)) return (nullptr);

				// Stays 0 when the file names no locator, and that 0 is passed on to the portal.
				Type locator = 0;
				if ((object.find("locator") != object.end()) && (!ReadTypeCode(object, "locator", path, &locator))) return (nullptr);

				Portal *portal = new (std::nothrow) Portal(type);
				node.reset(portal);
				if (portal) portal->SetRemoteLocatorType(locator);

				auto zone = object.find("zone");
				if (zone != object.end())
				{
					if ((!zone->is_string()) || (zone->get_ref<const std::string&>().empty())) { Fail(path + ".zone", "expected the name of a zone"); return (nullptr); }
					// The zone is found by name after the tree is built, which lets two zones hold
					// portals leading to each other.
					if (node) connectionTable.push_back({node.get(), kConnectorPortalZone, zone->get_ref<const std::string&>(), path + ".zone"});
				}
			}
			else
			{
				Fail(path + ".kind", "unknown kind \"" + kind + "\"");
				return (nullptr);
			}

			// One test for all the kinds above that allocate with nothrow and leave a null node
			// behind.
			if (!node) { Fail(path, "out of memory"); return (nullptr); }

			// The || chain stops at the first part that fails. Subnodes come last, so a node's own
			// data is complete before the reader descends, and its links enter the table ahead of
			// those of its subnodes.
			if ((!ReadCommon(object, path, node.get())) || (!ReadController(object, path, node.get())) || (!ReadProperties(object, path, node.get())) || (!ReadConnections(object, path, node.get())) || (!ReadSubnodes(object, path, node.get(), depth))) return (nullptr);
			return (node.release());
		}

		// The root is always a zone, so its "kind" isn't looked at, and no "controller" is read
		// for it. Its messages start with the path "zone".
		Zone *WorldReader::ReadRootZone(const Json& zoneObject)
		{
			if (!zoneObject.is_object()) { Fail("zone", "expected an object"); return (nullptr); }

			std::unique_ptr<Zone> zone(new (std::nothrow) Zone);
			if (!zone) { Fail("zone", "out of memory"); return (nullptr); }

			if ((!ReadCommon(zoneObject, "zone", zone.get())) || (!ReadZoneBox(zoneObject, "zone", zone.get())) || (!ReadProperties(zoneObject, "zone", zone.get())) || (!ReadConnections(zoneObject, "zone", zone.get())) || (!ReadSubnodes(zoneObject, "zone", zone.get(), 0))) return (nullptr);

			// Only reached when every node has been read, which is what keeps the node pointers in
			// the table valid.
			ResolveConnections(zone.get());
			return (zone.release());
		}

		// The entity types a world file declares: an array of { "type", "model", "flags", "controller" }. A fault in one
		// leaves that one out with a report; the world still loads, and its entities of that type are skipped.
		void DeclareEntityTypes(const char *name, const Json& list)
		{
			if (!list.is_array())
			{
				if (TheEngine) TheEngine->Reportf(0, "World \"%s\": entities: expected an array; none declared", name);
				return;
			}

			int32 index = 0;
			for (const Json& element : list)
			{
				std::string path = "entities[" + std::to_string(index++) + "]";
				auto warn = [&](const char *text) { if (TheEngine) TheEngine->Reportf(0, "World \"%s\": %s: %s; not declared", name, path.c_str(), text); };

				// A new reader for each element, because a reader keeps its first error. Its
				// message isn't used; the lambda above reports in its own words.
				WorldReader reader(name);
				// A controller type of 0 tells DeclareEntityType that the file gave none.
				Type type = 0, controllerType = 0;
				// The object test has to come first, since the lookup by key is meant for objects.
				if ((!element.is_object()) || (!reader.ReadDeclaredType(element, "type", &type))) { warn("expected a 'type' of 1 to 4 printable characters"); continue; }
				if ((element.find("controller") != element.end()) && (!reader.ReadDeclaredType(element, "controller", &controllerType))) { warn("a 'controller' is a type code of 1 to 4 printable characters"); continue; }

				auto model = element.find("model");
				if ((model == element.end()) || (!model->is_string()) || (!ResourceMgr::ValidResourceName(model->get_ref<const std::string&>().c_str()))) { warn("expected a 'model' resource name inside the data folder"); continue; }

				uint32 flags = 0;
				auto flagsItem = element.find("flags");
				if (flagsItem != element.end())
				{
					if ((!flagsItem->is_number_unsigned()) || (flagsItem->get<uint64>() > 0xFFFFFFFFULL)) { warn("'flags' is an unsigned 32-bit number"); continue; }
					flags = static_cast<uint32>(flagsItem->get<uint64>());
				}

				if (TheWorldMgr) TheWorldMgr->DeclareEntityType(type, model->get_ref<const std::string&>().c_str(), flags, controllerType);
			}
		}

		// Parses a document and checks its format line; reports and returns false on any fault.
		bool ParseDocument(const char *name, const char *text, const char *format, Json *document)
		{
			// The parser reports bad syntax by throwing. The exception is caught here and turned
			// into the result code the rest of the engine works with.
			try
			{
				*document = Json::parse(text);
			}
			catch (const Json::exception& exception)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "\"%s\" is malformed: %s", name, exception.what());
				return (false);
			}

			if (!document->is_object())
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "\"%s\" is malformed: the document is not an object", name);
				return (false);
			}

			auto formatItem = document->find("format");
			auto version = document->find("version");
			// A value of another type simply compares as unequal, so "version": "1" is refused
			// without a separate type test.
			if ((formatItem == document->end()) || (*formatItem != format) || (version == document->end()) || (*version != 1))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "\"%s\" is malformed: expected \"format\": \"%s\" and \"version\": 1", name, format);
				return (false);
			}

			return (true);
		}
	}

	// rootZone must not be null, and *rootZone is null after any failure. On success the caller
	// owns the zone.
	EngineResult ReadWorldText(const char *name, const char *text, Zone **rootZone)
	{
		*rootZone = nullptr;

		Json document;
		if (!ParseDocument(name, text, "varnu-world", &document)) return (kWorldMalformed);

		// The declared types come first, since the zone's entities are built through them.
		auto entitiesItem = document.find("entities");
		// Faults in this list never fail the world. Types declared here also stay declared if the
		// zone turns out to be malformed.
		if (entitiesItem != document.end()) DeclareEntityTypes(name, *entitiesItem);

		auto zoneItem = document.find("zone");
		// A file may consist of declarations alone, so success can come with a null root zone;
		// callers have to test the pointer as well as the result.
		if (zoneItem == document.end()) return (kEngineOkay);

		WorldReader reader(name);
		Zone *zone = reader.ReadRootZone(*zoneItem);
		if (!zone)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "World \"%s\" is malformed: %s", name, reader.GetError().c_str());
			return (kWorldMalformed);
		}

		*rootZone = zone;
		return (kEngineOkay);
	}

	// Maps the resource manager's results onto world results: a bad name and a missing file keep
	// their own codes, and any other loading failure counts as malformed.
	EngineResult ReadWorldResource(const char *name, Zone **rootZone)
	{
		*rootZone = nullptr;
		if (!TheResourceMgr) return (kWorldMissing);

		std::string text;
		// The name is given without its extension, which goes along as a separate argument.
		EngineResult result = TheResourceMgr->LoadResource(name, ".json", &text);
		if (result == kResourceBadName) return (kWorldBadName);
		if (result == kResourceMissing) return (kWorldMissing);
		if (result != kResourceOkay) return (kWorldMalformed);

		return (ReadWorldText(name, text.c_str(), rootZone));
	}
}
