#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Types.h"
#include "world/C4Setting.h"
#include "world/C4Registered.h"

namespace C4
{
	class Node;
	class Packer;
	class Unpacker;

	enum : uint32
	{
		kPropertyNonpersistent = 1 << 0      // left out of world packing and saved games
	};

	// Data that a module attaches to a node under a type code (a jump pad on a floor, a player's saved state).
	class Property : public ListElement<Property>, public Configurable
	{
		public:

			explicit Property(Type type) : propertyType(type) {}
			~Property() override;

			Property& operator =(const Property&) = delete;

			Type GetPropertyType() const { return (propertyType); }

			uint32 GetPropertyFlags() const { return (propertyFlags); }
			void SetPropertyFlags(uint32 flags) { propertyFlags = flags; }

			// The engine's node test for properties without one of their own: any node.
			static bool ValidNode(const Node *node);

			// A new property of a registered type, as unpacking a world or a saved game makes one; null when the
			// type is not registered or its registration builds nothing.
			static Property *Construct(Type type);

			// A new property of the type that the packed data starts with (the word PackType wrote), read without
			// consuming it; null as above.
			static Property *Construct(const Unpacker& data);

			// A copy for another node; null when the type cannot be copied, which is the default.
			virtual Property *Replicate() const;

			// Saved data. PackType writes the property type as one word, Pack the engine's chunk list (the property
			// flags) ending in a terminator, after which a subclass writes its own data. Unpack reads the same and
			// returns false for data that is truncated or malformed.
			void PackType(Packer& data) const;
			virtual void Pack(Packer& data, uint32 packFlags) const;
			virtual bool Unpack(Unpacker& data, uint32 unpackFlags);

		protected:

			// Copies the type and flags, not the node the property is on.
			Property(const Property& property) : ListElement<Property>(), Configurable(property), propertyType(property.propertyType), propertyFlags(property.propertyFlags) {}

		private:

			Type propertyType;
			uint32 propertyFlags = 0;
	};

	// A property type: a label, how to build one and which nodes may carry it. Registered while it exists.
	class PropertyRegistration : public Registered<PropertyRegistration>
	{
		public:

			using ConstructProc = Property *();
			using NodeTestProc = bool (const Node *node);

			// A null node test means the engine's Property::ValidNode.
			PropertyRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest = nullptr);
			~PropertyRegistration() override;

			Type GetPropertyType() const { return (GetRegistrationType()); }

			// Null for a registration without a label.
			const char *GetPropertyName() const { return ((hasLabel) ? propertyName.c_str() : nullptr); }

			// A new property of the type, or null when it cannot be built.
			Property *Construct() const;

			// Only a labelled registration accepts nodes, and only those its node test accepts; unlabelled types are
			// made by code.
			bool ValidNode(const Node *node) const;

			// The node test alone, labelled or not: whether a property of the type may be on the node at all. A saved
			// game, which holds properties that code made, is checked with it.
			bool TestNode(const Node *node) const;

		private:

			std::string propertyName;
			bool hasLabel;
			ConstructProc *constructProc;
			NodeTestProc *nodeTestProc;
	};
}
