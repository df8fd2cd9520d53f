#pragma once

#include <cmath>

#include "network/C4ControllerMessage.h"
#include "network/C4Messages.h"
#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"

// What every scenery controller shares: editor-setting titles and number texts, the geometry that moves with a
// controller, and the finite-number test for values from settings, saved games and messages.
namespace Scenery
{
	// The title of a setting, ('CTRL', controller type, identifier) of "game/Game"; null without an application.
	const char *SettingTitle(C4::Type controllerType, C4::Type identifier);

	// A number setting as the editor shows it: at most 7 characters of a decimal number.
	C4::Setting *NewNumberSetting(C4::Type controllerType, C4::Type identifier, float value);

	// The number a text setting holds; false (value untouched) for another kind of setting or a text that is no
	// finite number.
	bool ReadNumberSetting(const C4::Setting *setting, float *value);

	// The value of a boolean setting; false for another kind.
	bool ReadBooleanSetting(const C4::Setting *setting, bool *value);

	// Marks every geometry below the target (not the target itself) as moved by a controller.
	void MarkMovingGeometry(C4::Node *target);

	// Moves a node to a transform (or a position) in its parent's space and invalidates it, the position held to
	// the world's range: motion about a place at the world's edge would otherwise leave the node where no saved game
	// may hold it.
	void PlaceNode(C4::Node *node, const C4::Transform4D& transform);
	void PlaceNode(C4::Node *node, const C4::Point3D& position);

	// The offset between two places in the world, held to the world's range as a saved game holds it.
	inline C4::Vector3D OffsetInRange(const C4::Vector3D& offset) { return (C4::Vector3D(C4::ClampToWorldRange(C4::Point3D(offset)))); }

	// The one range of a field: its setting holds a typed value to it, and Unpack holds a saved one to it the same
	// way, so whatever a world's settings store is read back, and a value from an older save still loads.
	struct FieldRange
	{
		float minimum;
		float maximum;

		constexpr float Clamp(float value) const { return ((value < minimum) ? minimum : ((value > maximum) ? maximum : value)); }

		// A saved value held to the range; false, and *result untouched, for one that is no finite number.
		bool Read(float value, float *result) const
		{
			if (!std::isfinite(value)) return (false);
			*result = Clamp(value);
			return (true);
		}
	};

	// A value within the world's range, the widest any field takes.
	constexpr FieldRange kWorldRange = {-C4::kMaxWorldValue, C4::kMaxWorldValue};

	// A transform as a saved chunk holds it: 16 floats, the four columns of its 4×4 matrix.
	constexpr C4::uint32 kPackedTransformSize = 64;
	void PackTransform(C4::Packer& data, const C4::Transform4D& transform);

	// False, and *transform untouched, for a transform that is not a rotation and a position in the world range, or
	// whose fourth row is not (0, 0, 0, 1).
	bool UnpackTransform(C4::Unpacker& data, C4::Transform4D *transform);
}
