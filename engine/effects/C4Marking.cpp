/*
 * Lays marks on geometry and keeps them in a world's fixed ring. MarkGeometry checks the data,
 * finds the geometry's world, stamps the current game time and hands over to that world's
 * MarkList. The live marks are the markCount slots from firstMark on, wrapping at the table's end,
 * and both AddMark and Expire preserve that order from oldest to newest.
 */
#include "effects/C4Marking.h"

#include "core/C4Engine.h"
#include "core/C4Time.h"
#include "world/C4Geometry.h"
#include "world/C4World.h"

namespace C4
{
	void MarkList::AddMark(Geometry *geometry, const MarkingData& data, int32 time)
	{
		int32 index;
		if (markCount < kMaxMarkCount)
		{
			index = (firstMark + markCount) % kMaxMarkCount;
			markCount++;
		}
		else
		{
			// The oldest slot is reused, and moving firstMark past it makes it the newest: with
			// firstMark at 255, slot 255 is overwritten and firstMark wraps to 0.
			index = firstMark;
			firstMark = (firstMark + 1) % kMaxMarkCount;
		}

		Mark& mark = markTable[index];
		mark.geometry = geometry;
		mark.center = data.center;
		mark.normal = data.normal;
		mark.tangent = data.tangent;
		mark.radius = data.radius;
		mark.color = data.color;
		mark.expiryTime = time + data.lifeTime;

		const char *name = (data.textureName) ? data.textureName : "";
		int32 length = 0;
		// Stops at 31 characters, which leaves the last byte of the 32 for the terminator.
		while ((length < Mark::kMaxTextureNameLength) && (name[length] != 0))
		{
			mark.textureName[length] = name[length];
			length++;
		}

		mark.textureName[length] = 0;
	}

	void MarkList::Expire(int32 time)
	{
		// Survivors are packed toward the oldest end, keeping their order.
		int32 kept = 0;
		for (int32 k = 0; k < markCount; k++)
		{
			const Mark& mark = markTable[(firstMark + k) % kMaxMarkCount];
			// A mark goes at the very millisecond it expires: expiry 500 is dropped at time 500
			// and kept at 499.
			if (mark.expiryTime - time <= 0) continue;

			// kept never exceeds k, so the copy only overwrites a slot that has already been
			// examined.
			if (kept != k) markTable[(firstMark + kept) % kMaxMarkCount] = mark;
			kept++;
		}

		// Clears the links in the vacated slots, so that they no longer refer to a geometry.
		for (int32 k = kept; k < markCount; k++) markTable[(firstMark + k) % kMaxMarkCount].geometry = nullptr;
		markCount = kept;
	}

	void MarkingEffect::MarkGeometry(Geometry *geometry, void *cookie)
	{
		const MarkingData *data = static_cast<const MarkingData *>(cookie);
		if ((!geometry) || (!data)) return;
		if (!InWorldRange(data->center, data->normal, data->tangent, data->radius)) return;

		World *world = geometry->GetWorld();
		if (!world) return;

		// Without a time manager the mark is stamped as laid at time 0.
		int32 time = (TheTimeMgr) ? TheTimeMgr->GetAbsoluteTime() : 0;
		world->GetMarkList().AddMark(geometry, *data, time);

		if ((TheEngine) && (TheEngine->TraceEnabled()))
		{
			TheEngine->Reportf(kReportTrace, "mark %s %.4f %.4f %.4f radius %.4f for %d ms", (data->textureName) ? data->textureName : "-", data->center.x, data->center.y, data->center.z, data->radius, data->lifeTime);
		}
	}
}
