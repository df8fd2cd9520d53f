// The jump pad: its height setting, its saved data, and the launch that carries a body onto the pad's target.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "physics/C4Character.h"
#include "world/C4Method.h"
#include "world/C4Geometry.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/scenery/JumpPadProperty.h"

using namespace C4;

namespace
{
	using JumpPadPropertyTest = TestSupport::EngineTest;

	// A body under the engine's gravity with nothing to slow it in the air, as a fighter flies.
	class FlyingBody : public CharacterController
	{
		public:

			FlyingBody() : CharacterController('body', 0.33F, 1.8F, kCharacterGravity, Point3D(0.0F, 0.0F, 0.0F)) {}
	};

	std::vector<uint8> PackPad(const JumpPadProperty& pad)
	{
		std::vector<uint8> buffer;
		Packer packer(&buffer);
		pad.Pack(packer, 0);
		return (buffer);
	}
}

TEST_F(JumpPadPropertyTest, HeightSettingIsTypedAsTextOfSevenCharacters)
{
	ArenaApplication application;
	JumpPadProperty pad;
	ASSERT_EQ(pad.GetSettingCount(), 1);
	EXPECT_EQ(pad.GetSetting(1), nullptr);
	EXPECT_EQ(pad.GetSetting(-1), nullptr);

	std::unique_ptr<Setting> setting(pad.GetSetting(0));
	ASSERT_NE(setting, nullptr);
	ASSERT_EQ(setting->GetSettingType(), Type(kSettingText));
	TextSetting *text = static_cast<TextSetting *>(setting.get());
	EXPECT_EQ(text->GetSettingIdentifier(), Type('HITE'));
	EXPECT_STREQ(text->GetSettingLabel(), "Jump Height");
	EXPECT_STREQ(text->GetText(), "1.0");
	EXPECT_EQ(text->GetMaxLength(), 7);
	EXPECT_EQ(text->GetKeyFilter(), &EditableTextElement::FloatNumberKeyFilter);

	// Typed as two and a half, the height is 2.5; the editor shows it again as it was typed.
	text->SetText("");
	for (char c : std::string("2.5")) text->TypeKey(static_cast<uint8>(c));
	pad.SetSetting(text);
	EXPECT_FLOAT_EQ(pad.GetJumpHeight(), 2.5F);
	std::unique_ptr<Setting> shown(pad.GetSetting(0));
	EXPECT_STREQ(static_cast<TextSetting *>(shown.get())->GetText(), "2.5");

	// Another setting, or a text that is not a finite number, leaves the height alone.
	TextSetting other('WDTH', nullptr, "9", 7);
	pad.SetSetting(&other);
	TextSetting notANumber('HITE', nullptr, "nan", 7);
	pad.SetSetting(&notANumber);
	pad.SetSetting(nullptr);
	EXPECT_FLOAT_EQ(pad.GetJumpHeight(), 2.5F);

	// Only geometry may carry a pad.
	Geometry floor(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	Node plain;
	EXPECT_TRUE(JumpPadProperty::ValidNode(&floor));
	EXPECT_FALSE(JumpPadProperty::ValidNode(&plain));
	EXPECT_FALSE(JumpPadProperty::ValidNode(nullptr));
}

TEST_F(JumpPadPropertyTest, SavedDataIsTheHeightAfterTheEnginesAndBadDataIsRefused)
{
	JumpPadProperty pad;
	pad.SetJumpHeight(3.25F);
	std::unique_ptr<Property> copy(pad.Replicate());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->GetPropertyType(), Type('jump'));
	EXPECT_FLOAT_EQ(static_cast<JumpPadProperty *>(copy.get())->GetJumpHeight(), 3.25F);

	std::vector<uint8> data = PackPad(pad);
	std::vector<uint8> engineData;
	{
		Packer packer(&engineData);
		Property('jump').Pack(packer, 0);
	}

	// No chunk of its own: exactly one float behind the engine's data.
	ASSERT_EQ(data.size(), engineData.size() + 4);

	JumpPadProperty restored;
	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
	ASSERT_TRUE(restored.Unpack(unpacker, 0));
	EXPECT_FLOAT_EQ(restored.GetJumpHeight(), 3.25F);
	EXPECT_EQ(unpacker.GetRemaining(), 0U);

	for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		pad.SetJumpHeight(bad);
		std::vector<uint8> badData = PackPad(pad);
		JumpPadProperty refused;
		Unpacker badUnpacker(badData.data(), static_cast<uint32>(badData.size()));
		EXPECT_FALSE(refused.Unpack(badUnpacker, 0));
		EXPECT_FLOAT_EQ(refused.GetJumpHeight(), JumpPadProperty::kDefaultHeight);
	}

	JumpPadProperty cut;
	Unpacker cutUnpacker(data.data(), static_cast<uint32>(data.size()) - 1);
	EXPECT_FALSE(cut.Unpack(cutUnpacker, 0));
	EXPECT_FLOAT_EQ(cut.GetJumpHeight(), JumpPadProperty::kDefaultHeight);
}

TEST_F(JumpPadPropertyTest, LaunchRisesByTheHeightAndLandsOnTheTarget)
{
	struct Case
	{
		float height;
		Point3D target;
	};

	const Case cases[] =
	{
		{1.0F, Point3D(6.0F, 0.0F, 0.0F)},           // level with the pad: the body rises exactly the height
		{2.5F, Point3D(-3.0F, 4.0F, 1.5F)},          // a higher target
		{0.5F, Point3D(2.0F, 2.0F, -1.0F)}           // a lower one
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.height);
		JumpPadProperty pad;
		pad.SetJumpHeight(c.height);

		Vector3D velocity;
		ASSERT_TRUE(pad.GetLaunchVelocity(Point3D(0.0F, 0.0F, 0.0F), c.target, &velocity));

		// The flight as the engine's character physics flies it.
		float vz = std::sqrt(-2.0F * K::gravity * c.height);
		float flightTime = 2.0F * vz / -K::gravity;
		FlyingBody body;
		body.SetCharacterState(Point3D(0.0F, 0.0F, 0.0F), velocity);

		Point3D landing = body.GetPosition(flightTime);
		EXPECT_NEAR(landing.x, c.target.x, 1.0e-3F);
		EXPECT_NEAR(landing.y, c.target.y, 1.0e-3F);
		EXPECT_NEAR(landing.z, c.target.z, 1.0e-3F);

		// A level target is reached from the top of an arc exactly the height up.
		if (c.target.z == 0.0F)
		{
			EXPECT_NEAR(body.GetPosition(flightTime * 0.5F).z, c.height, 1.0e-4F);
			EXPECT_NEAR(velocity.z, vz, 1.0e-7F);
		}
	}
}

TEST_F(JumpPadPropertyTest, PadWithoutAPositiveHeightIsGround)
{
	for (float height : {0.0F, -1.0F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		JumpPadProperty pad;
		pad.SetJumpHeight(height);

		Vector3D velocity(7.0F, 7.0F, 7.0F);
		EXPECT_FALSE(pad.GetLaunchVelocity(Point3D(0.0F, 0.0F, 0.0F), Point3D(1.0F, 0.0F, 0.0F), &velocity)) << height;
		EXPECT_EQ(velocity, Vector3D(7.0F, 7.0F, 7.0F));
	}
}

TEST_F(JumpPadPropertyTest, ApplicationRegistersThePadTheSavedPlayerAndTheKillMethod)
{
	EXPECT_EQ(PropertyRegistration::Find('jump'), nullptr);
	{
		ArenaApplication application;

		// The pad is offered for geometry only; the saved player has no label, so the editor never offers it.
		const PropertyRegistration *pad = PropertyRegistration::Find('jump');
		ASSERT_NE(pad, nullptr);
		EXPECT_STREQ(pad->GetPropertyName(), "Jump Pad");
		Geometry floor(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
		Node plain;
		EXPECT_TRUE(pad->ValidNode(&floor));
		EXPECT_FALSE(pad->ValidNode(&plain));
		std::unique_ptr<Property> built(pad->Construct());
		ASSERT_NE(dynamic_cast<JumpPadProperty *>(built.get()), nullptr);

		const PropertyRegistration *saved = PropertyRegistration::Find('play');
		ASSERT_NE(saved, nullptr);
		EXPECT_EQ(saved->GetPropertyName(), nullptr);
		EXPECT_FALSE(saved->ValidNode(&floor));
		std::unique_ptr<Property> restored(Property::Construct('play'));
		EXPECT_NE(restored, nullptr);

		const MethodRegistration *kill = MethodRegistration::Find('kill');
		ASSERT_NE(kill, nullptr);
		EXPECT_STREQ(kill->GetMethodName(), "Kill Character");
		EXPECT_STREQ(kill->GetGroupName(), "Characters");
		EXPECT_EQ(kill->GetMethodFlags(), 0U);
		std::unique_ptr<Method> method(kill->Construct());
		EXPECT_NE(method, nullptr);
	}

	EXPECT_EQ(PropertyRegistration::Find('jump'), nullptr);
	EXPECT_EQ(PropertyRegistration::Find('play'), nullptr);
	EXPECT_EQ(MethodRegistration::Find('kill'), nullptr);
}
