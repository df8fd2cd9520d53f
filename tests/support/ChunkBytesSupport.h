#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/ByteTestSupport.h"
#include "physics/C4Character.h"
#include "physics/C4Collider.h"
#include "world/C4Packing.h"

// Saved data written out by hand, word by word as the packer lays it down (little-endian), to pin the bytes that a
// save holds: a chunk is its type, its size, its data; a list ends in a chunk of type 0 and size 0.
namespace ChunkBytes
{
	using TestSupport::Bytes;
	using TestSupport::Join;

	inline Bytes Word(C4::uint32 word)
	{
		return (Bytes{static_cast<C4::uint8>(word), static_cast<C4::uint8>(word >> 8), static_cast<C4::uint8>(word >> 16), static_cast<C4::uint8>(word >> 24)});
	}

	inline Bytes Words(std::initializer_list<C4::uint32> words)
	{
		Bytes result;
		for (C4::uint32 word : words) result = Join({result, Word(word)});
		return (result);
	}

	inline Bytes Float(float value)
	{
		C4::uint32 bits;
		std::memcpy(&bits, &value, 4);
		return (Word(bits));
	}

	inline Bytes Floats(std::initializer_list<float> values)
	{
		Bytes result;
		for (float value : values) result = Join({result, Float(value)});
		return (result);
	}

	// A 32-bit length, then the characters without a terminator.
	inline Bytes String(const char *text)
	{
		Bytes result = Word(static_cast<C4::uint32>(std::strlen(text)));
		result.insert(result.end(), text, text + std::strlen(text));
		return (result);
	}

	inline Bytes Chunk(C4::Type type, const Bytes& data)
	{
		return (Join({Word(type), Word(static_cast<C4::uint32>(data.size())), data}));
	}

	inline Bytes Terminator()
	{
		return (Words({0, 0}));
	}

	// The engine controller's list that every controller's data starts with: its flags and its index.
	inline Bytes EngineController(C4::uint32 flags, C4::int32 index)
	{
		return (Join({Chunk('FLAG', Word(flags)), Chunk('INDX', Word(static_cast<C4::uint32>(index))), Terminator()}));
	}

	// The engine property's list that every property's data starts with: its flags.
	inline Bytes EngineProperty(C4::uint32 flags)
	{
		return (Join({Chunk('FLAG', Word(flags)), Terminator()}));
	}

	// What an object writes with Pack(data, 0), and whether Unpack takes those bytes with nothing left over.
	template <class T> Bytes Pack(const T& object)
	{
		Bytes bytes;
		C4::Packer data(&bytes);
		object.Pack(data, 0);
		return (bytes);
	}

	template <class T> bool Unpack(T *object, const Bytes& bytes)
	{
		C4::Unpacker data(bytes.data(), static_cast<C4::uint32>(bytes.size()));
		return ((object->Unpack(data, 0)) && (!data.Failed()) && (data.GetRemaining() == 0));
	}

	// A new object of a class that builds itself with a static Construct (a controller, a function, a property).
	template <class T> std::unique_ptr<T> New()
	{
		return (std::unique_ptr<T>(static_cast<T *>(T::Construct())));
	}

	// The pin of one saved form: the bytes unpack into a fresh object, whose fields (read back through its own
	// accessors by check) are the ones the bytes hold, and that object packs the same bytes again. A field swap in
	// Unpack alone, in Pack alone or in both fails one of the two.
	template <class T, class Check> void ExpectPinned(std::unique_ptr<T> object, const Bytes& bytes, Check&& check)
	{
		ASSERT_TRUE(Unpack(object.get(), bytes));
		check(static_cast<const T&>(*object));
		EXPECT_EQ(Pack(*object), bytes);
	}

	// A quarter turn about z and a move, the transform the pins of rotors, portals and nodes hold.
	inline C4::Transform4D QuarterTurnAndMove()
	{
		C4::Transform4D t;
		t.m.SetColumn(0, C4::Vector3D(0.0F, 1.0F, 0.0F));
		t.m.SetColumn(1, C4::Vector3D(-1.0F, 0.0F, 0.0F));
		t.m.SetColumn(2, C4::Vector3D(0.0F, 0.0F, 1.0F));
		t.t = C4::Point3D(5.0F, -6.0F, 7.0F);
		return (t);
	}

	// The engine's part of a pinned character: its controller list (flags, index), then its flags, the two dampings,
	// the slope threshold, the collider kind and exclusion mask, position and velocity, propulsion, ground normal and
	// one contact normal. Only the controller flags, the index and the propulsion differ between the pins.
	inline Bytes CharacterBytes(C4::uint32 controllerFlags, C4::int32 index, const C4::Vector3D& motion)
	{
		return (Join({
			EngineController(controllerFlags, index),
			Chunk('FLAG', Word(C4::kCharacterGravity | C4::kCharacterGroundProbe | C4::kCharacterGround)),
			Chunk('DAMP', Floats({0.125F, 0.0625F})),
			Chunk('SLOP', Float(0.7F)),
			Chunk('COLL', Words({C4::kColliderCharacter, 0x14})),
			Chunk('STAT', Floats({10.0F, -20.0F, 1.5F, 0.001F, 0.002F, -0.003F})),
			Chunk('MOTN', Floats({motion.x, motion.y, motion.z})),
			Chunk('GRND', Floats({0.0F, 0.0F, 1.0F})),
			Chunk('CTCT', Join({Word(1), Floats({-1.0F, 0.0F, 0.0F})}))}));
	}

	// The fields CharacterBytes holds, read back through the character's accessors.
	inline void ExpectCharacterFields(const C4::CharacterController& c, C4::int32 index, const C4::Vector3D& motion)
	{
		EXPECT_EQ(c.GetControllerIndex(), index);
		EXPECT_EQ(c.GetCharacterFlags(), C4::kCharacterGravity | C4::kCharacterGroundProbe | C4::kCharacterGround);
		EXPECT_EQ(c.GetGroundDamping(), 0.125F);
		EXPECT_EQ(c.GetSecondaryDamping(), 0.0625F);
		EXPECT_EQ(c.GetSlopeThreshold(), 0.7F);
		EXPECT_EQ(c.GetColliderKind(), C4::kColliderCharacter);
		EXPECT_EQ(c.GetExclusionMask(), 0x14U);
		EXPECT_EQ(c.GetFinalPosition(), C4::Point3D(10.0F, -20.0F, 1.5F));
		EXPECT_EQ(c.GetVelocity(c.GetStateTime()), C4::Vector3D(0.001F, 0.002F, -0.003F));
		EXPECT_EQ(c.GetMotionVector(), motion);
		EXPECT_EQ(c.GetGroundNormal(), C4::Vector3D(0.0F, 0.0F, 1.0F));
		ASSERT_EQ(c.GetContactCount(), 1);
		EXPECT_EQ(c.GetContactNormal(0), C4::Vector3D(-1.0F, 0.0F, 0.0F));
	}
}
