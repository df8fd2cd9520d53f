// The projectiles in a running world: what each is made of, what becomes of it when it strikes something, the
// fireball's splash, the blaster's reflections and the state a saved projectile keeps.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PackTestSupport.h"

#include "core/C4Engine.h"
#include "core/C4Text.h"
#include "effects/C4Light.h"
#include "physics/C4Projectile.h"
#include "world/C4Packing.h"
#include "support/UserFolder.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/SparksParticleSystem.h"
#include "MissileTestSupport.h"

#include "game/actors/SoldierController.h"
#include "game/world/ArenaPlayer.h"

using namespace C4;
using namespace MissileTest;

namespace
{
	using PackTest::Bytes;
	using PackTest::Pack;
	using PackTest::Unpack;

	// Gives the tests below one shared pattern on top of the inherited world and helpers. A test
	// launches a projectile, steps the world in 16 ms frames and then judges by what is left:
	// whether the world still finds the controller index, what the target recorded and how far the
	// effect counts rose. A projectile that has ended is gone together with its controller, so the
	// index is read while the shot is alive and the old pointer is not used until the world
	// confirms it.
	class MissileControllerTest : public MissileWorldTest
	{
	};
}

// The five are launched a unit apart in y so that they do not meet. The table is filled after the
// last launch because its rows hold the pointers, and those are checked for null first.
TEST_F(MissileControllerTest, EachProjectileIsMadeOfItsNumbers)
{
	struct Row
	{
		const char *name;
		MissileController *missile;
		float radius;
		uint32 flags;
		float impulse;
		int32 lifetime;
		int32 shooterKey;
		ColorRGB lightColor;
		// Zero marks a projectile without a light; the loop then expects to find none and skips
		// the light checks.
		float lightRange;
	};

	const Point3D start(6.0F, 0.0F, 2.0F);
	const Vector3D still(0.0F, 0.0F, 0.0F);
	BlastController *blast = LaunchBlast(false, start, still, -1);
	// Each launch uses up one frame, so the order of these five calls decides the lifetimes
	// expected at the end. Moving or adding a launch changes those numbers.
	PlasmaController *plasma = LaunchPlasma(start + Vector3D(0.0F, 1.0F, 0.0F), still, 5);
	FireballController *fireball = LaunchFireball(start + Vector3D(0.0F, -1.0F, 0.0F), still);
	GrenadeController *grenade = LaunchGrenade(start + Vector3D(0.0F, 2.0F, 0.0F), Vector3D(0.01F, 0.0F, 0.0F), 3);
	RocketController *rocket = LaunchRocket(start + Vector3D(0.0F, -2.0F, 0.0F), Vector3D(0.0F, 0.001F, 0.0F), 4);
	ASSERT_NE(grenade, nullptr);
	ASSERT_NE(rocket, nullptr);
	ASSERT_NE(blast, nullptr);
	ASSERT_NE(plasma, nullptr);
	ASSERT_NE(fireball, nullptr);

	const Row rows[] =
	{
		{"blast", blast, 0.05F, 0, 10.0F, blast->GetLifetime(), -1, ColorRGB(1.0F, 1.0F, 0.2F), 4.0F},
		{"plasma", plasma, 0.1F, 0, 40.0F, plasma->GetLifetime(), 5, ColorRGB(0.5F, 1.0F, 0.25F), 4.0F},
		{"fireball", fireball, 0.075F, kProjectileGravity, 50.0F, fireball->GetLifetime(), 0, ColorRGB(1.0F, 0.5F, 0.1F), 5.0F},
		{"grenade", grenade, 0.075F, kProjectileGravity, 5.0F, grenade->GetLifetime(), 3, ColorRGB(), 0.0F},
		{"rocket", rocket, 0.12F, 0, 100.0F, rocket->GetLifetime(), 4, ColorRGB(1.0F, 0.5F, 0.1F), 5.0F}
	};

	for (const Row& row : rows)
	{
		EXPECT_EQ(row.missile->GetColliderRadius(), row.radius) << row.name;
		EXPECT_EQ(row.missile->GetProjectileFlags(), row.flags) << row.name;
		EXPECT_EQ(row.missile->GetImpulse(), row.impulse) << row.name;
		EXPECT_EQ(row.missile->GetShooterKey(), row.shooterKey) << row.name;
		EXPECT_EQ(row.missile->GetExclusionMask(), 0x1A000U) << row.name;
		EXPECT_EQ(row.missile->GetColliderKind(), kColliderProjectile) << row.name;

		const Light *light = nullptr;
		// Only direct subnodes of the projectile's node are looked at. If there were several
		// lights the last would be the one checked.
		for (Node *node = row.missile->GetTargetNode()->GetFirstSubnode(); node; node = node->GetNextSubnode())
		{
			if (node->GetNodeType() == kNodeLight) light = static_cast<const Light *>(node);
		}

		// The grenade carries no light.
		if (row.lightRange == 0.0F)
		{
			EXPECT_EQ(light, nullptr) << row.name;
			// Without this the null light would fail the assertion below and end the test before
			// the later rows.
			continue;
		}

		ASSERT_NE(light, nullptr) << row.name;
		EXPECT_EQ(light->GetLightColor(), row.lightColor) << row.name;
		EXPECT_EQ(light->GetLightRange(), row.lightRange) << row.name;
		EXPECT_EQ(light->GetNodeFlags(), 5U) << row.name;
		EXPECT_EQ(light->GetLightFlags(), 2U) << row.name;
	}

	// The lifetimes, counted down on the server from the frame that built each.
	EXPECT_EQ(blast->GetLifetime(), 4000 - 16 * 5);
	// The plasma was launched second, so four frames have counted down: 6000 - 64 = 5936. The
	// blast before it has had five (3920) and the rocket, launched last, only one (9984).
	EXPECT_EQ(plasma->GetLifetime(), 6000 - 16 * 4);
	EXPECT_EQ(fireball->GetLifetime(), 10000 - 16 * 3);
	EXPECT_EQ(grenade->GetLifetime(), 10000 - 16 * 2);
	EXPECT_EQ(rocket->GetLifetime(), 10000 - 16);
	EXPECT_EQ(grenade->GetBounceCount(), 0);
	EXPECT_NE(grenade->GetTrail(), nullptr);
	EXPECT_NE(rocket->GetTrail(), nullptr);
	EXPECT_NE(blast->GetTrail(), nullptr);
	EXPECT_NE(fireball->GetTrail(), nullptr);
}

// Runs one plain blast against each kind of obstacle in a lane of its own, and tells the outcomes
// apart by the effect made: 'blex' for an explosion, 'blud' for a burst. A character that refuses
// the damage counts as a hard surface, so the shot explodes on it as on a wall.
TEST_F(MissileControllerTest, HitOutcomes)
{
	// Each shot flies along +x at 0.02 per ms from x = 4 towards what stands at x = 6.
	enum Outcome
	{
		kExplodes,
		kBursts
	};

	struct Row
	{
		const char *name;
		int kind;               // 0 wall, 1 character that takes damage, 2 one that refuses it, 3 the resting sphere
		Outcome outcome;
		// In 16.16 fixed point, as the actors record it: 8 << 16 is 8 points.
		int32 damage;
	};

	const Row rows[] =
	{
		{"wall", 0, kExplodes, 0},
		{"character that takes the damage", 1, kBursts, 8 << 16},
		{"character that refuses it", 2, kExplodes, 0},
		{"the engine's resting sphere", 3, kExplodes, 0}
	};

	float y = -4.5F;
	for (const Row& row : rows)
	{
		// Lanes are 1.8 apart, at y -2.7, -0.9, 0.9 and 2.7, which keeps a mark or effect of one
		// row away from the next.
		y += 1.8F;
		TargetActor *target = nullptr;
		Node *obstacle = nullptr;
		if (row.kind == 0)
		{
			obstacle = new Geometry(Vector3D(-0.1F, -0.5F, -0.5F), Vector3D(0.1F, 0.5F, 0.5F));
			obstacle->SetNodePosition(Point3D(6.0F, y, 2.0F));
			world->GetRootNode()->AppendNewSubnode(obstacle);
		}
		else if (row.kind == 3)
		{
			obstacle = new Node;
			obstacle->SetNodePosition(Point3D(6.0F, y, 2.0F));
			obstacle->SetController(Controller::Construct(kControllerRestingSphere));
			world->GetRootNode()->AppendNewSubnode(obstacle);
		}
		else
		{
			// The target's origin is at its feet with its middle about a unit higher, so a shot at
			// z 2 meets it squarely.
			target = AddTarget(Point3D(6.0F, y, 1.0F));
			target->accepts = (row.kind == 1);
		}

		// The counts keep growing over the rows, so each row compares with what it found before
		// its own shot.
		int32 sparks = Created(kNodeEffect, 'blex');
		int32 blood = Created(kNodeEffect, 'blud');
		int32 marks = world->GetMarkList().GetMarkCount();
		BlastController *blast = LaunchBlast(false, Point3D(4.0F, y, 2.0F), Vector3D(0.02F, 0.0F, 0.0F));
		ASSERT_NE(blast, nullptr) << row.name;
		// Read now, because after the frames below the blast is expected to be gone and its
		// pointer must not be followed.
		int32 index = blast->GetControllerIndex();
		// The two units take 100 ms at 0.02 per ms, about 7 frames; 20 frames leave time for the
		// messages and effects that follow the hit.
		RunFrames(20);

		EXPECT_EQ(world->GetController(index), nullptr) << row.name << ": the shot is gone";
		EXPECT_EQ(Created(kNodeEffect, 'blex') - sparks, (row.outcome == kExplodes) ? 1 : 0) << row.name;
		EXPECT_EQ(Created(kNodeEffect, 'blud') - blood, (row.outcome == kBursts) ? 1 : 0) << row.name;
		if (row.kind == 0)
		{
			EXPECT_GT(world->GetMarkList().GetMarkCount(), marks) << row.name << ": a scorch on the wall";
		}
		if (target)
		{
			// A target that refuses the damage is still asked once, so the hit count is 1 in both
			// rows and only the damage differs.
			EXPECT_EQ(target->hitCount, 1) << row.name;
			EXPECT_EQ(target->damageTaken, row.damage) << row.name;
			delete target->GetTargetNode();
		}

		// In the character rows this is still null, and deleting null does nothing.
		delete obstacle;
	}
}

// The gap of 4 closes at 0.04 per ms, so they meet after about 100 ms, well within the ten frames.
// Each kind has its own effect type, so a second explosion of either one would show in its own
// count.
TEST_F(MissileControllerTest, TwoProjectilesThatMeetExplodeOnceEach)
{
	// Head on: each finds the other in the same pass, and each still explodes only once.
	int32 sparks = Created(kNodeEffect, 'blex');
	int32 plasmaSparks = Created(kNodeEffect, 'plex');
	BlastController *blast = LaunchBlast(false, Point3D(4.0F, 0.0F, 2.0F), Vector3D(0.02F, 0.0F, 0.0F));
	PlasmaController *plasma = LaunchPlasma(Point3D(8.0F, 0.0F, 2.0F), Vector3D(-0.02F, 0.0F, 0.0F));
	ASSERT_NE(blast, nullptr);
	ASSERT_NE(plasma, nullptr);
	RunFrames(10);

	EXPECT_EQ(Created(kNodeEffect, 'blex') - sparks, 1);
	EXPECT_EQ(Created(kNodeEffect, 'plex') - plasmaSparks, 1);
}

// Checks the fall-off first as plain arithmetic, then through a real impact. Damage drops in a
// straight line from the full amount at the centre to nothing at the radius of 5: at 2.5 units, 30
// * (1 - 2.5 / 5) = 15. Beyond the radius it stays at 0 and does not go negative.
TEST_F(MissileControllerTest, FireballSplashFallsWithDistance)
{
	constexpr int32 kDamage = FireballController::kDamage;
	constexpr float kRadius = FireballController::kSplashRadius;
	EXPECT_EQ(MissileController::GetSplashDamage(0.0F, kDamage, kRadius), 30 << 16);
	EXPECT_EQ(MissileController::GetSplashDamage(2.5F, kDamage, kRadius), 15 << 16);
	EXPECT_EQ(MissileController::GetSplashDamage(5.0F, kDamage, kRadius), 0);
	EXPECT_EQ(MissileController::GetSplashDamage(7.0F, kDamage, kRadius), 0);

	// A fireball falls straight onto the floor at (6, 0); characters stand with their middles 0, 2.5 and 5.4 away,
	// sunk into the floor and letting projectiles through, so only the splash reaches them.
	TargetActor *under = AddTarget(Point3D(6.0F, 0.0F, -1.0F));
	TargetActor *near = AddTarget(Point3D(6.0F, 2.5F, -1.0F));
	TargetActor *far = AddTarget(Point3D(6.0F, -5.4F, -1.0F));
	// A direct hit would deal the fireball's damage by another way and hide an error in the
	// splash, so the actors exclude projectiles from their collisions.
	for (TargetActor *actor : {under, near, far}) actor->SetExclusionMask(actor->GetExclusionMask() | kColliderProjectile);

	FireballController *fireball = LaunchFireball(Point3D(6.0F, 0.0F, 0.5F), Vector3D(0.0F, 0.0F, 0.0F));
	ASSERT_NE(fireball, nullptr);
	// With no starting speed, gravity needs roughly 300 ms for the half unit down to the floor,
	// about 19 of these 40 frames.
	RunFrames(40);

	EXPECT_EQ(Created(kNodeEffect, 'frex'), 1);
	// Damage falls by 6 points per unit of distance, so a tolerance of 0.1 allows the contact
	// point to be off by less than 0.02 units.
	EXPECT_NEAR(static_cast<float>(under->damageTaken) / 65536.0F, 30.0F, 0.1F);
	EXPECT_NEAR(static_cast<float>(near->damageTaken) / 65536.0F, 15.0F, 0.1F);
	EXPECT_EQ(far->hitCount, 0);
}

// Guards against a search for splash victims that gives up after a fixed number of nearby
// entities: the character must be found behind 64 others that cannot be hurt, and must receive the
// full damage.
TEST_F(MissileControllerTest, SplashReachesACharacterHoweverManyEntitiesStandNear)
{
	struct Row
	{
		const char *name;
		int32 subtype;
		Vector3D velocity;
		// In whole points; the actor's 16.16 value is divided by 65536 before it is compared.
		float damage;
	};

	const Row rows[] =
	{
		{"fireball", kCreateFireball, Vector3D(0.0F, 0.0F, 0.0F), 30.0F},
		{"rocket", kCreateRocket, Vector3D(0.0F, 0.0F, -0.02F), 50.0F}
	};

	for (const Row& row : rows)
	{
		// Entities that are no characters crowd the spot, ahead of the character in the world's tree; the
		// character's middle is at the contact point.
		std::vector<Node *> crowd;
		// The balls run from x 4.5 to 7.65 at y 2, at most about 2.7 from the impact at x 6, so
		// all 64 lie inside the splash radius of 5. They are appended before the target, which
		// puts them ahead of it in the tree.
		for (int32 n = 0; n < 64; n++)
		{
			Node *node = Entity::New("model/Ball");
			node->SetNodePosition(Point3D(4.5F + 0.05F * static_cast<float>(n), 2.0F, 0.5F));
			world->GetRootNode()->AppendNewSubnode(node);
			crowd.push_back(node);
		}

		TargetActor *target = AddTarget(Point3D(6.0F, 0.0F, -1.0F));
		target->SetExclusionMask(target->GetExclusionMask() | kColliderProjectile);
		ASSERT_NE(Launch(row.subtype, Point3D(6.0F, 0.0F, 0.5F), row.velocity), nullptr) << row.name;
		RunFrames(40);
		EXPECT_NEAR(static_cast<float>(target->damageTaken) / 65536.0F, row.damage, 0.1F) << row.name;

		// The next row uses the same spot, so both the target and the crowd have to go first.
		delete target->GetTargetNode();
		for (Node *node : crowd) delete node;
	}
}

TEST_F(MissileControllerTest, ReflectingShotGlancesOffFourWallsAndExplodesOnTheFifth)
{
	// Between the north and south walls of the east room (y ±5.5), 0.04 per ms across.
	int32 sparks = Created(kNodeEffect, 'blex');
	BlastController *blast = LaunchBlast(true, Point3D(6.0F, 0.0F, 2.0F), Vector3D(0.0F, 0.04F, 0.0F));
	ASSERT_NE(blast, nullptr);
	// The index tells the loop when the shot has gone; the blast itself is read only after the
	// world has confirmed that it is still there.
	int32 index = blast->GetControllerIndex();

	int32 reflections = 0;
	// The fifth wall is about 49 units of flight away, some 1230 ms or 77 frames. The limit of 400
	// frames is 6400 ms, longer than the blast's life of 4000 ms, and ends the loop even if the
	// shot is never removed.
	for (int frame = 0; (frame < 400) && (world->GetController(index)); frame++)
	{
		// Taken before the frame runs, since the frame may remove the blast. What remains after
		// the loop is the count just before the shot went, and the 5 expected below includes the
		// contact that ends it as well as the four glances.
		reflections = blast->GetReflectCount();
		RunFrames(1);
	}

	EXPECT_EQ(world->GetController(index), nullptr);
	EXPECT_EQ(reflections, 5);
	EXPECT_EQ(Created(kNodeEffect, 'blex') - sparks, 1);

	// A plain shot does not glance.
	BlastController *plain = LaunchBlast(false, Point3D(6.0F, 0.0F, 2.0F), Vector3D(0.0F, 0.04F, 0.0F));
	ASSERT_NE(plain, nullptr);
	RunFrames(200);
	// The total includes the reflecting shot's explosion, so the plain one adds a single burst of
	// sparks. Its 200 frames are 3200 ms, short of the 4000 ms life, so that explosion comes from
	// a wall and not from the lifetime running out.
	EXPECT_EQ(Created(kNodeEffect, 'blex') - sparks, 2);
}

// The plasma ball has no gravity, so with zero velocity it hangs where it was put and only the
// countdown can end it. A direction for the sparks cannot be taken from such a velocity by
// normalizing it.
TEST_F(MissileControllerTest, LifetimeEndsInTheAirWithAnAxisEvenAtRest)
{
	// A ball at rest explodes after its six seconds; its sparks need a direction all the same.
	PlasmaController *plasma = LaunchPlasma(Point3D(6.0F, 0.0F, 3.0F), Vector3D(0.0F, 0.0F, 0.0F));
	ASSERT_NE(plasma, nullptr);
	int32 index = plasma->GetControllerIndex();
	// 6000 / 16 is 375 frames for the countdown, and two more let the explosion be delivered and
	// its effect be made.
	RunFrames(6000 / 16 + 2);

	EXPECT_EQ(world->GetController(index), nullptr);
	EXPECT_EQ(Created(kNodeEffect, 'plex'), 1);
}

// Covers three things about a saved blast: a flying shot packs to the same bytes after being
// restored, a first position not yet used survives another save, and a first position that is no
// number makes unpacking fail.
TEST_F(MissileControllerTest, SavedStateRoundTripsAndARestoredShotGoesOn)
{
	BlastController *blast = LaunchBlast(true, Point3D(6.0F, 0.0F, 2.0F), Vector3D(0.0F, 0.01F, 0.0F), 9);
	ASSERT_NE(blast, nullptr);
	// Some flight makes the path time, lifetime and trail distance differ from those of a fresh
	// blast, so a field that was not saved would show.
	RunFrames(10);

	Bytes bytes = Pack(*blast);
	// Built without arguments, so the shooter key, flags and velocity checked below can only have
	// come from the bytes.
	BlastController copy;
	ASSERT_TRUE(Unpack(&copy, bytes));
	EXPECT_EQ(copy.GetShooterKey(), 9);
	EXPECT_EQ(copy.GetImpulse(), 10.0F);
	EXPECT_EQ(copy.GetBlastFlags(), BlastController::kBlastReflecting);
	EXPECT_EQ(copy.GetLifetime(), blast->GetLifetime());
	EXPECT_EQ(copy.GetTrailDistance(), blast->GetTrailDistance());
	EXPECT_EQ(copy.GetInitialVelocity(), blast->GetInitialVelocity());
	EXPECT_EQ(copy.GetPathTime(), blast->GetPathTime());
	EXPECT_FALSE(copy.FirstPositionPending());
	// Comparing the packed bytes also covers saved fields that have no getter.
	EXPECT_EQ(Pack(copy), bytes);

	// With a first position: it is kept through a second save until the first step has used it.
	Bytes withFirst = bytes;
	{
		// The missile's own chunk list follows the engine's; 'frst' goes ahead of its terminator.
		Bytes chunk;
		Packer data(&chunk);
		// The size of 12 is the payload alone, three floats of 4 bytes; the tag and size in front
		// of it take another 8.
		data << ChunkLayout{'frst', 12} << Point3D(6.0F, 0.5F, 2.0F);
		Bytes shot;
		Packer shotData(&shot);
		shotData << ChunkLayout{'shot', 4} << int32(9);
		// The shooter chunk is found by its header together with the key 9 given at launch, which
		// makes a chance match in other data unlikely. The new chunk goes in straight after these
		// 12 bytes.
		auto at = std::search(withFirst.begin(), withFirst.end(), shot.begin(), shot.end());
		ASSERT_NE(at, withFirst.end());
		withFirst.insert(at + static_cast<long>(shot.size()), chunk.begin(), chunk.end());
	}

	BlastController restored;
	ASSERT_TRUE(Unpack(&restored, withFirst));
	EXPECT_TRUE(restored.FirstPositionPending());
	EXPECT_EQ(restored.GetFirstPosition(), Point3D(6.0F, 0.5F, 2.0F));
	// The restored blast was not put in the world, so no step has used its first position and
	// packing it again has to write the chunk once more.
	BlastController again;
	ASSERT_TRUE(Unpack(&again, Pack(restored)));
	EXPECT_TRUE(again.FirstPositionPending());

	// Values no save of ours holds are refused.
	Bytes bad = withFirst;
	Bytes frst;
	Packer frstData(&frst);
	frstData << ChunkLayout{'frst', 12};
	auto at = std::search(bad.begin(), bad.end(), frst.begin(), frst.end());
	ASSERT_NE(at, bad.end());
	// Skips the 8 bytes of tag and size and overwrites x. A float with all bits set is a NaN,
	// which must not become a position.
	std::fill(at + 8, at + 12, static_cast<uint8>(0xFF));
	BlastController refused;
	EXPECT_FALSE(Unpack(&refused, bad));
}

// Five kinds with three values each give 15 runs. Every run saves a live projectile, overwrites
// its countdowns in the bytes, restores it into the world and steps it. Unlike a NaN position, a
// countdown out of range must not make the load fail; the projectile has to cope with it.
TEST_F(MissileControllerTest, ARestoredCountdownOfAnyValueRunsOutOrGoesOn)
{
	// The countdowns of each kind: their places in the kind's own 'data' chunk and the most each may hold.
	struct Field
	{
		// Counted in bytes from the start of the chunk's payload, after its 8 bytes of tag and
		// size.
		uint32 offset;
		// The largest int32 as a maximum leaves only the lower bound to be tested for that field.
		int32 maximum;
	};

	struct Case
	{
		int32 subtype;
		std::vector<Field> fields;
	};

	const Case cases[] =
	{
		{kCreateReflectingBlast, {{0, BlastController::kLifetime}}},
		{kCreateFireball, {{0, FireballController::kLifetime}}},
		{kCreatePlasma, {{0, PlasmaController::kLifetime}}},
		{kCreateRocket, {{0, RocketController::kLifetime}}},
		{kCreateGrenade, {{0, GrenadeController::kLifetime}, {4, std::numeric_limits<int32>::max()}, {8, GrenadeController::kFirstTrailTime}}}
	};

	// The smallest value would overflow if a frame's time were simply subtracted from it, -1 has
	// already passed zero, and the largest is far above any of the lifetimes.
	const int32 values[] = {std::numeric_limits<int32>::min(), -1, std::numeric_limits<int32>::max()};
	// Searched for as its four bytes in memory, so on a little-endian machine the pattern reads a,
	// t, a, d.
	const Type data = 'data';

	for (const Case& c : cases)
	{
		for (int32 value : values)
		{
			MissileController *missile = Launch(c.subtype, Point3D(6.0F, 0.0F, 3.0F), Vector3D(0.0F, 0.001F, 0.0F));
			ASSERT_NE(missile, nullptr);
			Type type = missile->GetControllerType();
			Bytes bytes = Pack(*missile);
			// The bytes are all that is needed from here on, and the original must not fly beside
			// its restored copy.
			delete missile->GetTargetNode();

			// The kind's own chunk is the last 'data' chunk.
			auto at = std::find_end(bytes.begin(), bytes.end(), reinterpret_cast<const uint8 *>(&data), reinterpret_cast<const uint8 *>(&data) + 4);
			// A failed search returns the end, and the write below would then go past the buffer.
			ASSERT_NE(at, bytes.end());
			// All of the kind's countdowns get the bad value at once. Copying bytes avoids any
			// demand on alignment, which a place inside a packed buffer does not promise.
			for (const Field& field : c.fields) std::memcpy(&*(at + 8 + field.offset), &value, 4);

			// Built from its type alone, so that everything else has to come from the saved bytes.
			MissileController *restored = static_cast<MissileController *>(Controller::Construct(type));
			ASSERT_NE(restored, nullptr);
			Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
			ASSERT_TRUE(restored->Unpack(read, 0)) << type << " " << value;
			restored->SetControllerIndex(world->NewControllerIndex());
			int32 index = restored->GetControllerIndex();
			Node *node = Entity::New("model/Ball");
			node->SetController(restored);
			world->GetRootNode()->AppendNewSubnode(node);

			RunFrames(5);

			// Gone by its own end, or still on with every countdown in its range.
			if (world->GetController(index) != restored) continue;
			// Packing again is how the countdowns are read back, at the same offsets they were
			// written to.
			Bytes saved = Pack(*restored);
			auto again = std::find_end(saved.begin(), saved.end(), reinterpret_cast<const uint8 *>(&data), reinterpret_cast<const uint8 *>(&data) + 4);
			for (const Field& field : c.fields)
			{
				int32 count;
				std::memcpy(&count, &*(again + 8 + field.offset), 4);
				EXPECT_GE(count, 0) << type << " " << value;
				EXPECT_LE(count, field.maximum) << type << " " << value;
			}

			// Reached only by a projectile that is still in the world; one that ended was skipped
			// above because its node has already gone.
			delete node;
		}
	}
}

// A step of 0.05 * 16 = 0.8 per frame takes the ball over the remaining unit within its second
// frame, so most of the run tests what happens at the edge. The ball must also outlive all ten
// frames, as its node is read after each.
TEST_F(MissileControllerTest, AProjectileLeavingTheWorldIsStillSaved)
{
	// Fired at the world's edge, out across it: its node stays where a saved game may hold it.
	MissileController *missile = Launch(kCreatePlasma, Point3D(kMaxWorldValue - 1.0F, 0.0F, 3.0F), Vector3D(0.05F, 0.0F, 0.0F));
	ASSERT_NE(missile, nullptr);
	bool inWorld = true;
	for (int frame = 0; frame < 10; frame++)
	{
		RunFrames(1);
		// Once false it stays false, so a single frame out of range fails the test even if the
		// node comes back later.
		inWorld = (inWorld) && (InWorldRange(Vector3D(missile->GetTargetNode()->GetNodePosition())));
	}

	EXPECT_TRUE(inWorld);
	// Keeps the save in a folder made for the test; the object has to live until the saved world
	// has been checked.
	TestSupport::UserFolder folder;
	TheEngine->SetUserFolder(folder.GetPath().c_str());
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("edge"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("edge"), kEngineOkay);
}

// Hands each message straight to the projectile and looks at the state it leaves, then at the
// sounds and effects of the following frame. A teleported projectile must live on along its new
// path, while an exploded or burst one must be gone.
TEST_F(MissileControllerTest, EachProjectileAppliesTheSharedMessagesItsOwnWay)
{
	enum Kind
	{
		kTeleport,
		kExplode,
		kBurst
	};

	struct Row
	{
		const char *name;
		int32 subtype;
		Kind kind;
		ControllerMessageType type;
		const char *sound;          // played soundCount times in the next frame
		int soundCount;
		Type effect;                // made once; 0 for none
	};

	const Row rows[] =
	{
		{"blast teleport", kCreateBlast, kTeleport, kBlastMessageTeleport, "sound/Teleport", 2, 0},
		{"plasma teleport", kCreatePlasma, kTeleport, kPlasmaMessageTeleport, "sound/Teleport", 2, 0},
		{"fireball teleport, without the sound at the exit", kCreateFireball, kTeleport, kFireballMessageTeleport, "sound/Teleport", 1, 0},
		{"grenade teleport", kCreateGrenade, kTeleport, kGrenadeMessageTeleport, "sound/Teleport", 2, 0},
		{"rocket teleport", kCreateRocket, kTeleport, kRocketMessageTeleport, "sound/Teleport", 2, 0},
		{"blast explosion", kCreateBlast, kExplode, kBlastMessageExplode, "sound/Splat", 1, BlastSparksParticleSystem::kParticleSystemType},
		{"plasma explosion", kCreatePlasma, kExplode, kPlasmaMessageExplode, "sound/Splat", 1, PlasmaSparksParticleSystem::kParticleSystemType},
		{"fireball explosion", kCreateFireball, kExplode, kFireballMessageExplode, "sound/Explode", 1, FireballExplosionParticleSystem::kParticleSystemType},
		{"grenade explosion", kCreateGrenade, kExplode, kGrenadeMessageExplode, "sound/Explode", 1, GrenadeExplosionParticleSystem::kParticleSystemType},
		{"rocket explosion", kCreateRocket, kExplode, kRocketMessageExplode, "sound/Explode", 1, RocketExplosionParticleSystem::kParticleSystemType},
		{"blast burst", kCreateBlast, kBurst, kBlastMessageBurst, "sound/Splat", 1, 'blud'},
		{"plasma burst", kCreatePlasma, kBurst, kPlasmaMessageBurst, "sound/Splat", 1, 'blud'},
		{"fireball burst", kCreateFireball, kBurst, kFireballMessageBurst, "sound/Explode", 1, 'blud'},
		{"grenade burst", kCreateGrenade, kBurst, kGrenadeMessageBurst, "sound/Explode", 1, 'blud'},
		{"rocket burst", kCreateRocket, kBurst, kRocketMessageBurst, "sound/Explode", 1, 'blud'}
	};

	// Each flies along +x for ten frames first, so that what the arrival starts again differs from the launch.
	const Point3D arrival(9.0F, 1.0F, 2.5F);
	const Vector3D onward(0.0F, 0.001F, 0.0F);
	// The sounds are checked through the engine's reports, so tracing has to be on before the
	// first message.
	TheEngine->SetTraceEnabled(true);
	for (const Row& row : rows)
	{
		MissileController *missile = Launch(row.subtype, Point3D(4.0F, 0.0F, 2.0F), Vector3D(0.01F, 0.0F, 0.0F));
		ASSERT_NE(missile, nullptr) << row.name;
		RunFrames(10);
		int32 index = missile->GetControllerIndex();
		int32 effects = (row.effect != 0) ? Created(kNodeEffect, row.effect) : 0;

		std::unique_ptr<ControllerMessage> message;
		// The grenade's explosion has a message class of its own without a direction; the other
		// four send an axis along with the position.
		if (row.kind == kTeleport) message = std::make_unique<MissileTeleportMessage>(row.type, index, arrival, onward, Point3D(6.0F, 0.0F, 2.0F));
		else if (row.kind == kBurst) message = std::make_unique<MissileBurstMessage>(row.type, index, arrival, 30);
		else if (row.subtype == kCreateGrenade) message = std::make_unique<GrenadeExplodeMessage>(index, arrival);
		else message = std::make_unique<MissileExplodeMessage>(row.type, index, arrival, Vector3D(1.0F, 0.0F, 0.0F));

		// Drops what the launch and the first ten frames reported, leaving only the sounds caused
		// by the message.
		GetReports().Clear();
		missile->ReceiveMessage(message.get());
		if (row.kind == kTeleport)
		{
			// A difference of exactly zero is asked for: the new path starts from the message's
			// own numbers, not from values worked out again.
			EXPECT_EQ(Magnitude(missile->GetInitialPosition() - arrival), 0.0F) << row.name;
			EXPECT_EQ(Magnitude(missile->GetInitialVelocity() - onward), 0.0F) << row.name;

			// What turns or counts along the path starts again with it.
			const BlastController *blast = dynamic_cast<const BlastController *>(missile);
			const RocketController *rocket = dynamic_cast<const RocketController *>(missile);
			const GrenadeController *grenade = dynamic_cast<const GrenadeController *>(missile);
			if (blast)
			{
				EXPECT_EQ(blast->GetTrailDistance(), 0) << row.name;
			}
			if (rocket)
			{
				// At launch the offset pointed along x; after the turn it must be 0.3 along +y,
				// the new direction of flight.
				EXPECT_NEAR(Magnitude(rocket->GetTrailOffset() - Vector3D(0.0F, 0.3F, 0.0F)), 0.0F, 1.0e-6F) << row.name;
			}
			if (grenade)
			{
				// The spin axis lies level and across the flight: up crossed with +y gives -x. An
				// axis left over from the launch along +x would point along y.
				EXPECT_NEAR(Magnitude(grenade->GetSpinAxis() - Vector3D(-1.0F, 0.0F, 0.0F)), 0.0F, 1.0e-6F) << row.name;
			}
		}

		RunFrames(1);
		// The space after the name stops a longer sound name with the same beginning from being
		// counted.
		EXPECT_EQ(GetReports().CountContaining((std::string("sound played ") + row.sound + " ").c_str()), row.soundCount) << row.name;
		if (row.effect != 0)
		{
			EXPECT_EQ(Created(kNodeEffect, row.effect) - effects, 1) << row.name;
		}

		if (row.kind == kTeleport)
		{
			// The same object must still be registered under its index, not a new one made at the
			// exit. It is then deleted so that it does not wait at the arrival point for the next
			// row.
			ASSERT_EQ(world->GetController(index), missile) << row.name;
			delete missile->GetTargetNode();
		}
		else
		{
			EXPECT_EQ(world->GetController(index), nullptr) << row.name << ": the projectile goes";
		}
	}
}

TEST_F(MissileControllerTest, EveryProjectileGoesThroughTheTeleporterAndFliesOn)
{
	// The teleporter's disc stands at x 14 in the east room; it leads to the far room, 24 and beyond.
	const int32 subtypes[] = {kCreateBlast, kCreateReflectingBlast, kCreatePlasma, kCreateFireball, kCreateGrenade, kCreateRocket};
	for (int32 subtype : subtypes)
	{
		SCOPED_TRACE(subtype);
		MissileController *missile = Launch(subtype, Point3D(12.0F, 0.0F, 1.4F), Vector3D(0.02F, 0.0F, 0.0F), -1);
		ASSERT_NE(missile, nullptr);
		int32 index = missile->GetControllerIndex();
		// The disc is 2 units off, 100 ms of flight. Without it the shot would only be near x 15.5
		// by now, so a position past 24.5 shows that it was carried over.
		RunFrames(10);

		ASSERT_NE(world->GetController(index), nullptr) << "carried, not spent on the disc";
		Point3D there = missile->GetTargetNode()->GetWorldPosition();
		EXPECT_GT(there.x, 24.5F);
		RunFrames(5);
		EXPECT_GT(missile->GetTargetNode()->GetWorldPosition().x, there.x) << "and on the way it went";
		delete missile->GetTargetNode();
	}
}

// A blast passes through a soldier only if its shooter key is that of the player the soldier is
// attached to. Passing is seen by the shot still flying beyond x 7 with no blood made, and hitting
// by the reverse.
TEST_F(MissileControllerTest, AShotPassesThroughItsOwnShooterOnly)
{
	// The local player's soldier at x 6; shots fly at it along +x from x 4, fired by that player, by another, and by
	// no player (a monster's).
	struct Row
	{
		const char *name;
		int32 shooterKey;
		bool passes;
	};

	const Row rows[] =
	{
		{"its own shooter", kPlayerServer, true},
		{"another player's", 5, false},
		{"nobody's", kPlayerNone, false}
	};

	Entity *entity = Entity::Get(kControllerSoldier);
	ASSERT_NE(entity, nullptr);
	SoldierController *soldier = new SoldierController(Point3D(6.0F, 0.0F, 0.0F));
	soldier->SetControllerIndex(world->NewControllerIndex());
	entity->SetController(soldier);
	// This ties the soldier to a player, and so to the key the shots are compared with. Without it
	// no row could count as the soldier's own shot.
	ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer())->AttachController(soldier);
	Zone *zone = world->FindZone(Point3D(6.0F, 0.0F, 0.0F));
	// A node's position is relative to its parent, so the world position is converted into the
	// zone's space before the soldier is added there.
	entity->SetNodePosition(zone->GetInverseWorldTransform() * Point3D(6.0F, 0.0F, 0.0F));
	zone->AppendNewSubnode(entity);
	RunFrames(2);

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		int32 blood = Created(kNodeEffect, 'blud');
		BlastController *blast = LaunchBlast(false, Point3D(4.0F, 0.0F, 1.0F), Vector3D(0.02F, 0.0F, 0.0F), row.shooterKey);
		ASSERT_NE(blast, nullptr);
		int32 index = blast->GetControllerIndex();
		// In 240 ms the shot covers 4.8 units, enough to reach the soldier at x 6 and to be well
		// past x 7 if nothing stops it.
		RunFrames(15);

		bool alive = (world->GetController(index) != nullptr);
		EXPECT_EQ(alive, row.passes);
		EXPECT_EQ(Created(kNodeEffect, 'blud') - blood, (row.passes) ? 0 : 1);
		if (alive)
		{
			EXPECT_GT(blast->GetTargetNode()->GetWorldPosition().x, 7.0F);
			// Otherwise the shot that passed would fly on during the later rows.
			delete blast->GetTargetNode();
		}
	}
}

// Turns the exit and checks both the path flown and the stored velocity, so a projectile that is
// moved to the exit but keeps its old heading fails.
TEST_F(MissileControllerTest, AProjectileLeavesATurnedTeleporterTurnedWithIt)
{
	// The far room's arrival turned a quarter about z: what enters along +x leaves along +y, not along +x.
	Node *arrival = nullptr;
	for (Node *node = world->GetRootNode(); node; node = node->GetNextNode(world->GetRootNode()))
	{
		if (Text::CompareText(node->GetNodeName(), "Arrival")) arrival = node;
	}

	ASSERT_NE(arrival, nullptr);
	arrival->SetNodeMatrix3D(Matrix3D::RotationAboutZ(K::pi_over_2));
	arrival->Invalidate();
	// One frame lets the turned transform take effect before a shot uses the teleporter.
	RunFrames(1);

	BlastController *blast = LaunchBlast(false, Point3D(12.0F, 0.0F, 1.4F), Vector3D(0.02F, 0.0F, 0.0F), -1);
	ASSERT_NE(blast, nullptr);
	int32 index = blast->GetControllerIndex();
	RunFrames(10);
	ASSERT_NE(world->GetController(index), nullptr);
	Point3D there = blast->GetTargetNode()->GetWorldPosition();
	// The step below is measured from here, so the shot has to be through already; otherwise the
	// jump itself would count as movement.
	ASSERT_GT(there.x, 24.5F);

	RunFrames(3);
	Vector3D step = blast->GetTargetNode()->GetWorldPosition() - there;
	// Three frames at 0.02 per ms make 0.96 units, all of it along y; half a unit is enough to
	// tell the directions apart.
	EXPECT_GT(step.y, 0.5F);
	EXPECT_NEAR(step.x, 0.0F, 0.05F);
	// A quarter turn takes (0.02, 0, 0) to (0, 0.02, 0): only the direction changes.
	EXPECT_NEAR(Magnitude(blast->GetInitialVelocity() - Vector3D(0.0F, 0.02F, 0.0F)), 0.0F, 1.0e-4F) << "its speed kept";
}

// The grenade, rocket and fireball also have splash, yet a character struck directly must be hurt
// only once and by the full amount, with no splash added on top.
TEST_F(MissileControllerTest, ADirectHitDealsItsDamageInTheShootersName)
{
	struct Row
	{
		int32 subtype;
		int32 damage;
		int32 attacker;            // the fireball is a monster's: nobody's
	};

	const Row rows[] =
	{
		{kCreateBlast, 8 << 16, 7}, {kCreatePlasma, 15 << 16, 7}, {kCreateGrenade, 50 << 16, 7}, {kCreateRocket, 50 << 16, 7}, {kCreateFireball, 30 << 16, 0}
	};

	float y = -4.5F;
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.subtype);
		y += 1.8F;
		TargetActor *target = AddTarget(Point3D(6.0F, y, 1.0F));
		// Key 7 is passed for all five, the fireball too, whose hit is nevertheless expected to
		// name attacker 0.
		ASSERT_NE(Launch(row.subtype, Point3D(4.0F, y, 2.0F), Vector3D(0.02F, 0.0F, 0.0F), 7), nullptr);
		RunFrames(20);

		EXPECT_EQ(target->hitCount, 1);
		EXPECT_EQ(target->damageTaken, row.damage);
		EXPECT_EQ(target->lastAttacker, row.attacker);
		delete target->GetTargetNode();
	}
}
