// The engine's controller and property records as a save holds them: the lists that every controller, projectile,
// character and property writes before its own. A change of layout would leave every existing save unreadable, or
// read into the wrong fields.

#include <memory>

#include <gtest/gtest.h>

#include "physics/C4Character.h"
#include "physics/C4Collider.h"
#include "physics/C4Projectile.h"
#include "support/ChunkBytesSupport.h"
#include "world/C4Controller.h"
#include "world/C4Property.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	constexpr Type kTestType = 'tcbt';

	// A projectile's lists after the engine controller's: radius, flags, exclusion mask, drag, then the path (start,
	// velocity, time).
	Bytes ProjectileBytes(float pathTime)
	{
		return (Join({
			EngineController(0x20, 0x0304),
			Chunk('PRAD', Float(0.375F)),
			Chunk('PFLG', Word(kProjectileGravity | kProjectileDrag)),
			Chunk('PMSK', Word(0x30)),
			Chunk('PDRG', Float(0.03125F)),
			Chunk('PATH', Floats({1.0F, 2.0F, 3.0F, 0.01F, -0.02F, 0.005F, pathTime})),
			Terminator()}));
	}

	// A character standing on ground with a push and a wall: flags, ground and secondary damping, slope threshold,
	// collider kind and mask, position and velocity, propulsion, ground normal, then the count and the contact normals.
	const Bytes kCharacterBytes = Join({CharacterBytes(0x20, 0x0304, Vector3D(0.0004F, -0.0002F, 0.0F)), Terminator()});

	class TestCharacter : public CharacterController
	{
		public:

			TestCharacter() : CharacterController(kTestType, 0.5F, 1.75F) {}
	};
}

TEST(ControllerChunkBytesTest, TheEnginesControllerAndPropertyListsAreWrittenAndReadAsPinned)
{
	Controller controller(kTestType);
	controller.SetControllerFlags(0x20);
	controller.SetControllerIndex(0x0304);
	const Bytes controllerBytes = Join({Chunk('FLAG', Word(0x20)), Chunk('INDX', Word(0x0304)), Terminator()});
	EXPECT_EQ(Pack(controller), controllerBytes);
	ExpectPinned(std::make_unique<Controller>(kTestType), controllerBytes, [](const Controller& c)
	{
		EXPECT_EQ(c.GetControllerFlags(), 0x20U);
		EXPECT_EQ(c.GetControllerIndex(), 0x0304);
	});

	Property property(kTestType);
	property.SetPropertyFlags(0x40);
	const Bytes propertyBytes = Join({Chunk('FLAG', Word(0x40)), Terminator()});
	EXPECT_EQ(Pack(property), propertyBytes);
	ExpectPinned(std::make_unique<Property>(kTestType), propertyBytes, [](const Property& p) { EXPECT_EQ(p.GetPropertyFlags(), 0x40U); });

	// The controller's type goes ahead of its data, as one word.
	Bytes type;
	Packer typeData(&type);
	controller.PackType(typeData);
	EXPECT_EQ(type, Word(kTestType));
}

TEST(ControllerChunkBytesTest, AProjectilesListsAreWrittenAndReadAsPinned)
{
	ProjectileController built(kControllerRestingSphere, 0.375F, kProjectileGravity | kProjectileDrag, Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.01F, -0.02F, 0.005F));
	built.SetControllerFlags(0x20);
	built.SetControllerIndex(0x0304);
	built.SetExclusionMask(0x30);
	ASSERT_TRUE(built.SetDragCoefficient(0.03125F));
	EXPECT_EQ(Pack(built), ProjectileBytes(0.0F));

	ExpectPinned(std::make_unique<ProjectileController>(kControllerRestingSphere, 0.5F, kProjectileNoMotion), ProjectileBytes(48.0F), [](const ProjectileController& c)
	{
		EXPECT_EQ(c.GetControllerFlags(), 0x20U);
		EXPECT_EQ(c.GetControllerIndex(), 0x0304);
		EXPECT_EQ(c.GetColliderRadius(), 0.375F);
		EXPECT_EQ(c.GetProjectileFlags(), kProjectileGravity | kProjectileDrag);
		EXPECT_EQ(c.GetExclusionMask(), 0x30U);
		EXPECT_EQ(c.GetDragCoefficient(), 0.03125F);
		EXPECT_EQ(c.GetInitialPosition(), Point3D(1.0F, 2.0F, 3.0F));
		EXPECT_EQ(c.GetInitialVelocity(), Vector3D(0.01F, -0.02F, 0.005F));
		EXPECT_EQ(c.GetPathTime(), 48.0F);
	});
}

// A grounded, damped character that is pushed saves the velocity it was given or read, not one a rounding away.
TEST(ControllerChunkBytesTest, ACharactersListsAreWrittenAndReadAsPinned)
{
	TestCharacter built;
	built.SetControllerFlags(0x20);
	built.SetControllerIndex(0x0304);
	built.SetCharacterFlags(kCharacterGravity | kCharacterGroundProbe | kCharacterGround);
	built.SetGroundDamping(0.125F);
	built.SetSecondaryDamping(0.0625F);
	built.SetSlopeThreshold(0.7F);
	built.SetColliderKind(kColliderCharacter);
	built.SetExclusionMask(0x14);
	built.SetCharacterState(Point3D(10.0F, -20.0F, 1.5F), Vector3D(0.001F, 0.002F, -0.003F));
	built.SetMotionVector(Vector3D(0.0004F, -0.0002F, 0.0F));
	built.SetContacts(Vector3D(0.0F, 0.0F, 1.0F), Vector3D(-1.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(Pack(built), kCharacterBytes);

	ExpectPinned(std::make_unique<TestCharacter>(), kCharacterBytes, [](const TestCharacter& c) { ExpectCharacterFields(c, 0x0304, Vector3D(0.0004F, -0.0002F, 0.0F)); });
}
