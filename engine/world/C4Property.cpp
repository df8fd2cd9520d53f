#include "world/C4Property.h"

#include "world/C4Packing.h"

namespace C4
{
	namespace
	{
		constexpr ChunkLayout kFlagsChunk = {'FLAG', 4};
		constexpr ChunkLayout kPropertyChunks[] = {kFlagsChunk};

		// Never destroyed, so a registration that outlives static destruction can still leave it.
		List<PropertyRegistration>& PropertyRegistry()
		{
			static List<PropertyRegistration> *registry = new List<PropertyRegistration>;
			return (*registry);
		}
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
		data << kFlagsChunk << propertyFlags;
		data.WriteTerminator();
	}

	bool Property::Unpack(Unpacker& data, uint32)
	{
		return (UnpackChunkList(data, kPropertyChunks, [this](const ChunkHeader&, Unpacker& chunk)
		{
			chunk >> propertyFlags;
			return (true);
		}));
	}

	PropertyRegistration::PropertyRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest) : propertyType(type), propertyName((label) ? label : ""), hasLabel(label != nullptr), constructProc(construct), nodeTestProc(nodeTest)
	{
		PropertyRegistry().Append(this);
	}

	PropertyRegistration::~PropertyRegistration()
	{
		PropertyRegistry().Remove(this);
	}

	Property *PropertyRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}

	bool PropertyRegistration::ValidNode(const Node *node) const
	{
		if ((!hasLabel) || (!node)) return (false);
		return ((nodeTestProc) ? (*nodeTestProc)(node) : Property::ValidNode(node));
	}

	PropertyRegistration *PropertyRegistration::Find(Type type)
	{
		for (PropertyRegistration *registration = PropertyRegistry().First(); registration; registration = registration->Next())
		{
			if (registration->propertyType == type) return (registration);
		}

		return (nullptr);
	}

	const List<PropertyRegistration>& PropertyRegistration::GetRegistrationList()
	{
		return (PropertyRegistry());
	}
}
