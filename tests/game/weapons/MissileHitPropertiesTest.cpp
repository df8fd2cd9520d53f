// What a projectile's hit on level geometry does to the scenery that owns it: a pendulum is pushed by the projectile's
// velocity at the contact times its impulse, and a secret door opens; each shot is fired and hits as in play.

#include <cmath>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "world/C4Marker.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/PendulumController.h"
#include "MissileTestSupport.h"

using namespace C4;
using namespace MissileTest;

namespace
{
	// Every shot flies along +x at this speed from x = 5, under gravity aimed to cross its start height where it
	// reaches the face of the target at x = 7.7.
	constexpr float kShotSpeed = 0.02F;
	constexpr float kShotStartX = 5.0F;
	constexpr float kFaceX = 7.7F;
	constexpr float kHeight = 2.0F;

	struct Shot
	{
		const char *name;
		int32 subtype;
		float radius;
		float impulse;
		bool gravity;
	};

	const Shot shots[] =
	{
		{"blast", kCreateBlast, 0.05F, 10.0F, false},
		{"reflecting blast", kCreateReflectingBlast, 0.05F, 10.0F, false},
		{"grenade", kCreateGrenade, 0.075F, 5.0F, true},
		{"rocket", kCreateRocket, 0.12F, 100.0F, false},
		{"plasma", kCreatePlasma, 0.1F, 40.0F, false},
		{"fireball", kCreateFireball, 0.075F, 50.0F, true}
	};

	class MissileHitPropertiesTest : public MissileWorldTest
	{
		protected:

			// A pendulum hanging from (x, y, 5) with its bob box 0.6 across at (x, y, 2); below it, when asked, a secret
			// door that carries the bob box up by 3 when it opens.
			PendulumController *AddPendulum(float y, DoorController **door = nullptr)
			{
				PendulumController *pendulum = new PendulumController;
				pendulum->SetControllerIndex(world->NewControllerIndex());
				Node *node = new Node;
				node->SetNodePosition(Point3D(kFaceX + 0.3F, y, 0.0F));
				node->SetController(pendulum);
				node->AppendSubnode(Locator('cent', Point3D(0.0F, 0.0F, 5.0F)));
				node->AppendSubnode(Locator('mass', Point3D(0.0F, 0.0F, kHeight)));

				Node *parent = node;
				if (door)
				{
					*door = NewDoor(node, Point3D(0.0F, 0.0F, 0.0F), true);
					parent = (*door)->GetTargetNode();
				}

				parent->AppendSubnode(new Geometry(Vector3D(-0.3F, -0.3F, kHeight - 0.3F), Vector3D(0.3F, 0.3F, kHeight + 0.3F)));
				world->GetRootNode()->AppendNewSubnode(node);
				return (pendulum);
			}

			// A door panel 1.2 wide and 3 high whose face is at x = 7.7, opening upward by 3.
			DoorController *AddDoor(float y, bool secret)
			{
				Node *holder = new Node;
				holder->SetNodePosition(Point3D(kFaceX + 0.1F, y, 0.0F));
				DoorController *door = NewDoor(holder, Point3D(0.0F, 0.0F, 0.0F), secret);
				door->GetTargetNode()->AppendSubnode(new Geometry(Vector3D(-0.1F, -0.6F, 0.0F), Vector3D(0.1F, 0.6F, 3.0F)));
				world->GetRootNode()->AppendNewSubnode(holder);
				return (door);
			}

			// Fires a shot at height 2 along the line y and runs frames until it has struck: it is gone, or it comes
			// back (the reflecting blast and the grenade); then one more frame for the messages of the hit.
			void Fire(const Shot& shot, float y)
			{
				// Under gravity the shot rises as much as it will have fallen when its front reaches the face.
				float t = (kFaceX - shot.radius - kShotStartX) / kShotSpeed;
				float vz = (shot.gravity) ? 4.9e-6F * t : 0.0F;
				MissileController *missile = Launch(shot.subtype, Point3D(kShotStartX, y, kHeight), Vector3D(kShotSpeed, 0.0F, vz));
				ASSERT_NE(missile, nullptr);
				int32 index = missile->GetControllerIndex();

				bool struck = false;
				for (int frame = 0; (frame < 40) && (!struck); frame++)
				{
					RunFrames(1);
					struck = ((!world->GetController(index)) || (!(missile->GetVelocity(missile->GetPathTime()).x > 0.0F)));
				}

				EXPECT_TRUE(struck);
				RunFrames(1);
			}

		private:

			static LocatorMarker *Locator(Type type, const Point3D& position)
			{
				LocatorMarker *marker = new LocatorMarker(type);
				marker->SetNodePosition(position);
				return (marker);
			}

			// A door node below a parent at a position in its space, closed there and open 3 above; it blocks no
			// portal, so the rest of the world is left as it was.
			DoorController *NewDoor(Node *parent, const Point3D& position, bool secret)
			{
				Node *open = new Node;
				open->SetNodePosition(position + Vector3D(0.0F, 0.0F, 3.0F));
				Node *closed = new Node;
				closed->SetNodePosition(position);
				parent->AppendSubnode(open);
				parent->AppendSubnode(closed);

				DoorController *door = new DoorController;
				EXPECT_EQ(ApplySettingText(door, 'SCRT', (secret) ? "1" : "0"), kEngineOkay);
				EXPECT_EQ(ApplySettingText(door, 'BLCK', "0"), kEngineOkay);
				door->SetControllerIndex(world->NewControllerIndex());
				Node *node = new Node;
				node->SetNodePosition(position);
				node->SetController(door);
				node->SetConnectedNode(kConnectorDoorOpen, open);
				node->SetConnectedNode(kConnectorDoorClosed, closed);
				parent->AppendSubnode(node);
				return (door);
			}
	};
}

TEST_F(MissileHitPropertiesTest, AHitPushesAPendulumByTheShotsImpulse)
{
	float y = -4.5F;
	for (const Shot& shot : shots)
	{
		SCOPED_TRACE(shot.name);
		y += 1.5F;
		PendulumController *pendulum = AddPendulum(y);
		RunFrames(1);
		ASSERT_TRUE(pendulum->Swingable());
		const Point3D bob = pendulum->GetTargetNode()->GetLastSubnode()->GetWorldPosition();

		Fire(shot, y);

		// The push at the surface point (7.7, y, 2), 0.3 beside and 3 below the pivot, of a pendulum of length 3 and
		// mass 1: the lever factor k = |point − pivot|² / 3², the new rate about y −(0.02 × impulse) × k, so an
		// amplitude of that over the length; nothing about x, since the shot has no sideways velocity.
		float k = (0.3F * 0.3F + 3.0F * 3.0F) / 9.0F;
		float expected = -kShotSpeed * shot.impulse * k / 3.0F;
		const Vector2D& amplitude = pendulum->GetSwingAmplitude();
		EXPECT_NEAR(amplitude.x, expected, std::fabs(expected) * 0.01F);
		EXPECT_EQ(amplitude.y, 0.0F);

		// And it swings away from the shot.
		RunFrames(10);
		EXPECT_GT(pendulum->GetTargetNode()->GetLastSubnode()->GetWorldPosition().x, bob.x + 0.01F);
		delete pendulum->GetTargetNode();
	}
}

TEST_F(MissileHitPropertiesTest, AHitOpensASecretDoorOnly)
{
	float y = -4.5F;
	for (bool secret : {true, false})
	{
		for (const Shot& shot : shots)
		{
			SCOPED_TRACE(shot.name);
			SCOPED_TRACE((secret) ? "secret door" : "plain door");
			y += 0.75F;
			DoorController *door = AddDoor(y, secret);
			RunFrames(1);
			ASSERT_EQ(door->GetDoorState(), kDoorClosed);

			Fire(shot, y);
			RunFrames(1);
			EXPECT_EQ(door->GetDoorState(), (secret) ? kDoorOpening : kDoorClosed);
			delete door->GetTargetNode()->GetSuperNode();
		}
	}
}

TEST_F(MissileHitPropertiesTest, ASecretDoorOnAPendulumIsPushedAndOpens)
{
	DoorController *door = nullptr;
	PendulumController *pendulum = AddPendulum(0.0F, &door);
	RunFrames(1);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);
	Node *box = door->GetTargetNode()->GetLastSubnode();
	EXPECT_NE(box->GetProperty(kPropertyPendulum), nullptr);
	EXPECT_NE(box->GetProperty(kPropertySecretDoor), nullptr);

	Fire(shots[0], 0.0F);
	EXPECT_LT(pendulum->GetSwingAmplitude().x, 0.0F);
	EXPECT_EQ(door->GetDoorState(), kDoorOpening);
}
