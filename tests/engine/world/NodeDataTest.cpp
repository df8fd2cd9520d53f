// What a node carries besides its transform: its properties and connected nodes, and the saved data of
// controllers, properties and characters.

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "physics/C4Character.h"
#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"

using namespace C4;

namespace
{
	using Bytes = std::vector<uint8>;

	// A property that counts its own destruction.
	class CountedProperty : public Property
	{
		public:

			// Borrowed from the test, so the counter must outlive every property that points to
			// it: the destructor writes through this pointer.
			int *deleted;

			CountedProperty(Type type, int *counter) : Property(type), deleted(counter) {}
			~CountedProperty() override { (*deleted)++; }
	};

	// Walks the node's own chain from its first property through Next, so the result shows the
	// stored order as well as which types are present.
	std::vector<Type> PropertyTypes(const Node& node)
	{
		std::vector<Type> types;
		for (Property *property = node.GetFirstProperty(); property; property = property->Next()) types.push_back(property->GetPropertyType());
		return (types);
	}

	class TestController : public Controller
	{
		public:

			TestController() : Controller('tstc') {}
	};

	// The function handed to ControllerRegistration below. What it returns is on the heap, and
	// whoever called Controller::Construct has to delete it.
	Controller *ConstructTestController()
	{
		return (new TestController);
	}

	class TestCharacter : public CharacterController
	{
		public:

			TestCharacter() : CharacterController('tstk', 0.33F, 1.8F) {}
	};

	// The packer writes into the local buffer through a pointer, so the callback has to finish
	// writing before the buffer is returned.
	template <class F> Bytes Pack(F write)
	{
		Bytes buffer;
		Packer packer(&buffer);
		write(packer);
		return (buffer);
	}

	// The engine's controller list with one chunk put in before the terminator.
	Bytes ControllerDataWith(const std::function<void (Packer&)>& chunk)
	{
		return (Pack([&](Packer& data)
		{
			// The flags go ahead of the chunk under test, so a case can tell whether what was read
			// before a bad chunk stays applied.
			data << ChunkHeader('FLAG', 4) << kControllerAsleep;
			chunk(data);
			data.WriteTerminator();
		}));
	}

	// A character packed with every field off its default, for the round trip.
	void SetUpCharacter(TestCharacter *character)
	{
		character->SetControllerIndex(77);
		character->SetControllerFlags(kControllerAsleep);
		character->SetCharacterFlags(kCharacterGravity | kCharacterGroundProbe | kCharacterGround);
		character->SetGroundDamping(0.015F);
		character->SetSecondaryDamping(0.03F);
		character->SetSlopeThreshold(0.7F);
		character->SetColliderKind(0x10000);
		character->SetExclusionMask(0xFFFFFFFE);
		character->SetCharacterState(Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.001F, -0.002F, 0.0F));
		character->SetMotionVector(Vector3D(0.00015F, 0.0F, 0.0F));
		character->SetContacts(Vector3D(0.0F, 0.0F, 1.0F), Vector3D(1.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
	}

	// Compares with exact equality, since a round trip must give back the same bits, not merely
	// close ones.
	void ExpectSameCharacter(const TestCharacter& a, const TestCharacter& b)
	{
		EXPECT_EQ(a.GetControllerIndex(), b.GetControllerIndex());
		EXPECT_EQ(a.GetControllerFlags(), b.GetControllerFlags());
		EXPECT_EQ(a.GetCharacterFlags(), b.GetCharacterFlags());
		EXPECT_EQ(a.GetGroundDamping(), b.GetGroundDamping());
		EXPECT_EQ(a.GetSecondaryDamping(), b.GetSecondaryDamping());
		EXPECT_EQ(a.GetSlopeThreshold(), b.GetSlopeThreshold());
		EXPECT_EQ(a.GetColliderKind(), b.GetColliderKind());
		EXPECT_EQ(a.GetExclusionMask(), b.GetExclusionMask());
		EXPECT_EQ(a.GetFinalPosition(), b.GetFinalPosition());
		// Each velocity is taken at that character's own state time, because an unpacked character
		// starts again at time 0 and the two clocks need not agree.
		EXPECT_EQ(a.GetVelocity(a.GetStateTime()), b.GetVelocity(b.GetStateTime()));
		EXPECT_EQ(a.GetMotionVector(), b.GetMotionVector());
		EXPECT_EQ(a.GetGroundNormal(), b.GetGroundNormal());
		EXPECT_EQ(a.GetContactCount(), b.GetContactCount());
		EXPECT_EQ(a.GetContactNormal(0), b.GetContactNormal(0));
	}
}

TEST(NodeProperties, KeptInTypeOrderOnePerTypeAndOwnedByTheNode)
{
	// Lives outside the block so it can still be read once the nodes are gone. The count of 4
	// comes from 'alfa' deleted by hand, then at the end of the block 'zeta' with other, the
	// duplicate by its own scope, and 'mmmm' with node.
	int deleted = 0;
	{
		Node node;
		for (Type type : {'zeta', 'alfa', 'mmmm'}) EXPECT_TRUE(node.AddProperty(new CountedProperty(type, &deleted)));

		// The walk does not depend on the order of adding, so every machine sees the same.
		EXPECT_EQ(PropertyTypes(node), (std::vector<Type>{'alfa', 'mmmm', 'zeta'}));
		ASSERT_NE(node.GetProperty('mmmm'), nullptr);
		EXPECT_EQ(node.GetProperty('mmmm')->GetPropertyType(), Type('mmmm'));
		EXPECT_EQ(node.GetProperty('none'), nullptr);

		// A second property of a type, or one another node carries, is refused and stays the caller's.
		CountedProperty duplicate('alfa', &deleted);
		// The duplicate is on the stack, so a node that kept it would delete an object it must
		// not, and its destructor would run twice.
		EXPECT_FALSE(node.AddProperty(&duplicate));
		EXPECT_FALSE(node.AddProperty(nullptr));
		Node other;
		EXPECT_FALSE(other.AddProperty(node.GetProperty('zeta')));
		// Still the three added at the start: none of the refused calls changed the list.
		EXPECT_EQ(node.GetPropertyCount(), 3);

		// Deleting a property takes it off; removing one hands it back.
		delete node.GetProperty('alfa');
		EXPECT_EQ(deleted, 1);
		Property *removed = node.GetProperty('zeta');
		// Removing only detaches. The property is not destroyed, and the test holds it alone until
		// other accepts it, which it refused to do while node still carried it.
		node.RemoveProperty(removed);
		EXPECT_EQ(PropertyTypes(node), (std::vector<Type>{'mmmm'}));
		EXPECT_TRUE(other.AddProperty(removed));
	}

	// Each node deleted what it carried; the refused duplicate went with its own scope.
	EXPECT_EQ(deleted, 4);
}

TEST(NodeConnectors, LinksByKeyClearWhenTheirNodeGoes)
{
	Node pad;
	// On the heap, unlike the other nodes, so that it can be deleted while pad still links to it.
	Node *target = new Node;
	Node other;

	pad.SetConnectedNode('JUMP', target);
	pad.SetConnectedNode('EXCL', &other);
	EXPECT_EQ(pad.GetConnectedNode('JUMP'), target);
	// A key that was never linked reads as null, just like one whose link was cleared.
	EXPECT_EQ(pad.GetConnectedNode('CENT'), nullptr);

	pad.SetConnectedNode('EXCL', nullptr);
	EXPECT_EQ(pad.GetConnectedNode('EXCL'), nullptr);

	delete target;
	EXPECT_EQ(pad.GetConnectedNode('JUMP'), nullptr);

	// A key can be linked again after its node went.
	pad.SetConnectedNode('JUMP', &other);
	EXPECT_EQ(pad.GetConnectedNode('JUMP'), &other);

	// No more keys than a save can restore; those held can still be linked anew.
	for (Type key = 1; key < Type(Node::kMaxConnectorCount); key++) pad.SetConnectedNode(key, &other);
	// 'JUMP' and the keys from 1 to kMaxConnectorCount - 1 already fill all kMaxConnectorCount
	// places, 'EXCL' having been given up above, so this one more key is dropped without a word.
	pad.SetConnectedNode(Type(Node::kMaxConnectorCount), &other);
	EXPECT_EQ(pad.GetConnectedNode(Type(Node::kMaxConnectorCount)), nullptr);
	// Works although the node is full, because a key already held is relinked in its place and
	// needs no new one. A node may also link to itself.
	pad.SetConnectedNode('JUMP', &pad);
	EXPECT_EQ(pad.GetConnectedNode('JUMP'), &pad);
}

TEST(NodeConnectors, KeepTheOrderTheyWereMadeInAsTheyComeAndGo)
{
	// More connections than the node holds in itself, one taken from the front, one from the middle.
	Node pad;
	Node targets[6];
	const Type keys[6] = {'AAAA', 'BBBB', 'CCCC', 'DDDD', 'EEEE', 'FFFF'};
	for (int k = 0; k < 6; k++) pad.SetConnectedNode(keys[k], &targets[k]);

	// Captures pad by reference, so each call lists the connections as they stand at that moment,
	// in index order.
	auto connections = [&pad]()
	{
		std::vector<std::pair<Type, Node *>> list;
		for (int32 k = 0; k < pad.GetConnectorCount(); k++) list.emplace_back(pad.GetConnectorKey(k), pad.GetConnectorNode(k));
		return (list);
	};

	// Linking a key to null takes its entry out and closes the gap, while relinking 'CCCC' keeps
	// its place. The six keys become B, C, E, F, with C now leading to targets[0].
	pad.SetConnectedNode('AAAA', nullptr);
	pad.SetConnectedNode('DDDD', nullptr);
	pad.SetConnectedNode('CCCC', &targets[0]);
	EXPECT_EQ(connections(), (std::vector<std::pair<Type, Node *>>{{'BBBB', &targets[1]}, {'CCCC', &targets[0]}, {'EEEE', &targets[4]}, {'FFFF', &targets[5]}}));
	// Lookup by key must still find an entry that moved down when those before it were removed.
	EXPECT_EQ(pad.GetConnectedNode('FFFF'), &targets[5]);
	EXPECT_EQ(pad.GetConnectedNode('DDDD'), nullptr);

	// Down to one, then a new one after it; a moved connection still clears when its node goes.
	for (Type key : {'BBBB', 'CCCC', 'FFFF'}) pad.SetConnectedNode(key, nullptr);
	Node *late = new Node;
	pad.SetConnectedNode('GGGG', late);
	EXPECT_EQ(connections(), (std::vector<std::pair<Type, Node *>>{{'EEEE', &targets[4]}, {'GGGG', late}}));
	// Deleting the linked node is not the same as linking to null: the entry keeps its key and its
	// place, and only its node becomes null, so the count stays at two.
	delete late;
	EXPECT_EQ(connections(), (std::vector<std::pair<Type, Node *>>{{'EEEE', &targets[4]}, {'GGGG', nullptr}}));
}

TEST(SavedData, ControllerRoundTripAndConstructReadsTheTypeWithoutTakingIt)
{
	// Has to exist before Construct is called, which finds the function for the type word through
	// it.
	ControllerRegistration registration('tstc', nullptr, &ConstructTestController);

	TestController original;
	original.SetControllerFlags(kControllerAsleep);
	original.SetControllerIndex(300);
	Bytes data = Pack([&](Packer& packer)
	{
		// The type word goes first, since Construct needs it to choose a class before there is an
		// object to unpack into.
		original.PackType(packer);
		original.Pack(packer, 0);
	});

	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
	Controller *copy = Controller::Construct(unpacker);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->GetControllerType(), Type('tstc'));
	// Construct only looks at the type, so the reader still stands at the start of the data.
	EXPECT_EQ(unpacker.GetOffset(), 0U);

	// Steps over the four bytes of the type. Without this, Unpack would take them for the header
	// of the first chunk.
	unpacker.Skip(4);
	EXPECT_TRUE(copy->Unpack(unpacker, 0));
	EXPECT_EQ(copy->GetControllerFlags(), kControllerAsleep);
	EXPECT_EQ(copy->GetControllerIndex(), 300);
	// Nothing is left over, so Unpack took the terminator too, and a reader could go on with
	// whatever follows in a save.
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
	delete copy;

	// A type nobody registered, or data too short to hold one, builds nothing.
	Bytes unknown = Pack([](Packer& packer) { packer << Type('none'); });
	EXPECT_EQ(Controller::Construct(Unpacker(unknown.data(), 4)), nullptr);
	// Three bytes are one short of a type word.
	EXPECT_EQ(Controller::Construct(Unpacker(data.data(), 3)), nullptr);
}

TEST(SavedData, ControllerRefusesChunksThatDoNotFit)
{
	struct Case
	{
		const char *what;
		std::function<void (Packer&)> chunk;
		bool unpacked;
		// The index expected afterwards; -1 is what a controller holds when no index was accepted.
		int32 index;
	};

	// 70000 is past 65535, the largest 16-bit value. In the last case the unknown chunk is passed
	// over by the size in its header, so the index of 9 after it is still read.
	const Case cases[] =
	{
		{"an index past the 16 bits of the wire", [](Packer& p) { p << ChunkHeader('INDX', 4) << int32(70000); }, false, -1},
		{"a chunk of the wrong size", [](Packer& p) { p << ChunkHeader('INDX', 8) << int32(9) << int32(9); }, false, -1},
		{"an unknown chunk before a good one", [](Packer& p) { p << ChunkHeader('what', 4) << int32(1) << ChunkHeader('INDX', 4) << int32(9); }, true, 9}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Bytes data = ControllerDataWith(c.chunk);
		Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
		TestController controller;
		EXPECT_EQ(controller.Unpack(unpacker, 0), c.unpacked);
		EXPECT_EQ(controller.GetControllerIndex(), c.index);
		// Holds for the refused cases too: a failed Unpack does not undo the chunks read before
		// the bad one.
		EXPECT_EQ(controller.GetControllerFlags(), kControllerAsleep);
	}

	// A list cut short, before its terminator, fails.
	Bytes data = ControllerDataWith([](Packer&) {});
	// Leaves off the last four bytes, which are the terminator word, so the list has its whole
	// flags chunk but no end.
	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()) - 4);
	TestController controller;
	EXPECT_FALSE(controller.Unpack(unpacker, 0));
}

TEST(SavedData, PropertyRoundTripKeepsItsFlags)
{
	Property original('prop');
	original.SetPropertyFlags(kPropertyNonpersistent);
	Bytes data = Pack([&](Packer& packer)
	{
		original.PackType(packer);
		original.Pack(packer, 0);
	});

	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
	// Peeking does not advance the reader, so the type still has to be skipped before unpacking.
	EXPECT_EQ(unpacker.PeekWord(), Type('prop'));
	unpacker.Skip(4);

	Property copy('prop');
	EXPECT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_EQ(copy.GetPropertyFlags(), kPropertyNonpersistent);
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
}

TEST(SavedData, CharacterRoundTripRestartsThePathWhereItWas)
{
	TestCharacter original;
	SetUpCharacter(&original);
	// Only Pack is called here, with no type word in front, so Unpack can start at the first byte
	// without a skip.
	Bytes data = Pack([&](Packer& packer) { original.Pack(packer, 0); });

	TestCharacter copy;
	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
	ASSERT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
	ExpectSameCharacter(original, copy);
	EXPECT_EQ(copy.GetStateTime(), 0.0F);

	// Every cut of the data fails or leaves a character that is still whole: never a read past the end.
	for (uint32 size = 0; size < data.size(); size++)
	{
		TestCharacter cut;
		Unpacker part(data.data(), size);
		EXPECT_FALSE(cut.Unpack(part, 0)) << size;
		// A failed read may leave some fields already set, but the position must still be a finite
		// number.
		EXPECT_TRUE(std::isfinite(cut.GetFinalPosition().x));
	}
}

TEST(SavedData, CharacterIgnoresChunksItCannotTrust)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		const char *what;
		std::function<void (Packer&)> chunk;
	};

	// Sizes count four bytes a number: three contacts take 4 + 3 × 12 = 40, so that chunk is well
	// formed and is refused for its count alone. Two contacts would need 28 bytes, not the 4
	// declared.
	const Case cases[] =
	{
		{"a position that is not a number", [nan](Packer& p) { p << ChunkHeader('STAT', 24) << Point3D(nan, 0.0F, 0.0F) << Vector3D(); }},
		{"an infinite motion", [](Packer& p) { p << ChunkHeader('MOTN', 12) << Vector3D(std::numeric_limits<float>::infinity(), 0.0F, 0.0F); }},
		{"three wall contacts", [](Packer& p) { p << ChunkHeader('CTCT', 40) << int32(3) << Vector3D(1, 0, 0) << Vector3D(0, 1, 0) << Vector3D(-1, 0, 0); }},
		{"a contact count that the size does not hold", [](Packer& p) { p << ChunkHeader('CTCT', 4) << int32(2); }},
		{"a negative contact count", [](Packer& p) { p << ChunkHeader('CTCT', 4) << int32(-1); }},
		{"a zero wall normal", [](Packer& p) { p << ChunkHeader('CTCT', 16) << int32(1) << Vector3D(); }},
		{"damping of the wrong size", [](Packer& p) { p << ChunkHeader('DAMP', 4) << 0.5F; }}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// The reference is set up alike but never unpacked, so any field a bad chunk altered shows
		// up as a difference.
		TestCharacter reference;
		SetUpCharacter(&reference);

		Bytes data = Pack([&](Packer& packer)
		{
			// The controller's own list repeats the values from SetUpCharacter, so reading it
			// changes nothing and only the chunk under test could. Its terminator ends that list,
			// and the character's list follows with a terminator of its own.
			packer << ChunkHeader('FLAG', 4) << kControllerAsleep << ChunkHeader('INDX', 4) << int32(77);
			packer.WriteTerminator();
			c.chunk(packer);
			packer.WriteTerminator();
		});

		TestCharacter character;
		SetUpCharacter(&character);
		Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
		// The bad chunk makes the whole read fail, yet the character keeps the values it had
		// before.
		EXPECT_FALSE(character.Unpack(unpacker, 0));
		ExpectSameCharacter(reference, character);
	}
}
