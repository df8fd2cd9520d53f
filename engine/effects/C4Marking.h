#pragma once

#include "core/C4List.h"
#include "core/C4Math.h"

namespace C4
{
	class Geometry;

	// A decal to lay on the geometry near a point: a scorch, a blood splat.
	struct MarkingData
	{
		Point3D center;             // world space
		Vector3D normal;            // of the surface marked, unit length
		Vector3D tangent;           // the decal's first axis, perpendicular to the normal
		float radius;
		const char *textureName;
		ColorRGBA color;
		int32 lifeTime;             // ms; the mark goes once it has passed
	};

	// One mark laid on a geometry, kept until its expiry. Nothing draws it headless; it is kept for the trace and tests.
	struct Mark
	{
		static constexpr int32 kMaxTextureNameLength = 31;

		Link<Geometry> geometry;
		Point3D center;
		Vector3D normal;
		Vector3D tangent;
		float radius;
		ColorRGBA color;
		int32 expiryTime;           // absolute ms
		char textureName[kMaxTextureNameLength + 1];
	};

	// The marks of a world, in a fixed ring: when it is full the oldest mark makes way. Nothing is allocated.
	class MarkList
	{
		public:

			static constexpr int32 kMaxMarkCount = 256;

			MarkList() = default;
			MarkList(const MarkList&) = delete;
			MarkList& operator =(const MarkList&) = delete;

			int32 GetMarkCount() const { return (markCount); }

			// The index-th mark, oldest first; index in [0, GetMarkCount() - 1].
			const Mark& GetMark(int32 index) const { return (markTable[(firstMark + index) % kMaxMarkCount]); }

			// Records a mark on geometry that lasts data.lifeTime ms from time; a name longer than the table holds is cut.
			void AddMark(Geometry *geometry, const MarkingData& data, int32 time);

			// Drops the marks whose expiry has come by time (marks expire in the order they were laid only when their
			// lifetimes agree, so every mark is checked).
			void Expire(int32 time);

			void RemoveAll() { markCount = 0; firstMark = 0; }

		private:

			Mark markTable[kMaxMarkCount];
			int32 firstMark = 0;
			int32 markCount = 0;
	};

	// Surface markings laid through Node::EnumerateGeometries.
	class MarkingEffect
	{
		public:

			// A Node::GeometryProc: marks geometry with the MarkingData that cookie points to, in the geometry's world.
			// Nothing for a null cookie, a geometry outside a world or data outside the world's range.
			static void MarkGeometry(Geometry *geometry, void *cookie);
	};
}
