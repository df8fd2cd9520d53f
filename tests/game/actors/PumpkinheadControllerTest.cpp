// The pumpkin head in the arena with the local player's soldier: waking, chasing, throwing, dying and what a save
// keeps of it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "world/C4Packing.h"
#include "world/C4Registration.h"
#include "support/SoldierTestWorld.h"

#include "game/actors/PumpkinheadController.h"
#include "game/weapons/FireballController.h"

using namespace C4;

namespace
{
	// Places a pumpkin head, and where needed a soldier, in a small arena, steps the game frame by
	// frame, and checks the monster's states, timers, throws, death and saved bytes. The fixture
	// registers the entity types before a test asks for one, and RunFrames moves time on by 16 ms
	// a frame, which is how the frame counts below are worked out. Tests that loop over cases
	// restart the arena, so no monster, timer or fireball count carries over. The save tests pack
	// a monster into a byte vector and unpack it into a new controller, which some of them attach
	// to a second entity with its own controller index.
	class PumpkinheadControllerTest : public SoldierTest::SoldierWorldTest
	{
		protected:

			std::unique_ptr<EntityRegistration> pumpkinheadEntity, fireballEntity, handlessEntity;

			void SetUp() override
			{
				SoldierWorldTest::SetUp();
				Register();
			}

			void Register()
			{
				pumpkinheadEntity = std::make_unique<EntityRegistration>(kControllerPumpkinhead, "model/Pumpkinhead/Pumpkinhead", 0, kControllerPumpkinhead);
				fireballEntity = std::make_unique<EntityRegistration>(kControllerFireball, "model/Fireball/Fireball");
				// The pumpkin head's controller on a plain ball model, which gives it no hand to
				// find.
				handlessEntity = std::make_unique<EntityRegistration>('hdls', "model/Ball", 0, kControllerPumpkinhead);
			}

			void TearDown() override
			{
				// The application is destroyed while the registrations still stand; the base class
				// finishes last.
				application.reset();
				pumpkinheadEntity.reset();
				fireballEntity.reset();
				handlessEntity.reset();
				SoldierWorldTest::TearDown();
			}

			// A fresh engine and arena with the same registrations.
			void Restart()
			{
				RestartArena();
				Register();
			}

			PumpkinheadController *AddPumpkinhead(const Point3D& position, Type entityType = kControllerPumpkinhead)
			{
				Entity *entity = Entity::Get(entityType);
				if (!entity) return (nullptr);

				Zone *zone = world->FindZone(position);
				// The node's position is relative to its zone, so the world position goes through
				// the zone's inverse transform first.
				entity->SetNodePosition(zone->GetInverseWorldTransform() * position);
				zone->AppendNewSubnode(entity);
				PumpkinheadController *pumpkinhead = dynamic_cast<PumpkinheadController *>(entity->GetController());
				// The index comes from the world once the entity is in it; BodyGone later finds
				// the controller by this number.
				if (pumpkinhead) pumpkinhead->SetControllerIndex(world->NewControllerIndex());
				return (pumpkinhead);
			}

			// Wakes it as a trigger would and runs until it has stood up and is ready.
			void WakeUp(PumpkinheadController *pumpkinhead)
			{
				pumpkinhead->Wake();
				// 100 frames are 1600 ms.
				RunFrames(100);
			}

			// Whether the body with the controller index has gone: hidden, and asleep for good.
			bool BodyGone(int32 index) const
			{
				const PumpkinheadController *body = dynamic_cast<const PumpkinheadController *>(world->GetController(index));
				// The controller stays in the world after the body has gone, so a missing
				// controller counts as false here. All three signs must agree: the removed state,
				// the disabled node and the sleeping controller.
				return ((body) && (body->Removed()) && (!body->GetTargetNode()->Enabled()) && ((body->GetControllerFlags() & kControllerAsleep) != 0));
			}

			int32 FireballCount() const
			{
				int32 count = 0;
				for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					if (controller->GetControllerType() == kControllerFireball) count++;
				}

				return (count);
			}

			int32 FireballsMade() const
			{
				// Reads how many were created, not how many exist, so a fireball that has already
				// burst still counts. The tests expect 0 before a throw although the hand carries
				// a fireball node, so that node must not show up in this number. No entry at all
				// means none was made.
				const WorldStatistics::NodeCount *count = world->GetStatistics().FindNodeCount(kNodeEntity, kControllerFireball);
				return ((count) ? count->created : 0);
			}
	};
}

TEST_F(PumpkinheadControllerTest, SleepsUntilWokenThenStandsUpAndIsReady)
{
	// Four units apart along x, with the fighter on the positive side, so facing it means azimuth
	// 0.
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	ASSERT_NE(AddSoldier(Point3D(-1.0F, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
	// Health is fixed point with 16 fraction bits: 100 is stored as 6553600.
	EXPECT_EQ(pumpkinhead->GetHealth(), 100 << 16);
	EXPECT_NE(pumpkinhead->GetHand(), nullptr);
	ASSERT_NE(pumpkinhead->GetHeldFireball(), nullptr);
	// The fireball in the hand exists from the start but stays hidden until a throw.
	EXPECT_FALSE(pumpkinhead->GetHeldFireball()->Enabled());

	RunFrames(30);
	EXPECT_EQ(pumpkinhead->GetAIState(), kPumpkinheadAsleep);
	EXPECT_TRUE(pumpkinhead->GetControllerFlags() & kControllerAsleep);

	WakeUp(pumpkinhead);
	EXPECT_EQ(pumpkinhead->GetAIState(), kPumpkinheadActive);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);
	EXPECT_NEAR(pumpkinhead->GetAzimuth(), 0.0F, 1.0e-3F) << "it faces the fighter";

	// A second Preprocess of the same node adds no second fireball to the hand.
	Entity *held = pumpkinhead->GetHeldFireball();
	pumpkinhead->Preprocess();
	EXPECT_EQ(pumpkinhead->GetHeldFireball(), held);
	EXPECT_EQ(pumpkinhead->GetHand()->GetSubnodeCount(), 1);
}

TEST_F(PumpkinheadControllerTest, ChasesOnlyAFighterFartherThanTen)
{
	struct Row
	{
		float distance;
		bool runs;
	};

	// Ten itself is the edge case: at exactly 10 the monster must stay where it is.
	for (const Row& row : {Row{9.0F, false}, Row{10.0F, false}, Row{11.0F, true}})
	{
		SCOPED_TRACE(row.distance);
		Restart();
		PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-8.0F, -6.0F, 0.0F));
		ASSERT_NE(pumpkinhead, nullptr);
		ASSERT_NE(AddSoldier(Point3D(-8.0F + row.distance, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
		pumpkinhead->Wake();

		bool ran = false;
		float groundMotion = 0.0F;
		// 200 frames, or 3200 ms, must be enough to stand up and, from 11 units, to run and stop
		// again. The state is sampled after every frame because the run is over by the time the
		// loop ends.
		for (int frame = 0; frame < 200; frame++)
		{
			RunFrames(1);
			if (pumpkinhead->GetCharacterState() != kPumpkinheadRun) continue;

			ran = true;
			// Only a run on the ground counts; the last such value is kept for the check below.
			if (pumpkinhead->GetCharacterFlags() & kCharacterGround) groundMotion = Magnitude(pumpkinhead->GetMotionVector());
		}

		EXPECT_EQ(ran, row.runs);
		EXPECT_NE(pumpkinhead->GetCharacterState(), kPumpkinheadRun);
		if (row.runs)
		{
			EXPECT_NEAR(groundMotion, 0.00008F, 1.0e-7F);
			EXPECT_LT(pumpkinhead->GetTargetDistance(), 10.0F) << "it stops once within ten";
		}
		else
		{
			EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);
			EXPECT_EQ(pumpkinhead->GetThrowTimer(), 0) << "never armed, so it never throws";
		}
	}
}

TEST_F(PumpkinheadControllerTest, ThrowsAtAFighterInSightAndNotThroughAWall)
{
	for (bool wall : {false, true})
	{
		SCOPED_TRACE(wall);
		Restart();
		// The wall stands between the two, who face each other along y = −6, and reaches 3.5 units
		// to either side of that line. A monster that runs at the fighter is held up at about x =
		// −4, some 12 units away, so being too near is not what keeps it from throwing.
		if (wall) AddBox(Point3D(-4.0F, -9.5F, 0.0F), Point3D(-3.5F, -2.5F, 6.0F));
		PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-8.0F, -6.0F, 0.0F));
		ASSERT_NE(pumpkinhead, nullptr);
		ASSERT_NE(AddSoldier(Point3D(8.0F, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
		WakeUp(pumpkinhead);
		EXPECT_GT(pumpkinhead->GetThrowTimer(), 0);

		bool held = false;
		// Stops at the first fireball, so one throw gives exactly 1; behind the wall all 600
		// frames, 9600 ms, must pass without any.
		for (int frame = 0; (frame < 600) && (FireballsMade() == 0); frame++)
		{
			RunFrames(1);
			// Collected over all frames, since the hand is empty again by the frame in which the
			// fireball is released.
			held |= ((pumpkinhead->GetHeldFireball()) && (pumpkinhead->GetHeldFireball()->Enabled()));
		}

		EXPECT_EQ(FireballsMade(), (wall) ? 0 : 1);
		EXPECT_EQ(held, !wall) << "the hand shows the fireball only while throwing";
		if (!wall)
		{
			EXPECT_FALSE(pumpkinhead->GetHeldFireball()->Enabled());
			EXPECT_EQ(pumpkinhead->GetAIState(), kPumpkinheadActive);
		}
	}
}

TEST_F(PumpkinheadControllerTest, ThrowsOnlyAtAFighterWithinTwentyFive)
{
	struct Row
	{
		float distance;
		bool throws;
	};

	// Along y = −1 through both doorways, in sight all the way. The monster runs at the fighter while it decides:
	// from 49 units away it is still beyond 25 when its first throw timer has run out and a throw would be over.
	for (const Row& row : {Row{22.0F, true}, Row{49.0F, false}})
	{
		SCOPED_TRACE(row.distance);
		Restart();
		PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(24.0F - row.distance, -1.0F, 0.0F));
		ASSERT_NE(pumpkinhead, nullptr);
		ASSERT_NE(AddSoldier(Point3D(24.0F, -1.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
		WakeUp(pumpkinhead);

		float nearest = row.distance;
		int32 timer = pumpkinhead->GetThrowTimer();
		// −1 until the throw timer has run out once, then a countdown of frames; 0 ends the loop.
		int after = -1;
		for (int frame = 0; (frame < 600) && (after != 0) && (FireballsMade() == 0); frame++)
		{
			RunFrames(1);
			nearest = std::fmin(nearest, pumpkinhead->GetTargetDistance());
			// The timer only falls while it runs, so a rise between two frames means that it ran
			// out and was set again, which is the moment of decision. The 90 frames that follow,
			// 1440 ms, leave time for a throw begun at that moment to release its fireball.
			if ((after < 0) && (pumpkinhead->GetThrowTimer() > timer)) after = 90;
			else if (after > 0) after--;
			timer = pumpkinhead->GetThrowTimer();
		}

		EXPECT_EQ(FireballsMade(), (row.throws) ? 1 : 0);
		if (!row.throws)
		{
			// Without this the far case could pass merely because the monster never came to
			// decide.
			EXPECT_EQ(after, 0) << "it decided";
			EXPECT_GT(nearest, 25.0F) << "out of range all the while";
		}
	}
}

TEST_F(PumpkinheadControllerTest, ReleaseSpeedGoesUpAndForwardAtAnyDistance)
{
	// At 11 units it rises at 500 |g| and comes down a unit short, 1000 ms later.
	Vector3D v = PumpkinheadController::GetReleaseVelocity(11.0F, 0.0F);
	EXPECT_NEAR(v.z, 500.0F * -K::gravity, 1.0e-7F);
	// Landing a unit short of 11 leaves 10 units to cover in 1000 ms, hence 0.01 units per
	// millisecond.
	EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 0.01F, 1.0e-6F);
	// The throw goes slightly to the side: 0.33 units over those 10, about 0.033 radians from the
	// given azimuth of 0.
	EXPECT_NEAR(std::atan2(v.y, v.x), std::atan(0.33F / 10.0F), 1.0e-5F);

	// Less a unit, these distances leave 0.5, 0, −1, −4 and NaN, yet the fireball must still go up
	// and forward. A NaN in the result fails as well, because it compares false with everything.
	for (float distance : {1.5F, 1.0F, 0.0F, -3.0F, std::nanf("")})
	{
		Vector3D near = PumpkinheadController::GetReleaseVelocity(distance, 0.0F);
		EXPECT_GT(near.z, 0.0F) << distance;
		EXPECT_GT(near.x, 0.0F) << distance;
	}
}

TEST_F(PumpkinheadControllerTest, DeathIsFinalAndTheBodyGoesAfterTenSeconds)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	ASSERT_NE(AddSoldier(Point3D(-1.0F, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
	WakeUp(pumpkinhead);
	// Taken while the monster lives, to look its controller up in the world at the end.
	int32 index = pumpkinhead->GetControllerIndex();

	EXPECT_TRUE(pumpkinhead->Damage(60 << 16, 0));
	// 60 and 60 against a health of 100: the second hit kills, and still reports that it did
	// damage.
	EXPECT_TRUE(pumpkinhead->Damage(60 << 16, 0));
	RunFrames(1);
	ASSERT_TRUE(pumpkinhead->Dead());
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadDeath);
	EXPECT_EQ(pumpkinhead->GetColliderKind(), kColliderDeadBody);
	EXPECT_EQ(pumpkinhead->GetExclusionMask(), kColliderDeadExclusionMask);

	// After death: no damage, no second death, no waking, no throw.
	int32 health = pumpkinhead->GetHealth();
	RunFrames(100);
	int32 timer = pumpkinhead->GetDeathTimer();
	EXPECT_FALSE(pumpkinhead->Damage(10 << 16, 0));
	pumpkinhead->Kill(0);
	pumpkinhead->Wake();
	// Handed straight to the controller, as if the message had arrived; the temporary pointer
	// frees it once the call is over.
	pumpkinhead->ReceiveMessage(std::unique_ptr<ControllerMessage>(pumpkinhead->ConstructMessage(kPumpkinheadMessageThrow)).get());
	RunFrames(1);
	EXPECT_EQ(pumpkinhead->GetHealth(), health);
	// Exactly one frame has passed, so neither Kill nor Wake has started the countdown anew.
	EXPECT_EQ(pumpkinhead->GetDeathTimer(), timer - 16);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadDeath);

	// 625 frames make 10000 ms. With the 1, 100 and 1 already run this comes to 627 frames, or
	// 10032 ms, just past the limit.
	RunFrames(10000 / 16 - 100);
	EXPECT_TRUE(BodyGone(index));
}

TEST_F(PumpkinheadControllerTest, KilledInItsSleepItStillFallsAndGoes)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	int32 index = pumpkinhead->GetControllerIndex();
	// No Wake and no fighter: death has to rouse the sleeping controller by itself, or the
	// countdown would never run.
	pumpkinhead->Kill(0);
	RunFrames(1);
	EXPECT_TRUE(pumpkinhead->Dead());
	RunFrames(10000 / 16 + 2);
	EXPECT_TRUE(BodyGone(index));
}

TEST_F(PumpkinheadControllerTest, AGoneBodyIsStillGoneWhenRestored)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	pumpkinhead->Kill(0);
	RunFrames(10000 / 16 + 2);
	ASSERT_TRUE(BodyGone(pumpkinhead->GetControllerIndex()));

	std::vector<uint8> bytes;
	Packer packer(&bytes);
	pumpkinhead->Pack(packer, 0);
	PumpkinheadController *restored = new PumpkinheadController;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(restored->Unpack(unpacker, 0));
	Entity *entity = Entity::Get(kControllerPumpkinhead);
	ASSERT_NE(entity, nullptr);
	// The first body is still in the world under its own index, so the restored one needs another.
	restored->SetControllerIndex(world->NewControllerIndex());
	// Attached before the entity joins the world, so that entering it already works on the
	// restored state.
	entity->SetController(restored);
	entity->SetNodePosition(Point3D(-5.0F, 6.0F, 0.0F));
	world->FindZone(Point3D(-5.0F, 6.0F, 0.0F))->AppendNewSubnode(entity);
	// No frame has run since the entity was added: the body must be hidden and asleep from the
	// start, not after another countdown.
	EXPECT_TRUE(BodyGone(restored->GetControllerIndex()));
	restored->Wake();
	RunFrames(2);
	EXPECT_TRUE(BodyGone(restored->GetControllerIndex())) << "nothing raises it";
}

TEST_F(PumpkinheadControllerTest, AModelWithoutAHandStillThrows)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-8.0F, -6.0F, 0.0F), 'hdls');
	ASSERT_NE(pumpkinhead, nullptr);
	EXPECT_EQ(pumpkinhead->GetHand(), nullptr);
	EXPECT_EQ(pumpkinhead->GetHeldFireball(), nullptr);
	ASSERT_NE(AddSoldier(Point3D(8.0F, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
	pumpkinhead->Wake();
	// 700 frames instead of 600, as the 100 that WakeUp would have run are included.
	for (int frame = 0; (frame < 700) && (FireballsMade() == 0); frame++) RunFrames(1);
	EXPECT_EQ(FireballsMade(), 1);
}

TEST_F(PumpkinheadControllerTest, ASavedMonsterIsNeitherHealedNorRaised)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	ASSERT_NE(AddSoldier(Point3D(-1.0F, -6.0F, 0.0F), 0.0F, LocalPlayer()), nullptr);
	WakeUp(pumpkinhead);
	EXPECT_TRUE(pumpkinhead->Damage(30 << 16, 0));

	auto roundTrip = [](const PumpkinheadController& from, PumpkinheadController *to)
	{
		std::vector<uint8> bytes;
		Packer packer(&bytes);
		from.Pack(packer, 0);
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		// True only if Unpack accepts the data and reads it to the last byte, so a field written
		// but not read shows up here.
		return ((to->Unpack(unpacker, 0)) && (unpacker.GetRemaining() == 0));
	};

	PumpkinheadController wounded;
	ASSERT_TRUE(roundTrip(*pumpkinhead, &wounded));
	EXPECT_EQ(wounded.GetHealth(), 70 << 16);
	EXPECT_EQ(wounded.GetAIState(), kPumpkinheadActive);

	pumpkinhead->Kill(0);
	// 50 frames take 800 ms off the countdown, so a timer that started over on restore would
	// differ.
	RunFrames(50);
	PumpkinheadController body;
	ASSERT_TRUE(roundTrip(*pumpkinhead, &body));
	EXPECT_TRUE(body.Dead());
	EXPECT_EQ(body.GetDeathTimer(), pumpkinhead->GetDeathTimer());

	// A restored body keeps its countdown and still goes.
	Entity *entity = Entity::Get(kControllerPumpkinhead);
	ASSERT_NE(entity, nullptr);
	PumpkinheadController *restored = new PumpkinheadController;
	ASSERT_TRUE(roundTrip(*pumpkinhead, restored));
	restored->SetControllerIndex(world->NewControllerIndex());
	entity->SetController(restored);
	entity->SetNodePosition(Point3D(-5.0F, 6.0F, 0.0F));
	world->FindZone(Point3D(-5.0F, 6.0F, 0.0F))->AppendNewSubnode(entity);
	EXPECT_TRUE(restored->Dead());
	EXPECT_EQ(restored->GetDeathTimer(), pumpkinhead->GetDeathTimer());
	EXPECT_EQ(restored->GetColliderKind(), kColliderDeadBody);
	int32 index = restored->GetControllerIndex();
	// About 9200 ms were left, or 575 frames; 625 cover that with room to spare.
	RunFrames(10000 / 16);
	EXPECT_TRUE(BodyGone(index));

	// Values no save of ours holds are refused.
	std::vector<uint8> bytes;
	Packer packer(&bytes);
	body.Pack(packer, 0);
	std::vector<uint8> marker;
	Packer markerPacker(&marker);
	// Packs just the header of the monster's own chunk, to find where it starts behind whatever is
	// written before it. If the chunk's size changes, the search fails and the offsets below need
	// another look.
	markerPacker << ChunkLayout{'PMKN', 32};
	auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
	ASSERT_NE(at, bytes.end());
	// Past the 8 byte header, the AI state is the fourth 32-bit field. Four equal bytes give
	// 0x7F7F7F7F in either byte order.
	std::fill(at + 8 + 12, at + 8 + 16, static_cast<uint8>(0x7F));       // the AI state
	PumpkinheadController refused;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	EXPECT_FALSE(refused.Unpack(unpacker, 0));
}

TEST_F(PumpkinheadControllerTest, ARestoredMonsterOfAnyHealthTakesItsNextHit)
{
	PumpkinheadController *pumpkinhead = AddPumpkinhead(Point3D(-5.0F, -6.0F, 0.0F));
	ASSERT_NE(pumpkinhead, nullptr);
	WakeUp(pumpkinhead);
	std::vector<uint8> bytes;
	Packer packer(&bytes);
	pumpkinhead->Pack(packer, 0);
	std::vector<uint8> marker;
	Packer markerPacker(&marker);
	markerPacker << ChunkLayout{'PMKN', 32};
	auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
	ASSERT_NE(at, bytes.end());

	// Saved alive with any health: none above what it starts with, and a hit still lowers it.
	const int32 full = 100 << 16;
	const int32 values[] = {std::numeric_limits<int32>::min(), -1, 0, 1, full, full + 1, std::numeric_limits<int32>::max()};
	for (int32 health : values)
	{
		// Health is the first field after the 8 byte header. The same buffer is patched in place
		// for each value, so the iterator stays valid.
		std::memcpy(&*(at + 8), &health, 4);
		PumpkinheadController restored;
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(restored.Unpack(unpacker, 0)) << health;
		int32 before = restored.GetHealth();
		EXPECT_LE(before, full) << health;
		// A restore may limit the value but not change its side: what was above zero stays above,
		// the rest stays at or below.
		EXPECT_EQ(before > 0, health > 0) << health;
		EXPECT_TRUE(restored.Damage(50 << 16, 0)) << health;
		// For the smallest int32 this can hold only if the restore raised it, since no value lies
		// below it and the subtraction would overflow.
		EXPECT_LT(restored.GetHealth(), before) << health;
	}
}
