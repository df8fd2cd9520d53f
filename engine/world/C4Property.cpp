/*
 * Builds properties from their type codes, and saves and restores their flags. A registration
 * found by type supplies the function that makes the object. Unpack then reads the chunk list that
 * Pack wrote, both using the same chunk layout.
 */
#include "world/C4Property.h"

#include "world/C4Packing.h"

namespace C4
{
	namespace
	{
		constexpr ChunkLayout kFlagsChunk = {'FLAG', 4};
		constexpr ChunkLayout kPropertyChunks[] = {kFlagsChunk};
	}

	Property::~Property() = default;

	bool Property::ValidNode(const Node *node)
	{
		return (node != nullptr);
	}

	Property *Property::Construct(Type type)
	{
		const PropertyRegistration *registration = PropertyRegistration::Find(type);
		return ((registration) ? registration->Construct() : nullptr);
	}

	Property *Property::Construct(const Unpacker& data)
	{
		if (data.GetRemaining() < 4) return (nullptr);
		// The type word stays unread, because UnpackObject skips it itself before it calls Unpack.
		return (Construct(static_cast<Type>(data.PeekWord())));
	}

	Property *Property::Replicate() const
	{
		return (nullptr);
	}

	void Property::PackType(Packer& data) const
	{
		data << propertyType;
	}

	void Property::Pack(Packer& data, uint32) const
	{
		// Pack writes 20 bytes in all: an 8-byte header, the 4-byte flags and an 8-byte
		// terminator.
		data << kFlagsChunk << propertyFlags;
		data.WriteTerminator();
	}

	bool Property::Unpack(Unpacker& data, uint32)
	{
		// A list holding only the terminator succeeds and leaves the flags as they were; a flags
		// chunk of a size other than 4 is refused before this reader runs.
		return (UnpackChunkList(data, kPropertyChunks, [this](const ChunkHeader&, Unpacker& chunk)
		{
			chunk >> propertyFlags;
			return (true);
		}));
	}

	PropertyRegistration::PropertyRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest) : Registered<PropertyRegistration>(type), propertyName((label) ? label : ""), hasLabel(label != nullptr), constructProc(construct), nodeTestProc(nodeTest)
	{
	}

	PropertyRegistration::~PropertyRegistration() = default;

	Property *PropertyRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}

	bool PropertyRegistration::ValidNode(const Node *node) const
	{
		return ((hasLabel) && (TestNode(node)));
	}

	bool PropertyRegistration::TestNode(const Node *node) const
	{
		if (!node) return (false);
		return ((nodeTestProc) ? (*nodeTestProc)(node) : Property::ValidNode(node));
	}
}
