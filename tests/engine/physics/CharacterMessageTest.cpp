// The engine character's own controller messages (0 to 4) and the server's corrections.

#include <cmath>
#include <limits>

#include "physics/C4Character.h"
#include "support/CodeWorldTest.h"
#include "support/MessageTestSession.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	// Controller-message header in a packet: type byte, 16-bit index, message type, 16-bit length.
	constexpr std::size_t kHeaderSize = 6;

	// A character in free space without gravity, which places its node as a module's character does.
	class FloatingCharacter : public CharacterController
	{
		public:

			explicit FloatingCharacter(const Point3D& position) : CharacterController('test', 0.33F, 1.8F, 0, position) {}

			void Move() override
			{
				Premove();
				CharacterController::Move();
			}

			void Travel() override
			{
				Node *node = GetTargetNode();
				if (GetCollisionState() == kCollisionNone) node->SetNodePosition(node->GetSuperNode()->GetInverseWorldTransform() * GetFinalPosition());
				else HandleCollision(GetCollisionData());
			}
	};

	// Sends a message through its wire form into the character, as a receiving machine does.
	bool Deliver(CharacterController *character, const ControllerMessage& message)
	{
		Bytes packet = Packet(message);
		if (packet.size() < kHeaderSize) return (false);

		ControllerMessage *received = character->ConstructMessage(message.GetControllerMessageType());
		if (!received) return (false);

		Decompressor data(packet.data() + kHeaderSize, static_cast<uint32>(packet.size() - kHeaderSize));
		bool valid = ((received->Decompress(data)) && (data.GetRemaining() == 0));
		if (valid) character->ReceiveMessage(received);
		delete received;
		return (valid);
	}

	void ExpectNear(const Vector3D& a, const Vector3D& b, float tolerance = 1.0e-5F)
	{
		EXPECT_NEAR(a.x, b.x, tolerance);
		EXPECT_NEAR(a.y, b.y, tolerance);
		EXPECT_NEAR(a.z, b.z, tolerance);
	}

	class CharacterMessageTest : public TestSupport::CodeWorldTest
	{
		protected:

			FloatingCharacter *AddCharacter(const Point3D& position, const Vector3D& velocity = Vector3D())
			{
				Node *node = new Node;
				FloatingCharacter *character = new FloatingCharacter(position);
				character->SetControllerIndex(3);
				character->SetCharacterState(position, velocity);
				node->SetController(character);
				AddNode(node, position);
				return (character);
			}
	};
}

TEST_F(CharacterMessageTest, StateMessageOnTheWire)
{
	CharacterStateMessage message(kCharacterMessageState, 0x0102, Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.0F, 0.0F, -1.0F));
	EXPECT_EQ(Packet(message), (Bytes{kMessageController, 0x01, 0x02, 0, 0, 24,
		0x3F, 0x80, 0, 0, 0x40, 0x00, 0, 0, 0x40, 0x40, 0, 0,
		0, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0x80, 0, 0}));

	// The body is exactly what a subclass's fields follow; a short or non-finite one is refused.
	Bytes packet = Packet(message);
	CharacterStateMessage copy(kCharacterMessageState, 0);
	Decompressor data(packet.data() + kHeaderSize, static_cast<uint32>(packet.size() - kHeaderSize));
	ASSERT_TRUE(copy.Decompress(data));
	EXPECT_EQ(copy.GetPosition(), Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(copy.GetVelocity(), Vector3D(0.0F, 0.0F, -1.0F));

	Decompressor shortData(packet.data() + kHeaderSize, 20);
	EXPECT_FALSE(copy.Decompress(shortData));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	Bytes bad = Packet(CharacterStateMessage(kCharacterMessageState, 1, Point3D(0.0F, nan, 0.0F), Vector3D()));
	Decompressor badData(bad.data() + kHeaderSize, static_cast<uint32>(bad.size() - kHeaderSize));
	EXPECT_FALSE(copy.Decompress(badData));
}

TEST_F(CharacterMessageTest, EngineMessagesSetTheCharacterOnArrival)
{
	const Point3D p(4.0F, 5.0F, 6.0F);
	const Vector3D v(0.001F, 0.0F, 0.0F);
	const Vector3D motion(0.0F, 0.0002F, 0.0F);

	FloatingCharacter *character = AddCharacter(Point3D(4.5F, 5.0F, 6.0F), Vector3D(0.0F, 0.0F, 0.001F));
	int32 index = character->GetControllerIndex();

	ASSERT_TRUE(Deliver(character, CharacterStateMessage(kCharacterMessageState, index, p, v)));
	EXPECT_EQ(character->GetFinalPosition(), p);
	EXPECT_EQ(character->GetVelocity(character->GetStateTime()), v);

	ASSERT_TRUE(Deliver(character, CharacterMotionMessage(index, p + Vector3D(1.0F, 0.0F, 0.0F), v, motion)));
	EXPECT_EQ(character->GetFinalPosition(), p + Vector3D(1.0F, 0.0F, 0.0F));
	EXPECT_EQ(character->GetMotionVector(), motion);

	ASSERT_TRUE(Deliver(character, CharacterFlagsMessage(index, kCharacterGravity | kCharacterSecondaryDamping)));
	EXPECT_EQ(character->GetCharacterFlags(), kCharacterGravity | kCharacterSecondaryDamping);

	ASSERT_TRUE(Deliver(character, CharacterStateMessage(kCharacterMessageStop, index, p, v)));
	EXPECT_EQ(character->GetFinalPosition(), p);
	EXPECT_EQ(character->GetVelocity(character->GetStateTime()), Vector3D());
	EXPECT_EQ(character->GetMotionVector(), Vector3D());

	// A correction close by takes the velocity at once and the position over the following frames.
	ASSERT_TRUE(Deliver(character, CharacterStateMessage(kCharacterMessageCorrection, index, p + Vector3D(0.25F, 0.0F, 0.0F), v)));
	EXPECT_EQ(character->GetFinalPosition(), p);
	EXPECT_EQ(character->GetVelocity(character->GetStateTime()), v);
	EXPECT_EQ(character->GetCorrectionOffset(), Vector3D(0.25F, 0.0F, 0.0F));

	// Numbers from 5 on are a subclass's; the engine builds nothing for them.
	EXPECT_EQ(character->ConstructMessage(kCharacterMessageBaseCount), nullptr);
}

TEST_F(CharacterMessageTest, CorrectionIsTakenUpOverItsTimeAndAFarOneJumps)
{
	const Vector3D v(0.001F, 0.0F, 0.0F);
	FloatingCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 10.0F), v);
	Frames(3);

	// The server has the character 0.2 further along the same path.
	Point3D server = character->GetFinalPosition() + Vector3D(0.2F, 0.0F, 0.0F);
	character->SetCorrectionState(server, v);

	Frames(1);
	ExpectNear(character->GetFinalPosition(), server + v * 16.0F - Vector3D(0.2F * (1.0F - 16.0F / CharacterController::kCorrectionTime), 0.0F, 0.0F));

	// By the end of the correction time it runs on the server's path exactly, and the node with it.
	Frames(6);
	ExpectNear(character->GetFinalPosition(), server + v * 112.0F);
	EXPECT_EQ(character->GetCorrectionOffset(), Vector3D());
	ExpectNear(character->GetTargetNode()->GetWorldPosition(), character->GetFinalPosition());

	// Far off, the character is put there at once; a non-finite state changes nothing.
	Point3D far(50.0F, 0.0F, 10.0F);
	character->SetCorrectionState(far, Vector3D());
	EXPECT_EQ(character->GetFinalPosition(), far);
	EXPECT_EQ(character->GetCorrectionOffset(), Vector3D());

	character->SetCorrectionState(Point3D(std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F), Vector3D());
	EXPECT_EQ(character->GetFinalPosition(), far);
}

TEST_F(CharacterMessageTest, CorrectionDoesNotCarryTheCharacterThroughAWall)
{
	// A wall whose face is 0.5 ahead of the capsule's centre line; the correction asks for 0.9.
	AddBox(Vector3D(0.5F, -5.0F, -5.0F), Vector3D(1.0F, 5.0F, 15.0F));
	FloatingCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 5.0F));
	character->SetCorrectionState(Point3D(0.9F, 0.0F, 5.0F), Vector3D());

	Frames(10);
	EXPECT_LE(character->GetFinalPosition().x, 0.5F - character->GetCapsuleRadius() + 1.0e-3F);
	EXPECT_GT(character->GetFinalPosition().x, 0.1F);
}
