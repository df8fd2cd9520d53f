#include "physics/C4Collision.h"

namespace C4
{
	namespace
	{
		// Motion along a contact normal below this fraction of its length is sliding, not pushing in: it absorbs
		// the rounding left when a slide was projected onto the surface in an earlier step.
		constexpr float kSlideTolerance = 1.0e-5F;

		// The most spheres a capsule chain uses against a box.
		constexpr int32 kMaxCapsuleSpheres = 16;

		bool MovesInto(const Vector3D& motion, const Vector3D& normal)
		{
			float dn = motion * normal;
			return ((dn < 0.0F) && (dn * dn > kSlideTolerance * kSlideTolerance * (motion * motion)));
		}

		void SetHit(CollisionHit *hit, float fraction, const Point3D& p1, const Vector3D& motion, const Vector3D& normal)
		{
			hit->fraction = fraction;
			hit->position = p1 + motion * fraction;
			hit->normal = normal;
		}

		// The start of a sweep that is within reach (+ tolerance) of its nearest surface point: a hit at 0 when
		// the motion pushes in along offset, nothing when it leaves. A zero offset has no direction out, so it
		// never hits, which lets coincident shapes separate.
		bool StartContact(const Point3D& p1, const Vector3D& motion, const Vector3D& offset, CollisionHit *hit)
		{
			float d2 = offset * offset;
			if (d2 <= K::min_float) return (false);

			Vector3D normal = offset / std::sqrt(d2);
			if (!MovesInto(motion, normal)) return (false);

			SetHit(hit, 0.0F, p1, motion, normal);
			return (true);
		}

		bool WithinReach(const Vector3D& offset, float reach)
		{
			float touch = reach + K::collision_tolerance;
			return (offset * offset <= touch * touch);
		}

		// First entry of p + t d, t in [0, 1], into the sphere (c, r), for p outside it.
		bool IntersectSphere(const Point3D& p, const Vector3D& d, const Point3D& c, float r, float *t)
		{
			Vector3D m = p - c;
			float b = m * d;
			float k = m * m - r * r;
			if ((b >= 0.0F) || (k < 0.0F)) return (false);

			float disc = b * b - (d * d) * k;
			if (disc < 0.0F) return (false);

			// The product form of the near root keeps its precision when the sphere is far away.
			float s = k / (std::sqrt(disc) - b);
			if (s > 1.0F) return (false);

			*t = s;
			return (true);
		}

		// First entry of p + t d, t in [0, 1], through the curved side of the cylinder of radius r around
		// a -> a + e; *u is where along the axis it touches. The flat ends belong to the end spheres.
		bool IntersectCylinderSide(const Point3D& p, const Vector3D& d, const Point3D& a, const Vector3D& e, float r, float *t, float *u)
		{
			float ee = e * e;
			if (ee <= K::min_float) return (false);

			float inv = 1.0F / ee;
			Vector3D m = p - a;
			Vector3D mp = m - e * ((m * e) * inv);
			Vector3D dp = d - e * ((d * e) * inv);
			float b = mp * dp;
			float k = mp * mp - r * r;
			if ((b >= 0.0F) || (k < 0.0F)) return (false);

			float disc = b * b - (dp * dp) * k;
			if (disc < 0.0F) return (false);

			float s = k / (std::sqrt(disc) - b);
			if (s > 1.0F) return (false);

			float along = ((m + d * s) * e) * inv;
			if ((along < 0.0F) || (along > 1.0F)) return (false);

			*t = s;
			*u = along;
			return (true);
		}

		// First entry of p + t d, t in [0, 1], into the capsule of radius r around a -> b, for p outside it. The
		// capsule is the union of its side and end spheres, so the earliest entry into any of them is the contact.
		bool IntersectCapsule(const Point3D& p, const Vector3D& d, const Point3D& a, const Point3D& b, float r, float *t, Vector3D *normal)
		{
			if (r <= 0.0F) return (false);

			float best = 2.0F;
			Point3D centre;
			float s, u;

			Vector3D e = b - a;
			if (IntersectCylinderSide(p, d, a, e, r, &s, &u))
			{
				best = s;
				centre = a + e * u;
			}

			if ((IntersectSphere(p, d, a, r, &s)) && (s < best))
			{
				best = s;
				centre = a;
			}

			if ((e * e > 0.0F) && (IntersectSphere(p, d, b, r, &s)) && (s < best))
			{
				best = s;
				centre = b;
			}

			if (best > 1.0F) return (false);

			*t = best;
			*normal = Normalize((p + d * best) - centre);
			return (true);
		}

		// A sphere sweep in the box's own space, where the box is [lo, hi]: the sphere's centre meets the box
		// grown by r, whose faces are flat, edges cylinders and corners spheres.
		bool SweepLocalBox(const Point3D& p, const Vector3D& d, float r, const Vector3D& lo, const Vector3D& hi, float *t, Vector3D *normal)
		{
			Point3D closest(Math::Clamp(p.x, lo.x, hi.x), Math::Clamp(p.y, lo.y, hi.y), Math::Clamp(p.z, lo.z, hi.z));
			Vector3D offset = p - closest;
			if (WithinReach(offset, r))
			{
				Vector3D n;
				float d2 = offset * offset;
				if (d2 > K::min_float)
				{
					n = offset / std::sqrt(d2);
				}
				else
				{
					// The centre is inside: the way out is through the nearest face.
					int32 axis = 0;
					float sign = -1.0F;
					float depth = p.x - lo.x;
					for (int32 i = 0; i < 3; i++)
					{
						if (p[i] - lo[i] < depth)
						{
							depth = p[i] - lo[i];
							axis = i;
							sign = -1.0F;
						}

						if (hi[i] - p[i] < depth)
						{
							depth = hi[i] - p[i];
							axis = i;
							sign = 1.0F;
						}
					}

					n[axis] = sign;
				}

				if (!MovesInto(d, n)) return (false);

				*t = 0.0F;
				*normal = n;
				return (true);
			}

			// Slab test against the box grown by r: rejects every sweep that misses the rounded box's bounds.
			float enter = 0.0F, leave = 1.0F;
			int32 enterAxis = -1;
			for (int32 i = 0; i < 3; i++)
			{
				float a = lo[i] - r, b = hi[i] + r;
				if (d[i] == 0.0F)
				{
					if ((p[i] < a) || (p[i] > b)) return (false);
					continue;
				}

				float inv = 1.0F / d[i];
				float t0 = (a - p[i]) * inv, t1 = (b - p[i]) * inv;
				if (t0 > t1)
				{
					float s = t0;
					t0 = t1;
					t1 = s;
				}

				if (t0 > enter)
				{
					enter = t0;
					enterAxis = i;
				}

				if (t1 < leave) leave = t1;
				if (enter > leave) return (false);
			}

			// The sides of the real box that the entry point lies beyond tell face, edge and corner apart.
			Point3D q = p + d * enter;
			int32 side[3];
			int32 outside = 0;
			for (int32 i = 0; i < 3; i++)
			{
				if (i == enterAxis) side[i] = (d[i] > 0.0F) ? -1 : 1;
				else if (q[i] < lo[i]) side[i] = -1;
				else if (q[i] > hi[i]) side[i] = 1;
				else side[i] = 0;

				outside += (side[i] != 0);
			}

			// A ray has no rounded parts, so an entry a rounding error beyond an edge is still a face.
			if ((outside <= 1) || (r <= 0.0F))
			{
				// The start is outside the rounded box, so only a slab crossing gets here; the guard is for rounding.
				if (enterAxis < 0) return (false);

				*t = enter;
				*normal = Vector3D();
				(*normal)[enterAxis] = static_cast<float>(side[enterAxis]);
				return (true);
			}

			Point3D corner;
			for (int32 i = 0; i < 3; i++) corner[i] = (side[i] < 0) ? lo[i] : hi[i];

			if (outside == 2)
			{
				int32 k = (side[0] == 0) ? 0 : ((side[1] == 0) ? 1 : 2);
				Point3D a = corner, b = corner;
				a[k] = lo[k];
				b[k] = hi[k];
				return (IntersectCapsule(p, d, a, b, r, t, normal));
			}

			// Beyond a corner the contact is on one of the three edges that meet there, their ends included.
			bool found = false;
			for (int32 k = 0; k < 3; k++)
			{
				Point3D b = corner;
				b[k] = (side[k] < 0) ? hi[k] : lo[k];

				float s;
				Vector3D n;
				if ((IntersectCapsule(p, d, corner, b, r, &s, &n)) && ((!found) || (s < *t)))
				{
					found = true;
					*t = s;
					*normal = n;
				}
			}

			return (found);
		}

		Vector3D ToBoxSpace(const Transform4D& boxToWorld, const Vector3D& v)
		{
			// The axes are orthonormal, so the inverse rotation is the transpose.
			const Matrix3D& m = boxToWorld.m;
			return (Vector3D(m[0] * v, m[1] * v, m[2] * v));
		}

		int32 CapsuleSphereCount(float length, float radius)
		{
			if (length <= 0.0F) return (1);
			if (radius * static_cast<float>(kMaxCapsuleSpheres - 1) < length) return (kMaxCapsuleSpheres);
			return (static_cast<int32>(std::ceil(length / radius)) + 1);
		}
	}

	void ClosestSegmentPoints(const Point3D& p, const Vector3D& dp, const Point3D& q, const Vector3D& dq, Point3D *onP, Point3D *onQ)
	{
		Vector3D w = p - q;
		float a = dp * dp, e = dq * dq, f = dq * w;
		float s = 0.0F, t = 0.0F;

		if (a <= K::min_float)
		{
			if (e > K::min_float) t = Math::Clamp(f / e, 0.0F, 1.0F);
		}
		else
		{
			float c = dp * w;
			if (e <= K::min_float)
			{
				s = Math::Clamp(-c / a, 0.0F, 1.0F);
			}
			else
			{
				// Parallel segments have no unique pair; any s works, so take the start and clamp t to match.
				float b = dp * dq;
				float denom = a * e - b * b;
				if (denom > 0.0F) s = Math::Clamp((b * f - c * e) / denom, 0.0F, 1.0F);

				t = (b * s + f) / e;
				if (t < 0.0F)
				{
					t = 0.0F;
					s = Math::Clamp(-c / a, 0.0F, 1.0F);
				}
				else if (t > 1.0F)
				{
					t = 1.0F;
					s = Math::Clamp((b - c) / a, 0.0F, 1.0F);
				}
			}
		}

		*onP = p + dp * s;
		*onQ = q + dq * t;
	}

	bool SweepSphereBox(const Point3D& p1, const Point3D& p2, float radius, const Transform4D& boxToWorld, const Vector3D& boxMin, const Vector3D& boxMax, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		Point3D p(ToBoxSpace(boxToWorld, p1 - boxToWorld.t));
		Vector3D d = ToBoxSpace(boxToWorld, motion);

		float t;
		Vector3D normal;
		if (!SweepLocalBox(p, d, radius, boxMin, boxMax, &t, &normal)) return (false);

		SetHit(hit, t, p1, motion, boxToWorld.m * normal);
		return (true);
	}

	bool SweepSpherePlane(const Point3D& p1, const Point3D& p2, float radius, const Point3D& planePoint, const Vector3D& planeNormal, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		float inverse = InverseMag(planeNormal);
		if (inverse == 0.0F) return (false);

		Vector3D n = planeNormal * inverse;
		float height = (p1 - planePoint) * n;

		// A centre behind the plane is on its back side, which never collides.
		if (height < -K::collision_tolerance) return (false);

		float gap = height - radius;
		if (gap <= K::collision_tolerance)
		{
			if (!MovesInto(motion, n)) return (false);

			SetHit(hit, 0.0F, p1, motion, n);
			return (true);
		}

		float approach = -(motion * n);
		if (approach < gap) return (false);

		SetHit(hit, gap / approach, p1, motion, n);
		return (true);
	}

	bool SweepSphereSphere(const Point3D& p1, const Point3D& p2, float radius, const Point3D& centre, float otherRadius, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		float reach = radius + otherRadius;
		Vector3D offset = p1 - centre;
		if (WithinReach(offset, reach)) return (StartContact(p1, motion, offset, hit));

		float t;
		if ((reach <= 0.0F) || (!IntersectSphere(p1, motion, centre, reach, &t))) return (false);

		SetHit(hit, t, p1, motion, Normalize((p1 + motion * t) - centre));
		return (true);
	}

	bool SweepSphereCapsule(const Point3D& p1, const Point3D& p2, float radius, const Point3D& a, const Point3D& b, float capsuleRadius, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		float reach = radius + capsuleRadius;
		Point3D onSphere, onCapsule;
		ClosestSegmentPoints(p1, Vector3D(), a, b - a, &onSphere, &onCapsule);
		Vector3D offset = p1 - onCapsule;
		if (WithinReach(offset, reach)) return (StartContact(p1, motion, offset, hit));

		float t;
		Vector3D normal;
		if (!IntersectCapsule(p1, motion, a, b, reach, &t, &normal)) return (false);

		SetHit(hit, t, p1, motion, normal);
		return (true);
	}

	bool SweepCapsuleBox(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Transform4D& boxToWorld, const Vector3D& boxMin, const Vector3D& boxMax, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		Point3D p(ToBoxSpace(boxToWorld, p1 - boxToWorld.t));
		Vector3D d = ToBoxSpace(boxToWorld, motion);
		Vector3D w = ToBoxSpace(boxToWorld, axis);

		// Reject on the bounds of everything the capsule sweeps through before any sphere is tried.
		float reach = radius + K::collision_tolerance;
		for (int32 i = 0; i < 3; i++)
		{
			float low = p[i] + std::fmin(0.0F, w[i]) + std::fmin(0.0F, d[i]);
			float high = p[i] + std::fmax(0.0F, w[i]) + std::fmax(0.0F, d[i]);
			if ((low - reach > boxMax[i]) || (high + reach < boxMin[i])) return (false);
		}

		int32 count = CapsuleSphereCount(Magnitude(axis), radius);
		float step = (count > 1) ? 1.0F / static_cast<float>(count - 1) : 0.0F;

		// Bottom first, so that of equally early contacts the lowest sphere's normal is reported.
		float best = 2.0F;
		Vector3D bestNormal;
		for (int32 k = 0; k < count; k++)
		{
			float t;
			Vector3D normal;
			if ((SweepLocalBox(p + w * (static_cast<float>(k) * step), d, radius, boxMin, boxMax, &t, &normal)) && (t < best))
			{
				best = t;
				bestNormal = normal;
				if (t <= 0.0F) break;
			}
		}

		if (best > 1.0F) return (false);

		SetHit(hit, best, p1, motion, boxToWorld.m * bestNormal);
		return (true);
	}

	bool SweepCapsulePlane(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& planePoint, const Vector3D& planeNormal, CollisionHit *hit)
	{
		// A segment's nearest point to a plane is one of its ends, so the two end spheres are the exact capsule.
		// A miss leaves the fraction above 1, which marks it.
		CollisionHit bottom, top;
		bottom.fraction = top.fraction = 2.0F;
		SweepSpherePlane(p1, p2, radius, planePoint, planeNormal, &bottom);
		SweepSpherePlane(p1 + axis, p2 + axis, radius, planePoint, planeNormal, &top);

		if (top.fraction < bottom.fraction)
		{
			hit->fraction = top.fraction;
			hit->position = top.position - axis;
			hit->normal = top.normal;
			return (true);
		}

		if (bottom.fraction > 1.0F) return (false);

		*hit = bottom;
		return (true);
	}

	bool SweepCapsuleSphere(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& centre, float otherRadius, CollisionHit *hit)
	{
		// Seen from the capsule, the sphere moves the other way against a fixed capsule.
		CollisionHit relative;
		Vector3D motion = p2 - p1;
		if (!SweepSphereCapsule(centre, centre - motion, otherRadius, p1, p1 + axis, radius, &relative)) return (false);

		SetHit(hit, relative.fraction, p1, motion, -relative.normal);
		return (true);
	}

	bool SweepCapsuleCapsule(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& a, const Point3D& b, float otherRadius, CollisionHit *hit)
	{
		Vector3D motion = p2 - p1;
		if (motion * motion <= 0.0F) return (false);

		float reach = radius + otherRadius;
		Vector3D e = b - a;
		Point3D onMoving, onFixed;
		ClosestSegmentPoints(p1, axis, a, e, &onMoving, &onFixed);
		Vector3D offset = onMoving - onFixed;
		if (WithinReach(offset, reach)) return (StartContact(p1, motion, offset, hit));

		// The bottom centre touches when it comes within reach of the parallelogram a + u e - v axis, u, v in
		// [0, 1]: the earliest entry into the capsules around its four edges or through its two flat sides.
		Point3D a2 = a - axis, b2 = b - axis;
		const Point3D *edge[4][2] = {{&a, &b}, {&a2, &b2}, {&a, &a2}, {&b, &b2}};

		float best = 2.0F;
		Vector3D bestNormal;
		for (int32 k = 0; k < 4; k++)
		{
			float t;
			Vector3D normal;
			if ((IntersectCapsule(p1, motion, *edge[k][0], *edge[k][1], reach, &t, &normal)) && (t < best))
			{
				best = t;
				bestNormal = normal;
			}
		}

		Vector3D f = e % axis;
		float ff = f * f;
		if ((ff > K::min_float) && (reach > 0.0F))
		{
			Vector3D n = f / std::sqrt(ff);
			float height = (p1 - a) * n;
			if (height < 0.0F) n = -n;

			float gap = std::fabs(height) - reach;
			float approach = -(motion * n);
			if ((gap > 0.0F) && (approach >= gap))
			{
				float t = gap / approach;
				Vector3D q = (p1 + motion * t) - a;
				float u = ((q % axis) * f) / ff;
				float v = ((q % e) * f) / ff;
				if ((t < best) && (u >= 0.0F) && (u <= 1.0F) && (v >= 0.0F) && (v <= 1.0F))
				{
					best = t;
					bestNormal = n;
				}
			}
		}

		if (best > 1.0F) return (false);

		SetHit(hit, best, p1, motion, bestNormal);
		return (true);
	}
}
