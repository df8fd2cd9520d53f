/*
 * Turns values into setting texts and saved floats and back, and places nodes within the world's
 * range. The readers test the kind of setting before they cast it. PackTransform and
 * UnpackTransform must keep the same column order, since nothing in the sixteen floats names them.
 */
#include "game/scenery/ScenerySupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/C4Text.h"
#include "world/C4Geometry.h"

#include "game/world/GameServices.h"

using namespace C4;

namespace Scenery
{
	namespace
	{
		constexpr int32 kNumberTextLength = 7;
	}

	const char *SettingTitle(Type controllerType, Type identifier)
	{
		return (Game::GetString(StringID('CTRL', controllerType, identifier)));
	}

	Setting *NewNumberSetting(Type controllerType, Type identifier, float value)
	{
		// A value that picked up float noise on its way through ×1000 is shown at the fewest digits that still name
		// it, so it fits the field.
		char text[32];
		// The loop stops at the first precision that reads back within one part in 100,000. For
		// 12.340001, three digits give 12.3, which is too far off, and four give 12.34, which is
		// kept.
		if (Text::FloatToString(value, text, 31) > kNumberTextLength)
		{
			for (int precision = 1; precision <= kNumberTextLength; precision++)
			{
				std::snprintf(text, sizeof(text), "%.*g", precision, value);
				if (std::fabs(std::strtof(text, nullptr) - value) <= std::fabs(value) * 1.0e-5F) break;
			}
		}

		return (new (std::nothrow) TextSetting(identifier, SettingTitle(controllerType, identifier), text, kNumberTextLength, &EditableTextElement::FloatNumberKeyFilter));
	}

	bool ReadNumberSetting(const Setting *setting, float *value)
	{
		if ((!setting) || (setting->GetSettingType() != kSettingText)) return (false);
		return (Text::ReadWholeFloat(static_cast<const TextSetting *>(setting)->GetText(), value));
	}

	bool ReadBooleanSetting(const Setting *setting, bool *value)
	{
		if ((!setting) || (setting->GetSettingType() != kSettingBoolean)) return (false);
		*value = static_cast<const BooleanSetting *>(setting)->GetBooleanValue();
		return (true);
	}

	void MarkMovingGeometry(Node *target)
	{
		if (!target) return;

		// GetNextNode walks the whole subtree, so geometry nested under other nodes is marked too.
		for (Node *node = target->GetFirstSubnode(); node; node = node->GetNextNode(target))
		{
			if (node->GetNodeType() == kNodeGeometry)
			{
				Geometry *geometry = static_cast<Geometry *>(node);
				geometry->SetGeometryObjectFlags(geometry->GetGeometryObjectFlags() | kGeometryObjectMoving);
			}
		}
	}

	void PlaceNode(Node *node, const Transform4D& transform)
	{
		// Only the position is clamped; the rotation part passes through unchanged.
		node->SetNodeTransform(Transform4D(transform.m, ClampToWorldRange(transform.t)));
		node->Invalidate();
	}

	void PlaceNode(Node *node, const Point3D& position)
	{
		node->SetNodePosition(ClampToWorldRange(position));
		node->Invalidate();
	}

	void PackTransform(Packer& data, const Transform4D& transform)
	{
		for (int c = 0; c < 4; c++)
		{
			Vector3D column = transform[c];
			// The fourth row is written out as 0, 0, 0, 1, which UnpackTransform checks.
			data << column.x << column.y << column.z << ((c == 3) ? 1.0F : 0.0F);
		}
	}

	bool UnpackTransform(Unpacker& data, Transform4D *transform)
	{
		float value[4][4];
		for (int c = 0; c < 4; c++) for (int r = 0; r < 4; r++) data >> value[c][r];
		// One test after all sixteen reads is enough, and it comes before any value is used.
		if (data.Failed()) return (false);

		Transform4D result;
		for (int c = 0; c < 4; c++)
		{
			// An exact comparison works here because PackTransform writes these constants and
			// never a computed value.
			if (value[c][3] != ((c == 3) ? 1.0F : 0.0F)) return (false);
			Vector3D column(value[c][0], value[c][1], value[c][2]);
			if (c < 3) result.m.SetColumn(c, column);
			else result.t = Point3D(column);
		}

		if (!ValidRigidTransform(result)) return (false);
		*transform = result;
		return (true);
	}
}
