/*
 * Checks the swept sphere and capsule functions against contacts worked out by hand and against
 * random sweeps whose first contact FirstContact finds by stepping along a distance function. Box
 * cases are written in the box's space and carried into the world by a frame, so one table covers
 * straight and turned boxes. A capsule is given by its bottom centre and the axis to its top
 * centre, and a hit reports where that bottom centre stops, with a normal pointing away from the
 * obstacle. Sentinel values in the hit show that a miss leaves it untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "physics/C4Collision.h"

using namespace C4;

namespace
{
	using Sweep = std::function<bool (const Point3D&, const Point3D&, CollisionHit *)>;

	// The three half sizes, 1, 2 and 0.5, all differ, so mixed-up axes change the answer.
	const Vector3D boxMin(-1.0F, -2.0F, -0.5F);
	const Vector3D boxMax(1.0F, 2.0F, 0.5F);

	// An oblique turn and offset, so that no box axis lines up with a world axis.
	Transform4D ObliqueFrame()
	{
		Matrix3D m;
		m.SetRotationAboutAxis(0.7F, Vector3D(1.0F, 2.0F, 3.0F));
		return (Transform4D(m, Point3D(4.0F, -2.0F, 1.5F)));
	}

	Transform4D IdentityFrame()
	{
		return (Transform4D());
	}

	// Values no sweep should produce: a fraction outside 0 to 1 and a normal about 12 long. A test
	// that finds them still there after a miss knows the hit was not written.
	CollisionHit Sentinel()
	{
		CollisionHit hit;
		hit.fraction = -7.0F;
		hit.position.Set(7.0F, 7.0F, 7.0F);
		hit.normal.Set(7.0F, 7.0F, 7.0F);
		return (hit);
	}

	bool IsSentinel(const CollisionHit& hit)
	{
		return ((hit.fraction == -7.0F) && (hit.position == Point3D(7.0F, 7.0F, 7.0F)) && (hit.normal == Vector3D(7.0F, 7.0F, 7.0F)));
	}

	// Bounds the length of the difference, not each component apart. A NaN in actual fails too,
	// because no comparison with NaN is true.
	void ExpectVectorNear(const Vector3D& actual, const Vector3D& expected, float tolerance, const char *what)
	{
		EXPECT_LT(Magnitude(actual - expected), tolerance) << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z
			<< "), expected (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
	}

	// A unit vector at right angles to n.
	Vector3D Perpendicular(const Vector3D& n)
	{
		// The cross product with a near-parallel axis would be close to zero, so the x axis is
		// used when n leans well away from it and the y axis otherwise. For n = (0, 0, 1) that
		// gives (0, 1, 0), and for n = (1, 0, 0) it gives (0, 0, 1). The 0.6 limit presumes that n
		// has length 1.
		Vector3D other = (std::fabs(n.x) < 0.6F) ? Vector3D(1.0F, 0.0F, 0.0F) : Vector3D(0.0F, 1.0F, 0.0F);
		return (Normalize(n % other));
	}

	// p is in the box's space. A point inside comes back unchanged, so the distance taken from it
	// is 0 there, not negative.
	Point3D ClosestOnBox(const Point3D& p)
	{
		return (Point3D(Math::Clamp(p.x, boxMin.x, boxMax.x), Math::Clamp(p.y, boxMin.y, boxMax.y), Math::Clamp(p.z, boxMin.z, boxMax.z)));
	}

	// u is where p falls along the segment, as a share of its length, held to the ends. With a =
	// (0, 0, 0), b = (2, 0, 0) and p = (3, 1, 0), u is 6 / 4, cut to 1, and the distance is √2.
	float PointSegmentDistance(const Point3D& p, const Point3D& a, const Point3D& b)
	{
		Vector3D e = b - a;
		float ee = e * e;
		// A segment of no length would divide by zero, so it counts as the point a. The random
		// capsule test draws such segments.
		float u = (ee > 0.0F) ? Math::Clamp(((p - a) * e) / ee, 0.0F, 1.0F) : 0.0F;
		return (Magnitude(p - (a + e * u)));
	}

	// The distance between two segments by ternary search, which is exact because it is convex along either one.
	float SegmentDistance(const Point3D& p, const Point3D& q, const Point3D& a, const Point3D& b)
	{
		float lo = 0.0F, hi = 1.0F;
		for (int i = 0; i < 30; i++)
		{
			// Each round drops a third of the range, so 30 rounds leave (2/3)^30 of it, about
			// 5e-6.
			float m1 = lo + (hi - lo) / 3.0F, m2 = hi - (hi - lo) / 3.0F;
			// The part beyond the farther of the two probes cannot hold the minimum. When both are
			// equal there is a minimum between them, so dropping the left third still keeps one.
			if (PointSegmentDistance(p + (q - p) * m1, a, b) < PointSegmentDistance(p + (q - p) * m2, a, b)) hi = m2;
			else lo = m1;
		}

		return (PointSegmentDistance(p + (q - p) * lo, a, b));
	}

	// Both are negative, so once kAmbiguous has been sorted out, expected >= 0 alone tells a hit
	// from a miss. They are returned as they stand, which makes comparing with == exact.
	constexpr float kMissed = -1.0F;
	constexpr float kAmbiguous = -2.0F;

	// The first t in [0, 1] where gap(t) reaches 0. The gap is a distance, so it changes by at most speed per unit
	// of t, and stepping by gap / speed can never pass a contact. Sweeps whose answer hangs on rounding (starting
	// in contact, grazing, or barely dipping in) come back as kAmbiguous for the caller to skip.
	float FirstContact(const std::function<float (float)>& gap, float speed)
	{
		constexpr float kClear = 0.02F;
		float t = 0.0F;
		float least = gap(0.0F);
		// This also throws out starts that overlap, where the gap is negative.
		if (least < kClear) return (kAmbiguous);

		// The steps shrink as the gap does, so a slow approach could take very many; the limit
		// ends it as kAmbiguous.
		for (int i = 0; i < 5000; i++)
		{
			float g = gap(t);
			least = std::fmin(least, g);
			// The steps close in on the contact from before it and need not reach a gap of 0, so a
			// small remainder counts as contact.
			if (g < 1.0e-5F)
			{
				float deepest = 0.0F;
				// Samples the rest of the sweep at 50 even points up to its end. From t = 0.4 they
				// are 0.412, 0.424 and so on to 1. Unless one of them is more than 0.02 deep, the
				// contact is too slight to judge.
				for (int k = 1; k <= 50; k++) deepest = std::fmin(deepest, gap(t + (1.0F - t) * static_cast<float>(k) / 50.0F));
				return ((deepest < -kClear) ? t : kAmbiguous);
			}

			// A gap of 1 at a speed of 4 moves t on by 0.25. At speed 0 the division gives
			// infinity, so a sweep that stays put ends on the next line as a miss.
			t += g / speed;
			if (t > 1.0F) return ((least < kClear) ? kAmbiguous : kMissed);
		}

		return (kAmbiguous);
	}

	// One hand-worked sphere sweep. On a miss, fraction and normal are not read.
	struct ContactCase
	{
		const char		*name;
		float			radius;
		Point3D			p1, p2;			// in the box's space
		bool			hits;
		float			fraction;
		Vector3D		normal;			// in the box's space
	};
}

// Box lo (-1, -2, -0.5), hi (1, 2, 0.5): faces are flat, edges and corners round.
TEST(Collision, SphereBoxContactOnFacesEdgesAndCorners)
{
	// About 0.577, each component of a unit vector along a cube's diagonal, not a third.
	const float third = 1.0F / std::sqrt(3.0F);
	// Each fraction is the distance to the contact over the length of the path. For the +x+y edge
	// the centre passes 0.3 outside the face y = 2, so a radius of 0.5 touches with 0.4 left in x:
	// it stops at 1.4, 1.6 into a path of 6, with the normal (0.4, 0.3) / 0.5. The rounded corner
	// is missed because the path runs about 0.6 from it, though a box simply grown by 0.5 on each
	// side would be hit.
	const ContactCase cases[] =
	{
		{"face +x", 0.5F, {3.0F, 0.2F, 0.1F}, {-3.0F, 0.2F, 0.1F}, true, 0.25F, {1.0F, 0.0F, 0.0F}},
		{"face -z", 0.25F, {0.3F, -1.0F, -3.0F}, {0.3F, -1.0F, 1.0F}, true, 0.5625F, {0.0F, 0.0F, -1.0F}},
		{"ray face +y", 0.0F, {0.5F, 5.0F, 0.0F}, {0.5F, -5.0F, 0.0F}, true, 0.3F, {0.0F, 1.0F, 0.0F}},
		{"edge +x+y", 0.5F, {3.0F, 2.3F, 0.0F}, {-3.0F, 2.3F, 0.0F}, true, 1.6F / 6.0F, {0.8F, 0.6F, 0.0F}},
		{"edge -y+z", 0.5F, {0.2F, -5.0F, 0.9F}, {0.2F, 1.0F, 0.9F}, true, 0.45F, {0.0F, -0.6F, 0.8F}},
		{"corner +x+y+z", 0.9F, {4.0F, 2.4F, 0.9F}, {-2.0F, 2.4F, 0.9F}, true, 2.3F / 6.0F, {0.7F / 0.9F, 0.4F / 0.9F, 0.4F / 0.9F}},
		{"corner diagonal", 0.6F, {-4.0F, -5.0F, -3.5F}, {2.0F, 1.0F, 2.5F}, true, (3.0F - 0.6F * third) / 6.0F, {-third, -third, -third}},
		{"passes a rounded corner", 0.5F, {3.0F, 2.45F, 0.9F}, {-3.0F, 2.45F, 0.9F}, false, 0.0F, {}},
		{"stops short of a face", 0.5F, {3.0F, 0.0F, 0.0F}, {1.6F, 0.0F, 0.0F}, false, 0.0F, {}},
		{"parallel above", 0.5F, {-3.0F, 0.0F, 1.1F}, {3.0F, 0.0F, 1.1F}, false, 0.0F, {}},
	};

	// The same table must hold in both frames; the turned one shows up a point or normal left in
	// the wrong space.
	for (const Transform4D& frame : {IdentityFrame(), ObliqueFrame()})
	{
		for (const ContactCase& c : cases)
		{
			SCOPED_TRACE(c.name);
			Point3D p1 = frame * c.p1, p2 = frame * c.p2;
			CollisionHit hit = Sentinel();
			ASSERT_EQ(SweepSphereBox(p1, p2, c.radius, frame, boxMin, boxMax, &hit), c.hits);
			if (!c.hits)
			{
				EXPECT_TRUE(IsSentinel(hit));
				continue;
			}

			EXPECT_NEAR(hit.fraction, c.fraction, 1.0e-5F);
			ExpectVectorNear(hit.position, frame * (c.p1 + (c.p2 - c.p1) * c.fraction), 1.0e-4F, "position");
			// A normal is a direction, so the rotation part applies without the offset.
			ExpectVectorNear(hit.normal, frame.m * c.normal, 1.0e-4F, "normal");
		}
	}
}

// Random sweeps against an oblique box agree with a first crossing of the distance function found by sampling.
TEST(Collision, SphereBoxMatchesDistanceReference)
{
	// The fixed seed repeats the same sweeps from run to run, so the sweep number in a failure
	// message can be found again.
	std::mt19937 random(12345);
	std::uniform_real_distribution<float> coordinate(-5.0F, 5.0F);
	std::uniform_real_distribution<float> size(0.0F, 1.5F);

	Transform4D frame = ObliqueFrame();
	Transform4D toBox = frame.Inverse();
	int compared = 0, hits = 0;
	for (int i = 0; i < 1500; i++)
	{
		Point3D p1 = frame * Point3D(coordinate(random), coordinate(random), coordinate(random));
		Point3D p2 = frame * Point3D(coordinate(random), coordinate(random), coordinate(random));
		float radius = (i % 10 == 0) ? 0.0F : size(random);

		// Negative once the sphere overlaps the box. The frame keeps lengths, so a distance
		// measured in box space is right for a path given in world space.
		auto gap = [&](float t)
		{
			Point3D local = toBox * (p1 + (p2 - p1) * t);
			return (Magnitude(local - ClosestOnBox(local)) - radius);
		};

		// The centre moves |p2 - p1| per unit of t, and the gap cannot change faster than that,
		// which is what FirstContact needs from speed.
		float expected = FirstContact(gap, Magnitude(p2 - p1));
		if (expected == kAmbiguous) continue;

		compared++;
		CollisionHit hit = Sentinel();
		bool found = SweepSphereBox(p1, p2, radius, frame, boxMin, boxMax, &hit);
		ASSERT_EQ(found, expected >= 0.0F) << "sweep " << i;
		if (!found) continue;

		hits++;
		EXPECT_NEAR(hit.fraction, expected, 1.0e-4F) << "sweep " << i;
		// The expected normal is the direction from the nearest box point to the centre. With a
		// tiny radius those two nearly coincide, and rounding would decide the direction.
		if (radius > 0.05F)
		{
			Point3D local = toBox * hit.position;
			ExpectVectorNear(hit.normal, frame.m * Normalize(local - ClosestOnBox(local)), 2.0e-3F, "normal");
		}
	}

	// Enough of both outcomes for the comparison to mean something.
	EXPECT_GT(hits, 150);
	EXPECT_GT(compared - hits, 150);
}

// A 0.01-thick plate crossed by a 100-unit sweep, by spheres, a ray and a capsule.
TEST(Collision, FastSweepsDoNotTunnelThroughThinBox)
{
	const Vector3D plateMin(-0.005F, -1.0F, -1.0F), plateMax(0.005F, 1.0F, 1.0F);
	// contactX is the centre's x at the contact, in the plate's space. In the last row the centre
	// passes 0.2 beyond the edge at y = 1, so it stops √(0.25 - 0.04), about 0.458, short of the
	// face.
	struct Row { float radius; float y; float contactX; };
	const Row rows[] =
	{
		{0.0F, 0.3F, -0.005F},
		{0.1F, -0.9F, -0.105F},
		{0.5F, 0.0F, -0.505F},
		{0.5F, 1.2F, -0.005F - std::sqrt(0.25F - 0.04F)},		// rounded edge
	};

	for (const Transform4D& frame : {IdentityFrame(), ObliqueFrame()})
	{
		for (const Row& row : rows)
		{
			SCOPED_TRACE(testing::Message() << "radius " << row.radius << " y " << row.y);
			Point3D p1 = frame * Point3D(-50.0F, row.y, -0.3F), p2 = frame * Point3D(50.0F, row.y, -0.3F);
			float fraction = (row.contactX + 50.0F) / 100.0F;

			CollisionHit hit = Sentinel();
			ASSERT_TRUE(SweepSphereBox(p1, p2, row.radius, frame, plateMin, plateMax, &hit));
			// Over 100 units a tolerance of 2e-5 is 0.002 units, well under the plate's thickness.
			EXPECT_NEAR(hit.fraction, fraction, 2.0e-5F);
			// The normal must face back along the sweep. The product is -1 on the flat face and
			// about -0.92 on the rounded edge.
			EXPECT_LT(hit.normal * (frame.m * Vector3D(1.0F, 0.0F, 0.0F)), -0.5F);

			// Every sphere of the chain spans the plate's height, so the capsule stops at the same place.
			Vector3D axis = frame.m * Vector3D(0.0F, 0.0F, 0.6F);
			ASSERT_TRUE(SweepCapsuleBox(p1, p2, row.radius, axis, frame, plateMin, plateMax, &hit));
			EXPECT_NEAR(hit.fraction, fraction, 2.0e-5F);
		}
	}
}

// For every shape: touching (exactly, a little apart, a little inside) and moving out or along never hits;
// pushing in hits at 0 with the contact normal.
TEST(Collision, StartingContactHitsOnlyWhenMovingIn)
{
	Transform4D frame = ObliqueFrame();
	const Vector3D capsuleAxis(0.0F, 0.0F, 1.2F);
	const Vector3D floorMin(-5.0F, -5.0F, -1.0F), floorMax(5.0F, 5.0F, 0.0F);

	// touch puts the moving shape in exact contact, and normal is the way out from there.
	struct Shape { const char *name; Sweep sweep; Point3D touch; Vector3D normal; };
	// The touch points follow from the radii. The edge case is (0.3, 0.4) off the edge, 0.5 away;
	// the corner case is (0.4, 0.2, 0.4) off, 0.6 away; the sphere case is (0.6, 0, 0.8) off, 1
	// away, for radii of 0.3 and 0.7. The plane is given a normal of length 2, yet the hit must
	// report one of length 1.
	const Shape shapes[] =
	{
		{"box face", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereBox(a, b, 0.5F, frame, boxMin, boxMax, h)); },
			frame * Point3D(0.3F, 0.2F, 1.0F), frame.m * Vector3D(0.0F, 0.0F, 1.0F)},
		{"ray on box face", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereBox(a, b, 0.0F, frame, boxMin, boxMax, h)); },
			frame * Point3D(-1.0F, 0.5F, 0.1F), frame.m * Vector3D(-1.0F, 0.0F, 0.0F)},
		{"box edge", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereBox(a, b, 0.5F, frame, boxMin, boxMax, h)); },
			frame * Point3D(1.3F, 2.4F, 0.1F), frame.m * Vector3D(0.6F, 0.8F, 0.0F)},
		{"box corner", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereBox(a, b, 0.6F, frame, boxMin, boxMax, h)); },
			frame * Point3D(1.4F, 2.2F, 0.9F), frame.m * Vector3D(2.0F / 3.0F, 1.0F / 3.0F, 2.0F / 3.0F)},
		{"plane", [](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSpherePlane(a, b, 0.5F, Point3D(0.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 2.0F), h)); },
			Point3D(3.0F, 4.0F, 1.5F), Vector3D(0.0F, 0.0F, 1.0F)},
		{"sphere", [](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereSphere(a, b, 0.3F, Point3D(1.0F, 1.0F, 1.0F), 0.7F, h)); },
			Point3D(1.6F, 1.0F, 1.8F), Vector3D(0.6F, 0.0F, 0.8F)},
		{"capsule side", [](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereCapsule(a, b, 0.25F, Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 2.0F), 0.5F, h)); },
			Point3D(0.6F, 0.45F, 1.0F), Vector3D(0.8F, 0.6F, 0.0F)},
		{"capsule on floor box", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleBox(a, b, 0.4F, capsuleAxis, IdentityFrame(), floorMin, floorMax, h)); },
			Point3D(1.0F, 2.0F, 0.4F), Vector3D(0.0F, 0.0F, 1.0F)},
		{"capsule on plane", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsulePlane(a, b, 0.4F, capsuleAxis, Point3D(), Vector3D(0.0F, 0.0F, 1.0F), h)); },
			Point3D(1.0F, 2.0F, 0.4F), Vector3D(0.0F, 0.0F, 1.0F)},
		{"capsule against sphere", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleSphere(a, b, 0.4F, capsuleAxis, Point3D(1.0F, 0.0F, 0.6F), 0.5F, h)); },
			Point3D(0.1F, 0.0F, 0.0F), Vector3D(-1.0F, 0.0F, 0.0F)},
		{"capsule across capsule", [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleCapsule(a, b, 0.4F, capsuleAxis, Point3D(0.9F, -1.0F, 0.6F), Point3D(0.9F, 1.0F, 0.6F), 0.5F, h)); },
			Point3D(0.0F, 0.0F, 0.0F), Vector3D(-1.0F, 0.0F, 0.0F)},
	};

	for (const Shape& shape : shapes)
	{
		Vector3D n = Normalize(shape.normal);
		Vector3D along = Perpendicular(n);
		struct Motion { const char *name; Vector3D motion; bool hits; };
		// What decides is the motion's part along n: the last row goes mostly sideways but still
		// 0.15 inwards, so it has to hit.
		const Motion motions[] =
		{
			{"away", n * 0.5F, false},
			{"along", along * 0.5F, false},
			{"out and along", (n + along) * 0.5F, false},
			{"in", n * -0.5F, true},
			{"in and along", (along - n * 0.3F) * 0.5F, true},
		};

		// A gap of 5e-5 counts as touching: moving straight in by 0.5 would meet at 1e-4 of the
		// way, yet the fraction below must be exactly 0. A slight overlap must not hold back
		// motion out or along.
		for (float gap : {0.0F, 5.0e-5F, -5.0e-5F})
		{
			Point3D start = shape.touch + n * gap;
			for (const Motion& m : motions)
			{
				SCOPED_TRACE(testing::Message() << shape.name << ", gap " << gap << ", " << m.name);
				CollisionHit hit = Sentinel();
				ASSERT_EQ(shape.sweep(start, start + m.motion, &hit), m.hits);
				if (!m.hits)
				{
					EXPECT_TRUE(IsSentinel(hit));
					continue;
				}

				EXPECT_EQ(hit.fraction, 0.0F);
				// The shape stops where it is and is not pushed out of a slight overlap.
				ExpectVectorNear(hit.position, start, 1.0e-6F, "position");
				ExpectVectorNear(hit.normal, n, 1.0e-3F, "normal");
			}
		}
	}
}

// The centre inside the box: out is always free, further in stops at once against the nearest face.
TEST(Collision, SphereDeepInsideBoxCanOnlyLeave)
{
	Transform4D frame = ObliqueFrame();
	// The +x face is 0.2 away, the z faces 0.5 and the nearer y face 1.5, so +x is the way out.
	Point3D start = frame * Point3D(0.8F, -0.5F, 0.0F);
	Vector3D nearest = frame.m * Vector3D(1.0F, 0.0F, 0.0F);
	struct Row { Vector3D motion; bool hits; };
	// The x part of the motion decides: 0 or more is free, as in the second row, while -0.1 stops
	// even a motion that goes mostly in y and z.
	const Row rows[] =
	{
		{{1.0F, 0.0F, 0.0F}, false},
		{{0.0F, 3.0F, 0.2F}, false},
		{{-0.5F, 0.0F, 0.0F}, true},
		{{-0.1F, 1.0F, 1.0F}, true},
	};

	for (const Row& row : rows)
	{
		CollisionHit hit = Sentinel();
		ASSERT_EQ(SweepSphereBox(start, start + frame.m * row.motion, 0.5F, frame, boxMin, boxMax, &hit), row.hits);
		if (row.hits)
		{
			EXPECT_EQ(hit.fraction, 0.0F);
			ExpectVectorNear(hit.normal, nearest, 1.0e-5F, "normal");
		}
	}
}

// Plane through (0, 0, 1) facing +z: only the front side collides.
TEST(Collision, PlaneIsOneSided)
{
	struct Row { const char *name; float radius; Point3D p1, p2; bool hits; float fraction; };
	// The centre stops one radius above z = 1. The slanting sweep falls from 3 to 1.5 out of 4,
	// giving 0.375. A contact at the very end, fraction 1, still counts. Behind is judged by the
	// centre: at z = 0.7 a radius of 1 reaches through the plane and still doesn't hit.
	const Row rows[] =
	{
		{"falls onto it", 1.0F, {0.0F, 0.0F, 5.0F}, {0.0F, 0.0F, -5.0F}, true, 0.3F},
		{"slanting", 0.5F, {0.0F, 0.0F, 3.0F}, {4.0F, 0.0F, -1.0F}, true, 0.375F},
		{"ray crossing", 0.0F, {1.0F, 1.0F, 3.0F}, {1.0F, 1.0F, -1.0F}, true, 0.5F},
		{"reaches it at the end", 1.0F, {0.0F, 0.0F, 5.0F}, {0.0F, 0.0F, 2.0F}, true, 1.0F},
		{"stops short", 1.0F, {0.0F, 0.0F, 5.0F}, {0.0F, 0.0F, 2.5F}, false, 0.0F},
		{"moves away", 1.0F, {0.0F, 0.0F, 3.0F}, {0.0F, 0.0F, 6.0F}, false, 0.0F},
		{"parallel", 1.0F, {0.0F, 0.0F, 3.0F}, {5.0F, 0.0F, 3.0F}, false, 0.0F},
		{"crosses from behind", 1.0F, {0.0F, 0.0F, -3.0F}, {0.0F, 0.0F, 5.0F}, false, 0.0F},
		{"behind and overlapping", 1.0F, {0.0F, 0.0F, 0.7F}, {0.0F, 0.0F, 5.0F}, false, 0.0F},
		{"behind moving further", 1.0F, {0.0F, 0.0F, 0.7F}, {0.0F, 0.0F, -5.0F}, false, 0.0F},
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		CollisionHit hit = Sentinel();
		ASSERT_EQ(SweepSpherePlane(row.p1, row.p2, row.radius, Point3D(0.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 1.0F), &hit), row.hits);
		if (!row.hits) continue;

		EXPECT_NEAR(hit.fraction, row.fraction, 1.0e-6F);
		ExpectVectorNear(hit.normal, Vector3D(0.0F, 0.0F, 1.0F), 1.0e-6F, "normal");
		ExpectVectorNear(hit.position, row.p1 + (row.p2 - row.p1) * row.fraction, 1.0e-5F, "position");
	}
}

// Head-on and glancing contacts with round shapes; capsule sweeps report the bottom centre.
TEST(Collision, RoundShapesHeadOnAndGlancing)
{
	const Point3D origin(0.0F, 0.0F, 0.0F);
	const Point3D capA(0.0F, 0.0F, -1.0F), capB(0.0F, 0.0F, 1.0F);
	const Vector3D up(0.0F, 0.0F, 1.2F);
	// With radii adding up to 2 and a path 1.5 off centre, the contact comes √(4 - 2.25), about
	// 1.32, before the point of closest approach.
	const float glance = std::sqrt(4.0F - 2.25F);
	// The capsule's top centre passes at height 1.2, 0.8 below the sphere at 2, and the radii add
	// up to 0.9.
	const float topGlance = std::sqrt(0.81F - 0.64F);

	// The inner lambda copies what it uses, because radius is gone once sphere returns. The sweeps
	// below can hold references, as the locals they use live to the end of the test.
	auto sphere = [&](float radius) { return (Sweep([=](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereSphere(a, b, radius, origin, 1.0F, h)); })); };
	Sweep capsule = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepSphereCapsule(a, b, 0.5F, capA, capB, 0.5F, h)); };
	Sweep capsuleSphere = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleSphere(a, b, 0.4F, up, Point3D(0.0F, 0.0F, 0.6F), 0.5F, h)); };
	Sweep capsuleHighSphere = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleSphere(a, b, 0.4F, up, Point3D(0.0F, 0.0F, 2.0F), 0.5F, h)); };
	Sweep crossCapsule = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleCapsule(a, b, 0.4F, up, Point3D(0.0F, -1.0F, 0.6F), Point3D(0.0F, 1.0F, 0.6F), 0.5F, h)); };
	// With parallel axes that overlap in height there is no single closest pair of points.
	Sweep parallelCapsule = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleCapsule(a, b, 0.4F, up, Point3D(0.0F, 0.0F, -1.0F), Point3D(0.0F, 0.0F, 3.0F), 0.5F, h)); };
	Sweep lyingCapsule = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsuleCapsule(a, b, 0.4F, Vector3D(1.2F, 0.0F, 0.0F), Point3D(0.0F, -1.0F, 0.0F), Point3D(0.0F, 1.0F, 0.0F), 0.5F, h)); };
	// The axis drops by 0.5, so the top centre is the lower end. It lands at height 0.4, when the
	// bottom centre is at 0.9, after 4.1 of 10 units.
	Sweep tiltedOnPlane = [&](const Point3D& a, const Point3D& b, CollisionHit *h) { return (SweepCapsulePlane(a, b, 0.4F, Vector3D(1.0F, 0.0F, -0.5F), origin, Vector3D(0.0F, 0.0F, 1.0F), h)); };

	struct Row { const char *name; Sweep sweep; Point3D p1, p2; bool hits; float fraction; Vector3D normal; };
	// Fractions come from the summed radii: for a capsule of 0.4 against one of 0.5, a reach of
	// 0.9 leaves 4.1 of the 5 units to the middle, hence 0.41. The lying capsule at y = 1.95
	// passes 0.95 from the end at y = 1, barely out of that reach.
	const Row rows[] =
	{
		{"sphere head-on", sphere(1.0F), {-5.0F, 0.0F, 0.0F}, {5.0F, 0.0F, 0.0F}, true, 0.3F, {-1.0F, 0.0F, 0.0F}},
		{"sphere glancing", sphere(1.0F), {-5.0F, 1.5F, 0.0F}, {5.0F, 1.5F, 0.0F}, true, (5.0F - glance) / 10.0F, {-glance / 2.0F, 0.75F, 0.0F}},
		{"sphere just missed", sphere(1.0F), {-5.0F, 2.01F, 0.0F}, {5.0F, 2.01F, 0.0F}, false, 0.0F, {}},
		{"ray into sphere", sphere(0.0F), {0.0F, -5.0F, 0.0F}, {0.0F, 5.0F, 0.0F}, true, 0.4F, {0.0F, -1.0F, 0.0F}},
		{"capsule side head-on", capsule, {-5.0F, 0.0F, 0.5F}, {5.0F, 0.0F, 0.5F}, true, 0.4F, {-1.0F, 0.0F, 0.0F}},
		{"capsule side glancing", capsule, {-5.0F, 0.6F, 0.0F}, {5.0F, 0.6F, 0.0F}, true, 0.42F, {-0.8F, 0.6F, 0.0F}},
		{"capsule end head-on", capsule, {0.0F, 0.0F, 5.0F}, {0.0F, 0.0F, -5.0F}, true, 0.3F, {0.0F, 0.0F, 1.0F}},
		{"capsule end glancing", capsule, {-5.0F, 0.0F, 1.6F}, {5.0F, 0.0F, 1.6F}, true, 0.42F, {-0.8F, 0.0F, 0.6F}},
		{"capsule just missed", capsule, {-5.0F, 0.0F, 2.01F}, {5.0F, 0.0F, 2.01F}, false, 0.0F, {}},
		{"moving capsule into sphere", capsuleSphere, {-5.0F, 0.0F, 0.0F}, {5.0F, 0.0F, 0.0F}, true, 0.41F, {-1.0F, 0.0F, 0.0F}},
		{"moving capsule top glances sphere", capsuleHighSphere, {-5.0F, 0.0F, 0.0F}, {5.0F, 0.0F, 0.0F}, true, (5.0F - topGlance) / 10.0F, {-topGlance / 0.9F, 0.0F, -0.8F / 0.9F}},
		{"capsule across capsule", crossCapsule, {-5.0F, 0.0F, 0.0F}, {5.0F, 0.0F, 0.0F}, true, 0.41F, {-1.0F, 0.0F, 0.0F}},
		{"capsule beside capsule", parallelCapsule, {-5.0F, 0.0F, 0.0F}, {5.0F, 0.0F, 0.0F}, true, 0.41F, {-1.0F, 0.0F, 0.0F}},
		{"capsule falls across capsule", lyingCapsule, {-0.6F, 0.0F, 5.0F}, {-0.6F, 0.0F, -5.0F}, true, 0.41F, {0.0F, 0.0F, 1.0F}},
		{"capsule passes over capsule end", lyingCapsule, {-0.6F, 1.95F, 5.0F}, {-0.6F, 1.95F, -5.0F}, false, 0.0F, {}},
		{"tilted capsule lands on its top end", tiltedOnPlane, {0.0F, 0.0F, 5.0F}, {0.0F, 0.0F, -5.0F}, true, 0.41F, {0.0F, 0.0F, 1.0F}},
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		CollisionHit hit = Sentinel();
		ASSERT_EQ(row.sweep(row.p1, row.p2, &hit), row.hits);
		if (!row.hits)
		{
			EXPECT_TRUE(IsSentinel(hit));
			continue;
		}

		EXPECT_NEAR(hit.fraction, row.fraction, 1.0e-5F);
		ExpectVectorNear(hit.position, row.p1 + (row.p2 - row.p1) * row.fraction, 1.0e-4F, "position");
		ExpectVectorNear(hit.normal, row.normal, 1.0e-4F, "normal");
	}
}

// Random capsule-against-capsule sweeps agree with the first time the axes come within reach.
TEST(Collision, CapsuleCapsuleMatchesDistanceReference)
{
	std::mt19937 random(777);
	std::uniform_real_distribution<float> coordinate(-3.0F, 3.0F);
	std::uniform_real_distribution<float> size(0.0F, 0.8F);

	int compared = 0, hits = 0;
	for (int i = 0; i < 1500; i++)
	{
		Point3D p1(coordinate(random), coordinate(random), coordinate(random));
		Point3D p2(coordinate(random), coordinate(random), coordinate(random));
		Vector3D axis(coordinate(random), coordinate(random), coordinate(random));
		Point3D a(coordinate(random), coordinate(random), coordinate(random));
		// Every seventh obstacle has no length and is in effect a sphere.
		Point3D b = (i % 7 == 0) ? a : Point3D(coordinate(random), coordinate(random), coordinate(random));
		float radius = size(random), otherRadius = size(random);

		// The capsule moves without turning, so each point of its axis travels |p2 - p1| per unit
		// of t and the gap keeps to the speed limit FirstContact relies on.
		auto gap = [&](float t)
		{
			Point3D bottom = p1 + (p2 - p1) * t;
			return (SegmentDistance(bottom, bottom + axis, a, b) - radius - otherRadius);
		};

		float expected = FirstContact(gap, Magnitude(p2 - p1));
		if (expected == kAmbiguous) continue;

		compared++;
		CollisionHit hit;
		bool found = SweepCapsuleCapsule(p1, p2, radius, axis, a, b, otherRadius, &hit);
		ASSERT_EQ(found, expected >= 0.0F) << "sweep " << i;
		if (!found) continue;

		hits++;
		EXPECT_NEAR(hit.fraction, expected, 1.0e-4F) << "sweep " << i;
		EXPECT_NEAR(Magnitude(hit.normal), 1.0F, 1.0e-5F);

		// Moving a little further along the normal from the contact must open the gap.
		Point3D bottom = hit.position + hit.normal * 0.01F;
		// A step of 0.01 along a true normal opens the gap by nearly that much; asking for half
		// leaves room for the tolerance of the contact. A normal pointing the wrong way would
		// close the gap instead.
		EXPECT_GT(SegmentDistance(bottom, bottom + axis, a, b) - radius - otherRadius, 0.005F) << "sweep " << i;
	}

	EXPECT_GT(hits, 150);
	EXPECT_GT(compared - hits, 150);
}

// A character-sized capsule walking into a wall, square and turned, tall and as a low step.
TEST(Collision, CapsuleWalkingIntoWallStopsAtItsRadius)
{
	const float radius = 0.4F;
	const Vector3D axis(0.0F, 0.0F, 1.4F);
	struct Row { const char *name; Transform4D frame; Vector3D wallMax; };
	// In each row the wall's near face is at x = 5, so the capsule stops after 4.6 of 10 units.
	// The step's top is at 0.5 and the bottom centre at 0.4, so the contact is still on the flat
	// face and the normal points straight back.
	const Row rows[] =
	{
		{"wall", IdentityFrame(), {6.0F, 10.0F, 10.0F}},
		{"step", IdentityFrame(), {6.0F, 10.0F, 0.5F}},
		{"turned wall", Transform4D(Matrix3D::RotationAboutZ(0.5F), Point3D(-3.0F, 2.0F, 0.0F)), {6.0F, 10.0F, 10.0F}},
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		const Vector3D wallMin(5.0F, -10.0F, -1.0F);
		Point3D p1 = row.frame * Point3D(0.0F, 1.0F, radius), p2 = row.frame * Point3D(10.0F, 1.0F, radius);
		CollisionHit hit = Sentinel();
		ASSERT_TRUE(SweepCapsuleBox(p1, p2, radius, row.frame.m * axis, row.frame, wallMin, row.wallMax, &hit));
		EXPECT_NEAR(hit.fraction, 0.46F, 1.0e-5F);
		ExpectVectorNear(hit.position, row.frame * Point3D(5.0F - radius, 1.0F, radius), 1.0e-4F, "bottom centre");
		ExpectVectorNear(hit.normal, row.frame.m * Vector3D(-1.0F, 0.0F, 0.0F), 1.0e-5F, "normal");
	}
}

// A thin bar at any height along the axis stops the sphere chain no later than the chain's dip between spheres.
TEST(Collision, CapsuleChainStopsAtThinBarsAtAnyHeight)
{
	const float radius = 0.4F;
	const Vector3D axis(0.0F, 0.0F, 1.4F);
	// Midway between two spheres one radius apart, the chain's surface is √(r² - (r/2)²) from the
	// axis, or 0.866 r. With r = 0.4 the dip is about 0.054, the most by which a bar may sink in.
	const float sink = radius * (1.0F - std::sqrt(0.75F));

	// Runs from the bottom centre's height to the top centre's, so the bar meets the capsule's
	// straight part.
	for (float height = 0.4F; height <= 1.8F; height += 0.025F)
	{
		SCOPED_TRACE(testing::Message() << "bar at " << height);
		const Vector3D barMin(5.0F, -10.0F, height - 0.005F), barMax(5.5F, 10.0F, height + 0.005F);
		CollisionHit hit;
		ASSERT_TRUE(SweepCapsuleBox(Point3D(0.0F, 0.0F, 0.4F), Point3D(10.0F, 0.0F, 0.4F), radius, axis, IdentityFrame(), barMin, barMax, &hit));
		// The chain must not stop before a true capsule would, at 4.6, nor by more than the dip
		// after it.
		EXPECT_GE(hit.position.x, 5.0F - radius - 1.0e-4F);
		EXPECT_LE(hit.position.x, 5.0F - radius + sink);
	}
}

// Standing on a floor box, flat and sloped: down stops at once, along the floor is free.
TEST(Collision, CapsuleStandingOnFloorSlidesButCannotSink)
{
	const float radius = 0.4F;
	const Vector3D floorMin(-5.0F, -5.0F, -1.0F), floorMax(5.0F, 5.0F, 0.0F);
	Matrix3D slope;
	slope.SetRotationAboutX(0.3F);

	for (const Transform4D& frame : {IdentityFrame(), Transform4D(slope, Point3D(1.0F, 2.0F, -0.5F))})
	{
		Vector3D up = frame.m * Vector3D(0.0F, 0.0F, 1.0F);
		// The axis stays upright in the world even on the slope, so there the bottom sphere alone
		// touches the floor.
		Vector3D axis(0.0F, 0.0F, 1.2F);
		for (float sink : {0.0F, 5.0e-5F, -5.0e-5F})
		{
			// feet is the bottom sphere's centre: a floor point raised by the radius along the
			// floor's normal. A positive sink starts slightly inside, a negative one slightly
			// apart.
			Point3D feet = frame * Point3D(0.5F, -1.0F, 0.0F) + up * (radius - sink);

			CollisionHit hit = Sentinel();
			// On the slope a straight drop has a part along the floor too, and must still stop at
			// once.
			ASSERT_TRUE(SweepCapsuleBox(feet, feet + Vector3D(0.0F, 0.0F, -0.1F), radius, axis, frame, floorMin, floorMax, &hit));
			EXPECT_EQ(hit.fraction, 0.0F);
			ExpectVectorNear(hit.position, feet, 1.0e-6F, "bottom centre");
			ExpectVectorNear(hit.normal, up, 1.0e-5F, "normal");

			for (const Vector3D& along : {frame.m * Vector3D(2.0F, 0.0F, 0.0F), frame.m * Vector3D(-1.0F, 3.0F, 0.0F)})
			{
				// The hit above has overwritten the sentinel values, so they are set again before
				// each free move.
				hit = Sentinel();
				EXPECT_FALSE(SweepCapsuleBox(feet, feet + along, radius, axis, frame, floorMin, floorMax, &hit));
				EXPECT_TRUE(IsSentinel(hit));
			}
		}
	}
}

// Zero-length sweeps, zero-length axes and zero radii: no hit where there is nothing to hit, no NaN.
TEST(Collision, DegenerateInputs)
{
	Transform4D frame = ObliqueFrame();
	// This point is within the box, 0.1 from its +x face, so the sweeps below that stay put begin
	// in overlap.
	const Point3D inside = frame * Point3D(0.9F, 0.0F, 0.0F);
	const Vector3D axis(0.0F, 0.0F, 1.0F);

	// Staying put never hits, even overlapping.
	CollisionHit hit = Sentinel();
	EXPECT_FALSE(SweepSphereBox(inside, inside, 0.5F, frame, boxMin, boxMax, &hit));
	EXPECT_FALSE(SweepSpherePlane(inside, inside, 0.5F, inside, Vector3D(0.0F, 0.0F, 1.0F), &hit));
	EXPECT_FALSE(SweepSphereSphere(inside, inside, 0.5F, inside, 0.5F, &hit));
	EXPECT_FALSE(SweepSphereCapsule(inside, inside, 0.5F, inside, inside + axis, 0.5F, &hit));
	EXPECT_FALSE(SweepCapsuleBox(inside, inside, 0.5F, axis, frame, boxMin, boxMax, &hit));
	EXPECT_FALSE(SweepCapsulePlane(inside, inside, 0.5F, axis, inside, Vector3D(0.0F, 0.0F, 1.0F), &hit));
	EXPECT_FALSE(SweepCapsuleSphere(inside, inside, 0.5F, axis, inside, 0.5F, &hit));
	EXPECT_FALSE(SweepCapsuleCapsule(inside, inside, 0.5F, axis, inside, inside + axis, 0.5F, &hit));
	// A plane normal of length 0 gives no side to hit, even for a sweep that would cross.
	EXPECT_FALSE(SweepSpherePlane(Point3D(0.0F, 0.0F, 3.0F), Point3D(0.0F, 0.0F, -3.0F), 0.5F, Point3D(), Vector3D(), &hit));
	// One check covers all the calls above, since a miss that wrote to hit would have left other
	// values.
	EXPECT_TRUE(IsSentinel(hit));

	// Coincident centres have no way in, so they are let apart.
	EXPECT_FALSE(SweepSphereSphere(Point3D(), Point3D(1.0F, 0.0F, 0.0F), 0.5F, Point3D(), 0.5F, &hit));

	// A capsule with no axis is its bottom sphere; a capsule with no radius is its axis.
	std::mt19937 random(99);
	std::uniform_real_distribution<float> coordinate(-4.0F, 4.0F);
	for (int i = 0; i < 200; i++)
	{
		Point3D p1(coordinate(random), coordinate(random), coordinate(random));
		Point3D p2(coordinate(random), coordinate(random), coordinate(random));
		// Scaled down to within 1 of the origin on each axis, so that more of the sweeps pass near
		// enough to hit.
		Point3D c(coordinate(random) * 0.25F, coordinate(random) * 0.25F, coordinate(random) * 0.25F);
		const Point3D d = c + Vector3D(0.5F, -0.3F, 0.8F);
		const Vector3D zero;
		const Point3D worldP1 = frame * p1, worldP2 = frame * p2;

		// The same sweep asked twice, as a capsule without length and as the plain sphere it must
		// equal.
		struct Pair { const char *name; std::function<bool (CollisionHit *)> capsule, sphere; };
		const Pair pairs[] =
		{
			{"box", [&](CollisionHit *h) { return (SweepCapsuleBox(worldP1, worldP2, 0.7F, zero, frame, boxMin, boxMax, h)); },
				[&](CollisionHit *h) { return (SweepSphereBox(worldP1, worldP2, 0.7F, frame, boxMin, boxMax, h)); }},
			{"plane", [&](CollisionHit *h) { return (SweepCapsulePlane(p1, p2, 0.7F, zero, c, Vector3D(0.3F, 0.4F, 1.0F), h)); },
				[&](CollisionHit *h) { return (SweepSpherePlane(p1, p2, 0.7F, c, Vector3D(0.3F, 0.4F, 1.0F), h)); }},
			{"sphere", [&](CollisionHit *h) { return (SweepCapsuleSphere(p1, p2, 0.7F, zero, c, 0.6F, h)); },
				[&](CollisionHit *h) { return (SweepSphereSphere(p1, p2, 0.7F, c, 0.6F, h)); }},
			{"capsule", [&](CollisionHit *h) { return (SweepCapsuleCapsule(p1, p2, 0.7F, zero, c, d, 0.6F, h)); },
				[&](CollisionHit *h) { return (SweepSphereCapsule(p1, p2, 0.7F, c, d, 0.6F, h)); }},
			{"zero-radius capsule on a capsule", [&](CollisionHit *h) { return (SweepCapsuleCapsule(p1, p2, 0.0F, zero, c, d, 0.6F, h)); },
				[&](CollisionHit *h) { return (SweepSphereCapsule(p1, p2, 0.0F, c, d, 0.6F, h)); }},
		};

		for (const Pair& pair : pairs)
		{
			SCOPED_TRACE(testing::Message() << pair.name << ", sweep " << i);
			CollisionHit a = Sentinel(), b = Sentinel();
			ASSERT_EQ(pair.capsule(&a), pair.sphere(&b));
			// On a shared miss both should still hold the same sentinel values, so these checks
			// need no branch.
			EXPECT_NEAR(a.fraction, b.fraction, 1.0e-4F);
			ExpectVectorNear(a.normal, b.normal, 1.0e-3F, "normal");
		}
	}

	// A zero-radius capsule is a stick; it still meets a wall with its whole length, without NaN.
	hit = Sentinel();
	// The stick runs from z = -0.25 to 0.75, past the box's top at 0.5, and meets the face at x =
	// -1 after 4 of 10 units.
	ASSERT_TRUE(SweepCapsuleBox(Point3D(-5.0F, 0.0F, -0.25F), Point3D(5.0F, 0.0F, -0.25F), 0.0F, Vector3D(0.0F, 0.0F, 1.0F), IdentityFrame(), boxMin, boxMax, &hit));
	EXPECT_NEAR(hit.fraction, 0.4F, 1.0e-5F);
	ExpectVectorNear(hit.normal, Vector3D(-1.0F, 0.0F, 0.0F), 1.0e-6F, "normal");
}
