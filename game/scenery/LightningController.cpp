/*
 * Plays bursts of flashes on a light by adding a changing brightness to a saved base colour. Move
 * has two states, told apart by flashCount: at zero the deciding machine counts down to the next
 * burst, otherwise each machine steps through its own flashes. The two are joined by the burst
 * message, whose arrival sets both the flash count and the next countdown. Preprocess or Unpack
 * must have supplied the base colour before Move draws with it.
 */
#include "game/scenery/LightningController.h"

#include <algorithm>
#include <new>

#include "core/C4Time.h"
#include "effects/C4Light.h"
#include "world/C4Packing.h"

#include "game/scenery/ScenerySupport.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kBaseChunk = {'base', 12};           // base colour
	constexpr ChunkLayout kLightningChunks[] = {kBaseChunk};
}

LightningController::LightningController() : Controller(kControllerLightning)
{
}

LightningController::~LightningController() = default;

Controller *LightningController::Construct()
{
	return (new (std::nothrow) LightningController);
}

bool LightningController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeLight));
}

ControllerMessage *LightningController::ConstructMessage(ControllerMessageType type) const
{
	if (type == kLightningMessageBurst) return (new ControllerMessage(type, GetControllerIndex()));
	return (Controller::ConstructMessage(type));
}

void LightningController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() == kLightningMessageBurst)
	{
		// The countdown runs only between bursts, so this wait of 10 to 30 seconds starts when the
		// last flash has ended.
		burstCountdown = Math::Random(20000) + 10000;
		// One more than the flashes to play, as Move counts down before it starts each one: 5
		// gives flashes at 4, 3, 2 and 1, and the step to 0 ends the burst.
		flashCount = Math::Random(3) + 5;
	}
	else Controller::ReceiveMessage(message);
}

void LightningController::Preprocess()
{
	Controller::Preprocess();
	// A burst is not resumed: the light starts between bursts, with the full first wait.
	flashCount = 0;
	burstCountdown = kFirstBurstTime;

	Light *light = static_cast<Light *>(GetTargetNode());
	if (!light) return;

	// Taken once: a light restored in the middle of a flash would give the flash's colour for good.
	if (!lightningInitialized)
	{
		lightningInitialized = true;
		baseColor = light->GetLightColor();
	}
}

void LightningController::Move()
{
	Light *light = static_cast<Light *>(GetTargetNode());
	if (!light) return;

	if (flashCount != 0)
	{
		if (flashInterpolator.GetMode() == kInterpolatorStop)
		{
			if (--flashCount == 0)
			{
				light->SetLightColor(baseColor);
				return;
			}

			// The peak lies between 0.25 and 1. The rate of 0.005 to 0.025 per ms moves the
			// interpolator by one unit in 200 to 40 ms.
			flashIntensity = Math::RandomFloat(0.75F) + 0.25F;
			flashInterpolator.Set(0.0F, Math::RandomFloat(0.02F) + 0.005F, kInterpolatorForward | kInterpolatorOscillate);
		}

		float v = flashInterpolator.UpdateValue() * flashIntensity;
		// The same amount goes to all three channels, which pales the colour toward white; a
		// channel of 0.9 with v at 0.5 stops at 1.
		light->SetLightColor(ColorRGB(std::min(baseColor.red + v, 1.0F), std::min(baseColor.green + v, 1.0F), std::min(baseColor.blue + v, 1.0F)));
	}
	else
	{
		// Between bursts the light shows its base colour, also when it was restored in the middle of a flash.
		light->SetLightColor(baseColor);
		if (!Game::Deciding()) return;

		// Sent again each frame until the burst has begun.
		burstCountdown -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		if (burstCountdown < 0) Game::SendToAll(ControllerMessage(kLightningMessageBurst, GetControllerIndex()));
	}
}

void LightningController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);
	// With no colour taken yet the chunk is left out, and after loading Preprocess reads the
	// colour from the light.
	if (lightningInitialized) data << kBaseChunk << baseColor.red << baseColor.green << baseColor.blue;
	data.WriteTerminator();
}

bool LightningController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kLightningChunks, [this](const ChunkHeader&, Unpacker& chunk) -> bool
	{
		ColorRGB color;
		chunk >> color.red >> color.green >> color.blue;
		if (!ValidColor(color)) return (false);
		baseColor = color;
		lightningInitialized = true;
		return (true);
	}));
}
