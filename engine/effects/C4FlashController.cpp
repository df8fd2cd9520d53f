/*
 * Fades a light out and then deletes it. Preprocess sets the full starting colour; each Move adds
 * the frame step to the elapsed time and either recolours the light or ends the flash.
 */
#include "effects/C4FlashController.h"

#include "effects/C4Light.h"
#include "core/C4Time.h"

namespace C4
{
	FlashController::FlashController(const ColorRGB& color, float intensity, int32 timeMs) : Controller(kControllerFlash), flashColor(color), flashIntensity(intensity), flashTime((timeMs > 0) ? timeMs : 0)
	{
	}

	FlashController::~FlashController() = default;

	bool FlashController::ValidNode(const Node *node)
	{
		return ((node) && (node->GetNodeType() == kNodeLight));
	}

	void FlashController::UpdateLight()
	{
		Node *node = GetTargetNode();
		if (!ValidNode(node)) return;

		// With intensity 2 and a flash of 200 ms, 50 ms elapsed gives 2 * (1 - 0.25) = 1.5. A
		// flash time of 0 gives black instead of a division by zero.
		float f = (flashTime > 0) ? flashIntensity * (1.0F - static_cast<float>(elapsedTime) / static_cast<float>(flashTime)) : 0.0F;
		static_cast<Light *>(node)->SetLightColor(ColorRGB(flashColor.red * f, flashColor.green * f, flashColor.blue * f));
	}

	void FlashController::Preprocess()
	{
		Controller::Preprocess();
		UpdateLight();
	}

	void FlashController::Move()
	{
		Node *node = GetTargetNode();
		if (!ValidNode(node)) return;

		elapsedTime += (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		// Tested before the colour is updated, so Move never computes a negative factor. A flash
		// time of 0 ends on the first Move.
		if (elapsedTime >= flashTime)
		{
			// The node takes this controller with it, so nothing of it may be touched afterwards.
			delete node;
			return;
		}

		UpdateLight();
	}
}
