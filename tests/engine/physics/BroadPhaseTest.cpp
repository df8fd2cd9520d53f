// The collision pass and the world's queries pass over what is out of reach. Whatever they pass over, they must find
// exactly the contacts that sweeping every pair would: the same collider, fraction and normal, bit for bit.

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "physics/C4CapsuleCollider.h"
#include "physics/C4Collision.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// A collider without a node that takes the step it is given.
	template <class Base> class SteppedCollider : public Base
	{
		public:

			template <class... Shape> explicit SteppedCollider(Shape... shape) : Base(shape..., kColliderCharacter) {}

			Node *GetColliderNode() const override { return (nullptr); }

			void Join(World *world) { this->EnterCollisionPass(world); }
	};

	using SteppedSphere = SteppedCollider<SphereCollider>;
	using SteppedCapsule = SteppedCollider<CapsuleCollider>;

	struct Contact
	{
		int32 other = -1;
		float param = 1.0F;
		Vector3D normal;
	};

	bool SameBits(float a, float b) { return (std::memcmp(&a, &b, sizeof(float)) == 0); }

	// The contact of a's step with b's, swept exactly as the colliders sweep, with no bound test first.
	bool SweepPair(const Collider *a, const Collider *b, CollisionHit *hit)
	{
		Vector3D relative = a->GetColliderMotion() - b->GetColliderMotion();
		if (a->GetColliderShape() == kColliderShapeSphere)
		{
			const Point3D& p1 = a->GetColliderPosition();
			float radius = static_cast<const SphereCollider *>(a)->GetColliderRadius();
			if (b->GetColliderShape() == kColliderShapeSphere) return (SweepSphereSphere(p1, p1 + relative, radius, b->GetColliderPosition(), static_cast<const SphereCollider *>(b)->GetColliderRadius(), hit));

			const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(b);
			Point3D bottom = capsule->GetBottomCentre(b->GetColliderPosition());
			return (SweepSphereCapsule(p1, p1 + relative, radius, bottom, bottom + capsule->GetCapsuleAxis(), capsule->GetCapsuleRadius(), hit));
		}

		const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(a);
		Point3D p1 = capsule->GetBottomCentre(a->GetColliderPosition());
		if (b->GetColliderShape() == kColliderShapeSphere) return (SweepCapsuleSphere(p1, p1 + relative, capsule->GetCapsuleRadius(), capsule->GetCapsuleAxis(), b->GetColliderPosition(), static_cast<const SphereCollider *>(b)->GetColliderRadius(), hit));

		const CapsuleCollider *other = static_cast<const CapsuleCollider *>(b);
		Point3D bottom = other->GetBottomCentre(b->GetColliderPosition());
		return (SweepCapsuleCapsule(p1, p1 + relative, capsule->GetCapsuleRadius(), capsule->GetCapsuleAxis(), bottom, bottom + other->GetCapsuleAxis(), other->GetCapsuleRadius(), hit));
	}

	// A crowd of colliders around a place, each with a random shape, size and step.
	struct Crowd
	{
		const char *name;
		int32 count;
		Point3D place;
		float spread;
		float motion;
		float size;
	};

	const Crowd crowds[] =
	{
		{"packed into one cell", 40, Point3D(0.0F, 0.0F, 0.0F), 1.5F, 0.5F, 0.3F},
		{"over many cells", 80, Point3D(1.0F, -1.0F, 0.0F), 12.0F, 1.5F, 0.4F},
		{"fast movers crossing many cells", 30, Point3D(0.0F, 0.0F, 0.0F), 8.0F, 30.0F, 0.2F},
		{"resting against each other", 50, Point3D(0.0F, 0.0F, 0.0F), 3.0F, 0.01F, 0.5F},
		{"far from the origin", 60, Point3D(3.0e5F, -2.0e6F, 10.0F), 6.0F, 1.0F, 0.4F},
		{"more than a pass pairs by matrix", 200, Point3D(-1.0F, 2.0F, 0.0F), 14.0F, 1.0F, 0.4F},
		{"more than the matrix, packed over a few cells", 300, Point3D(1.0F, 1.0F, 0.0F), 3.0F, 0.5F, 0.2F},
		{"on cell edges", 60, Point3D(2.0F, 4.0F, 0.0F), 0.05F, 0.0F, 0.0F}
	};

	class BroadPhaseTest : public TestSupport::CodeWorldTest
	{
		protected:

			std::vector<std::unique_ptr<Collider>> colliders;

			void TearDown() override
			{
				colliders.clear();
				CodeWorldTest::TearDown();
			}

			Collider *Add(std::mt19937& random, const Crowd& crowd, int32 k)
			{
				std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
				Point3D position = crowd.place + Vector3D(unit(random), unit(random), unit(random)) * crowd.spread;
				Vector3D motion = Vector3D(unit(random), unit(random), unit(random)) * crowd.motion;
				float size = crowd.size * (1.5F + unit(random));

				// The last crowd puts pairs that touch on the grid lines, one of each pair pushing into the other.
				if (crowd.size == 0.0F)
				{
					int32 pair = k / 2;
					size = 0.25F;
					position = Point3D(2.0F * static_cast<float>(pair % 8) + ((k % 2 == 0) ? -0.25F : 0.25F), 2.0F * static_cast<float>(pair / 8), 0.0F);
					motion = Vector3D((k % 2 == 0) ? 0.01F : 0.0F, 0.0F, 0.0F);
				}

				Collider *collider;
				if (random() % 2 == 0)
				{
					auto *sphere = new SteppedSphere(size);
					sphere->Join(world);
					collider = sphere;
				}
				else
				{
					auto *capsule = new SteppedCapsule(size, size * (2.0F + 4.0F * (unit(random) + 1.0F)));
					capsule->Join(world);
					collider = capsule;
				}

				collider->SetColliderStep(position, motion);
				colliders.emplace_back(collider);
				return (collider);
			}

			int32 IndexOf(const Collider *collider) const
			{
				for (size_t k = 0; k < colliders.size(); k++)
				{
					if (colliders[k].get() == collider) return (static_cast<int32>(k));
				}

				return (-1);
			}

			// Every other collider in list order, keeping the first of equally early contacts.
			Contact Reference(int32 k) const
			{
				Contact contact;
				for (int32 j = 0; j < static_cast<int32>(colliders.size()); j++)
				{
					CollisionHit hit;
					if ((j == k) || (!SweepPair(colliders[k].get(), colliders[j].get(), &hit))) continue;

					// As a collider records them: a later contact replaces one unless it comes no earlier.
					if ((contact.other < 0) || (!(hit.fraction >= contact.param)))
					{
						contact.other = j;
						contact.param = hit.fraction;
						contact.normal = hit.normal;
					}
				}

				return (contact);
			}
	};
}

TEST_F(BroadPhaseTest, PassFindsWhatSweepingEveryPairFinds)
{
	for (const Crowd& crowd : crowds)
	{
		SCOPED_TRACE(crowd.name);
		std::mt19937 random(7);
		colliders.clear();
		for (int32 k = 0; k < crowd.count; k++) Add(random, crowd, k);

		// A lost or misplaced collider must not hide: one with no bound at all joins every crowd.
		Collider *lost = Add(random, crowd, crowd.count);
		lost->SetColliderStep(Point3D(std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F), Vector3D(0.1F, 0.0F, 0.0F));

		world->Move();

		int32 contacts = 0;
		for (int32 k = 0; k < static_cast<int32>(colliders.size()); k++)
		{
			SCOPED_TRACE(k);
			const Collider *collider = colliders[k].get();
			Contact expected = Reference(k);
			if (expected.other < 0)
			{
				EXPECT_EQ(collider->GetCollisionState(), kCollisionNone);
				continue;
			}

			contacts++;
			ASSERT_EQ(collider->GetCollisionState(), kCollisionCollider);
			const CollisionData& data = collider->GetCollisionData();
			EXPECT_EQ(IndexOf(data.collider), expected.other);
			EXPECT_TRUE(SameBits(data.param, expected.param));
			EXPECT_TRUE(SameBits(data.normal.x, expected.normal.x) && SameBits(data.normal.y, expected.normal.y) && SameBits(data.normal.z, expected.normal.z));
		}

		// Each crowd is dense enough that the comparison covers contacts, not only misses.
		EXPECT_GT(contacts, 3);
	}
}

TEST_F(BroadPhaseTest, QueriesFindWhatSweepingEveryColliderFinds)
{
	// A wall across part of the probes' way cuts some short before the colliders behind it.
	Geometry *wall = AddBox(Vector3D(-0.1F, -20.0F, -20.0F), Vector3D(0.1F, 0.0F, 20.0F), Point3D(4.0F, 0.0F, 0.0F));

	for (const Crowd& crowd : crowds)
	{
		SCOPED_TRACE(crowd.name);
		std::mt19937 random(11);
		colliders.clear();
		for (int32 k = 0; k < crowd.count; k++) Add(random, crowd, k);
		world->Move();

		std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
		int32 colliderHits = 0;
		for (int32 probe = 0; probe < 200; probe++)
		{
			SCOPED_TRACE(probe);

			// Between passes colliders still change: each change must reach the next query.
			if (probe % 25 == 8)
			{
				Collider *moved = colliders[random() % colliders.size()].get();
				moved->SetColliderStep(moved->GetColliderPosition() + Vector3D(unit(random), unit(random), 0.0F) * 2.0F, moved->GetColliderMotion());
				colliders[random() % colliders.size()]->SetExclusionMask(kColliderProjectile);
			}
			else if (probe % 25 == 16)
			{
				for (const auto& collider : colliders)
				{
					if (collider->GetColliderShape() == kColliderShapeSphere) static_cast<SphereCollider *>(collider.get())->SetColliderRadius(static_cast<SphereCollider *>(collider.get())->GetColliderRadius() * 1.25F);
				}
			}
			else if (probe % 25 == 24)
			{
				colliders.erase(colliders.begin() + static_cast<std::ptrdiff_t>(random() % colliders.size()));
				Add(random, crowd, crowd.count);
			}

			Point3D p1 = crowd.place + Vector3D(unit(random), unit(random), unit(random)) * (crowd.spread + 2.0F);
			Point3D p2 = p1 + Vector3D(unit(random), unit(random), unit(random)) * ((probe % 4 == 0) ? 100.0F : 3.0F);

			// Half of them aim at where a collider rests, past it or short of it.
			if (probe % 2 == 1)
			{
				const Collider *aim = colliders[random() % colliders.size()].get();
				p1 = aim->GetColliderPosition() + aim->GetColliderMotion() + Vector3D(unit(random), unit(random), unit(random)) * 4.0F;
				p2 = p1 + (aim->GetColliderPosition() + aim->GetColliderMotion() - p1) * (1.0F + unit(random) * 0.5F);
			}
			float radius = (probe % 3 == 0) ? 0.0F : 0.2F * (unit(random) + 1.0F);
			uint32 kind = (probe % 5 == 0) ? static_cast<uint32>(kColliderProjectile) : 0;

			CollisionHit hit;
			float best = 2.0F;
			int32 expected = -1;
			if (wall->SweepSphere(p1, p2, radius, &hit)) best = hit.fraction;

			for (int32 k = 0; k < static_cast<int32>(colliders.size()); k++)
			{
				const Collider *collider = colliders[k].get();
				if (kind & collider->GetExclusionMask()) continue;

				Point3D rest = collider->GetColliderPosition() + collider->GetColliderMotion() * ((collider->GetCollisionState() != kCollisionNone) ? collider->GetCollisionData().param : 1.0F);
				bool contact;
				if (collider->GetColliderShape() == kColliderShapeSphere)
				{
					contact = SweepSphereSphere(p1, p2, radius, rest, static_cast<const SphereCollider *>(collider)->GetColliderRadius(), &hit);
				}
				else
				{
					const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(collider);
					Point3D bottom = capsule->GetBottomCentre(rest);
					contact = SweepSphereCapsule(p1, p2, radius, bottom, bottom + capsule->GetCapsuleAxis(), capsule->GetCapsuleRadius(), &hit);
				}

				if ((contact) && (hit.fraction < best))
				{
					best = hit.fraction;
					expected = k;
				}
			}

			CollisionData data;
			int32 state = world->QueryWorld(p1, p2, radius, kind, &data);
			if (expected < 0)
			{
				EXPECT_NE(state, kCollisionCollider);
				continue;
			}

			colliderHits++;
			ASSERT_EQ(state, kCollisionCollider);
			EXPECT_EQ(IndexOf(data.collider), expected);
			EXPECT_TRUE(SameBits(data.param, best));
		}

		EXPECT_GT(colliderHits, 3);
	}
}

TEST_F(BroadPhaseTest, GeometrySweepsFindWhatSweepingEveryBoxFinds)
{
	// Boxes of every size, a third square to the axes and the rest turned at random, some below a turned parent; a
	// plane; later one box far from the origin.
	std::mt19937 random(5);
	std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
	Node *parent = AddNode(new Node, Point3D(2.0F, 1.0F, 0.0F));
	parent->SetNodeMatrix3D(Matrix3D().SetRotationAboutZ(0.7F));
	std::vector<Geometry *> moved;
	std::vector<Geometry *> boxes;
	for (int32 k = 0; k < 40; k++)
	{
		Vector3D half(0.05F + 3.0F * (unit(random) + 1.0F), 0.05F + 3.0F * (unit(random) + 1.0F), 0.05F + 0.5F * (unit(random) + 1.0F));
		Geometry *box = new Geometry(-half, half);
		Matrix3D turn = Matrix3D().SetRotationAboutZ(unit(random) * 3.0F) * Matrix3D().SetRotationAboutX(unit(random) * 0.5F);
		if (k % 3 == 0) turn = Matrix3D().SetRotationAboutZ(0.0F);
		box->SetNodeTransform(Transform4D(turn, Point3D(unit(random) * 10.0F, unit(random) * 10.0F, unit(random) * 3.0F)));
		((k % 4 == 0) ? parent : GetRoot())->AppendNewSubnode(box);
		boxes.push_back(box);
		if (k % 5 == 0) moved.push_back(box);
	}

	AddNode(new Geometry(Vector3D(0.0F, 0.0F, 1.0F)), Point3D(0.0F, 0.0F, -4.0F));

	// A floor under all of them, filed in most cells of the grid.
	Geometry *floor = new Geometry(Vector3D(-14.0F, -14.0F, -0.2F), Vector3D(14.0F, 14.0F, 0.2F));
	floor->SetNodePosition(Point3D(0.5F, -0.5F, -2.5F));
	GetRoot()->AppendNewSubnode(floor);
	boxes.push_back(floor);

	// A box twice over at the same place: its contacts tie, and the one first in the list must win.
	Geometry *twin = new Geometry(boxes[1]->GetBoxMin(), boxes[1]->GetBoxMax());
	twin->SetNodeTransform(boxes[1]->GetNodeTransform());
	boxes[1]->GetSuperNode()->AppendNewSubnode(twin);
	boxes.push_back(twin);

	auto *capsule = new SteppedCapsule(0.3F, 1.6F);
	capsule->Join(world);
	colliders.emplace_back(capsule);

	int32 twinHits = 0;

	// The earliest contact with an enabled box in list order, the first of equally early ones kept, as the world's
	// sweeps keep it.
	auto reference = [this](auto sweep, const Geometry **found)
	{
		CollisionHit best;
		*found = nullptr;
		for (const Geometry *geometry = world->GetGeometryList().First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			CollisionHit hit;
			if ((geometry->Enabled()) && (sweep(geometry, &hit)) && ((!*found) || (hit.fraction < best.fraction)))
			{
				best = hit;
				*found = geometry;
			}
		}

		return (best);
	};

	// The second round moves boxes and their parent after their bounds were taken; the third changes the list
	// (a box deleted, one added far from the origin), disables one and carries one far past all the others.
	for (int32 round = 0; round < 3; round++)
	{
		SCOPED_TRACE(round);
		if (round == 1)
		{
			parent->SetNodeMatrix3D(Matrix3D().SetRotationAboutZ(-1.1F));
			for (Geometry *box : moved) box->SetNodePosition(box->GetNodePosition() + Vector3D(1.5F, -2.0F, 0.5F));
		}
		else if (round == 2)
		{
			delete boxes[2];
			boxes.erase(boxes.begin() + 2);
			boxes.push_back(AddBox(Vector3D(-2.0F, -0.5F, -3.0F), Vector3D(2.0F, 0.5F, 3.0F), Point3D(-3.0F, 5.0F, 0.0F)));
			boxes[3]->SetNodeFlags(boxes[3]->GetNodeFlags() | kNodeDisabled);
			boxes[4]->SetNodePosition(Point3D(60.0F, -45.0F, 0.0F));
			AddBox(Vector3D(-1.0F, -1.0F, -1.0F), Vector3D(1.0F, 1.0F, 1.0F), Point3D(3.0e5F, -2.0e6F, 10.0F));
		}

		int32 sphereHits = 0;
		int32 capsuleHits = 0;
		for (int32 probe = 0; probe < 300; probe++)
		{
			SCOPED_TRACE(probe);
			Point3D p1(unit(random) * 12.0F, unit(random) * 12.0F, unit(random) * 4.0F);
			if (probe % 50 == 0) p1 = Point3D(3.0e5F + unit(random), -2.0e6F + unit(random), 10.0F);
			float length = (probe % 4 == 0) ? 100.0F : ((probe % 4 == 1) ? 0.2F : 3.0F);
			Vector3D motion = Vector3D(unit(random), unit(random), unit(random) * 0.5F) * length;
			float radius = (probe % 3 == 0) ? 0.0F : 0.5F * (unit(random) + 1.0F);

			// Every fifth aims through a box from up to ten units away, the far one and the twins among them; every
			// fifth starts touching a box's face, within the contact tolerance, and pushes into it.
			if (probe % 5 == 1)
			{
				size_t pick = random() % (boxes.size() + 2);
				const Geometry *box = (pick == boxes.size()) ? boxes[4] : boxes[(pick > boxes.size()) ? 1 : pick];
				Point3D centre = box->GetWorldTransform() * Point3D((box->GetBoxMin() + box->GetBoxMax()) * 0.5F);
				p1 = centre + Vector3D(unit(random), unit(random), unit(random) * 0.3F) * 10.0F;
				motion = (centre - p1) * 1.5F;
			}
			else if (probe % 5 == 2)
			{
				const Geometry *box = boxes[random() % boxes.size()];
				const Transform4D& transform = box->GetWorldTransform();
				const Vector3D& high = box->GetBoxMax();
				Vector3D normal = Normalize(transform[0]);
				p1 = transform * Point3D(high.x, high.y * unit(random) * 0.9F, high.z * unit(random) * 0.9F) + normal * (radius + 5.0e-5F);
				motion = (transform[1] * unit(random) - normal) * 0.001F;
			}

			const Geometry *expected;
			CollisionHit best = reference([&](const Geometry *g, CollisionHit *hit) { return (g->SweepSphere(p1, p1 + motion, radius, hit)); }, &expected);
			CollisionHit hit;
			Geometry *geometry = nullptr;
			bool contact = world->DetectCollision(p1, p1 + motion, radius, &hit, &geometry);
			ASSERT_EQ(contact, expected != nullptr);
			if (contact)
			{
				sphereHits++;
				if (geometry == boxes[1]) twinHits++;
				EXPECT_EQ(geometry, expected);
				EXPECT_TRUE(SameBits(hit.fraction, best.fraction));
			}

			// The same step for a sphere of the reach the probes of a character use.
			float reach = Magnitude(motion) * 0.5F + radius + 0.05F;
			Point3D middle = p1 + motion * 0.5F;
			best = reference([&](const Geometry *g, CollisionHit *h) { return (g->SweepSphere(p1, p1 + motion, radius, h)); }, &expected);
			geometry = world->FindGeometryHit(middle, reach, [&](const Geometry *g, CollisionHit *h) { return (g->SweepSphere(p1, p1 + motion, radius, h)); }, &hit);
			ASSERT_EQ(geometry, expected);
			if (geometry) { EXPECT_TRUE(SameBits(hit.fraction, best.fraction)); }

			// The same step for a capsule in the collision pass.
			capsule->SetColliderStep(p1, motion);
			world->Move();
			best = reference([&](const Geometry *g, CollisionHit *h) { return (capsule->SweepGeometry(g, p1, motion, h)); }, &expected);
			if (!expected)
			{
				EXPECT_EQ(capsule->GetCollisionState(), kCollisionNone);
				continue;
			}

			capsuleHits++;
			ASSERT_EQ(capsule->GetCollisionState(), kCollisionGeometry);
			EXPECT_EQ(capsule->GetCollisionData().geometryNode.GetTarget(), expected);
			EXPECT_TRUE(SameBits(capsule->GetCollisionData().param, best.fraction));
		}

		EXPECT_GT(sphereHits, 30);
		EXPECT_GT(capsuleHits, 30);
	}

	// The twins were met, and the second never won.
	EXPECT_GT(twinHits, 0);
}
