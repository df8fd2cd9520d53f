/*
 * Keeps one height on a piece of geometry and turns it into a launch velocity for a body that
 * leaves from a given point. GetLaunchVelocity works from the height, K::gravity and the two
 * points alone and changes nothing in the property. Unpack lets a height of zero or less through,
 * so the test for a usable height is made at each launch.
 */
#include "game/scenery/JumpPadProperty.h"

#include <cmath>
#include <new>

#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "core/C4StringTable.h"
#include "core/C4Text.h"

#include "game/world/GameServices.h"

using namespace C4;

JumpPadProperty::JumpPadProperty() : Property(kPropertyJumpPad)
{
}

JumpPadProperty::JumpPadProperty(const JumpPadProperty& property) : Property(property), jumpHeight(property.jumpHeight)
{
}

JumpPadProperty::~JumpPadProperty() = default;

Property *JumpPadProperty::Construct()
{
	return (new (std::nothrow) JumpPadProperty);
}

bool JumpPadProperty::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeGeometry));
}

bool JumpPadProperty::GetLaunchVelocity(const Point3D& position, const Point3D& target, Vector3D *velocity) const
{
	// A height of zero or less would take the root of a negative number or divide by zero.
	if ((!std::isfinite(jumpHeight)) || (!(jumpHeight > 0.0F))) return (false);

	// Rising by h takes vz² = −2gh, and the flight up and back lasts 2 vz / −g; k is one over that
	// time. With a gravity of −2 and a height of 4, vz is 4, the flight lasts 4 and k is 0.25.
	float vz = std::sqrt(-2.0F * K::gravity * jumpHeight);
	// The z difference is scaled by k too, so a target above or below the start is met at the same
	// moment.
	float k = -0.5F * K::gravity / vz;
	*velocity = (target - position) * k + Vector3D(0.0F, 0.0F, vz);
	return (true);
}

Property *JumpPadProperty::Replicate() const
{
	return (new (std::nothrow) JumpPadProperty(*this));
}

void JumpPadProperty::Pack(Packer& data, uint32 packFlags) const
{
	Property::Pack(data, packFlags);
	data << jumpHeight;
}

bool JumpPadProperty::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Property::Unpack(data, unpackFlags)) return (false);

	// Read into a local, so that a refused value leaves the present height as it was.
	float height;
	data >> height;
	if ((data.Failed()) || (!std::isfinite(height))) return (false);

	jumpHeight = height;
	return (true);
}

int32 JumpPadProperty::GetSettingCount() const
{
	return (1);
}

Setting *JumpPadProperty::GetSetting(int32 index) const
{
	if (index != 0) return (nullptr);

	const char *label = Game::GetString(StringID('PROP', kPropertyJumpPad, kSettingJumpHeight));

	char text[16];
	Text::FloatToString(jumpHeight, text, 15);
	return (new (std::nothrow) TextSetting(kSettingJumpHeight, label, text, kMaxHeightTextLength, &EditableTextElement::FloatNumberKeyFilter));
}

void JumpPadProperty::SetSetting(const Setting *setting)
{
	// The type is tested before the cast below, which holds for a text setting only.
	if ((!setting) || (setting->GetSettingIdentifier() != kSettingJumpHeight) || (setting->GetSettingType() != kSettingText)) return;

	float height;
	if (Text::ReadFloat(static_cast<const TextSetting *>(setting)->GetText(), &height)) jumpHeight = height;
}
