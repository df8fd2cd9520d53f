/*
 * Recolours and moves a point light around values saved once. Preprocess takes the light's colour
 * and position, and Move applies the flame motion to them; until the initialized flag is set, Move
 * does nothing. Pack and Unpack carry that flag, the ranges and the saved values, so a restored
 * flicker does not mistake a mid-flicker colour for its base.
 */
#include "game/scenery/FlickerController.h"

#include <algorithm>
#include <new>

#include "world/C4Packing.h"

#include "game/scenery/ScenerySupport.h"

using namespace C4;

namespace
{
	// Sizes are in bytes: 8 holds two floats and 24 holds six. Pack must write the fields in the
	// order Unpack reads them.
	constexpr ChunkLayout kFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kParameterChunk = {'parm', 8};       // intensity range, tremble range
	constexpr ChunkLayout kDataChunk = {'data', 24};           // home position, base colour
	constexpr ChunkLayout kFlickerChunks[] = {kFlagsChunk, kParameterChunk, kDataChunk};

	constexpr Type kSettingIntensity = 'INTS';
	constexpr Type kSettingAmplitude = 'AMPL';
}

FlickerController::FlickerController() : Controller(kControllerFlicker)
{
}

// Copies the two ranges only. The flags stay 0, so the copy takes its home position and base
// colour from its own light in Preprocess.
FlickerController::FlickerController(const FlickerController& flicker) : Controller(flicker), intensityRange(flicker.intensityRange), trembleRange(flicker.trembleRange)
{
}

FlickerController::~FlickerController() = default;

Controller *FlickerController::Construct()
{
	return (new (std::nothrow) FlickerController);
}

bool FlickerController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeLight) && (static_cast<const Light *>(node)->GetLightType() == kLightPoint));
}

Controller *FlickerController::Replicate() const
{
	return (new (std::nothrow) FlickerController(*this));
}

void FlickerController::Preprocess()
{
	Controller::Preprocess();

	Light *light = static_cast<Light *>(GetTargetNode());
	if (!light) return;

	// The radius follows the tremble: a range of 0.01 gives 0.02.
	FlameMotion::SoftenShadows(light, trembleRange * 2.0F);

	// Taken once: after that the light's colour and position are the flicker's own, and a restored flicker brings
	// its saved ones back.
	if (!(flickerFlags & kFlickerInitialized))
	{
		flickerFlags |= kFlickerInitialized;
		homePosition = light->GetNodePosition();
		baseColor = light->GetLightColor();
	}
}

void FlickerController::Move()
{
	Light *light = static_cast<Light *>(GetTargetNode());
	if ((!light) || (!(flickerFlags & kFlickerInitialized))) return;

	// Both results start from the saved values, not from the light's current ones, so the changes
	// do not add up from frame to frame.
	light->SetLightColor(flameMotion.UpdateColor(baseColor, intensityRange));
	Scenery::PlaceNode(light, homePosition + flameMotion.UpdateOffset(trembleRange));
}

void FlickerController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	data << kFlagsChunk << flickerFlags;
	data << kParameterChunk << intensityRange << trembleRange;
	if (flickerFlags & kFlickerInitialized) data << kDataChunk << homePosition << baseColor.red << baseColor.green << baseColor.blue;

	data.WriteTerminator();
}

bool FlickerController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	bool hasData = false;
	bool okay = UnpackChunkList(data, kFlickerChunks, [this, &hasData](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		switch (header.type)
		{
			case kFlagsChunk.type:

				chunk >> flickerFlags;
				return (true);

			case kParameterChunk.type:
			{
				float intensity, tremble;
				chunk >> intensity >> tremble;
				// An out-of-range value refuses the chunk and leaves both settings as they were;
				// an accepted one is still clamped, so an intensity of 3.0 would become 1.0.
				if (!InWorldRange(intensity, tremble)) return (false);
				intensityRange = std::clamp(intensity, kMinIntensityRange, kMaxIntensityRange);
				trembleRange = std::clamp(tremble, kMinTrembleRange, kMaxTrembleRange);
				return (true);
			}
		}

		// Only the data chunk gets here, as the other two cases return. It is read into locals
		// first, so a refused position or colour leaves the members unchanged.
		Point3D position;
		ColorRGB color;
		chunk >> position >> color.red >> color.green >> color.blue;
		if ((!InWorldRange(position)) || (!ValidColor(color))) return (false);
		homePosition = position;
		baseColor = color;
		hasData = true;
		return (true);
	});

	// Without its saved colour the flicker takes the light's again, rather than a black one.
	if (!hasData) flickerFlags &= ~kFlickerInitialized;
	return (okay);
}

int32 FlickerController::GetSettingCount() const
{
	return (2);
}

Setting *FlickerController::GetSetting(int32 index) const
{
	switch (index)
	{
		case 0: return (new (std::nothrow) FloatSetting(kSettingIntensity, intensityRange, Scenery::SettingTitle(kControllerFlicker, kSettingIntensity), kMinIntensityRange, kMaxIntensityRange, 0.05F));
		case 1: return (new (std::nothrow) FloatSetting(kSettingAmplitude, trembleRange, Scenery::SettingTitle(kControllerFlicker, kSettingAmplitude), kMinTrembleRange, kMaxTrembleRange, 0.001F));
	}

	return (nullptr);
}

void FlickerController::SetSetting(const Setting *setting)
{
	// The type check must come before the cast to FloatSetting below.
	if ((!setting) || (setting->GetSettingType() != kSettingFloat)) return;

	float value = static_cast<const FloatSetting *>(setting)->GetFloatValue();
	if (!InWorldRange(value)) return;

	if (setting->GetSettingIdentifier() == kSettingIntensity) intensityRange = std::clamp(value, kMinIntensityRange, kMaxIntensityRange);
	else if (setting->GetSettingIdentifier() == kSettingAmplitude) trembleRange = std::clamp(value, kMinTrembleRange, kMaxTrembleRange);
}
