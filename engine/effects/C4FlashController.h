#pragma once

#include "world/C4Controller.h"
#include "core/C4Math.h"

namespace C4
{
	enum : Type
	{
		kControllerFlash = 'FLSH'
	};

	// Drives one flash of the light it controls: the light shines colour × intensity and fades linearly to black
	// over the flash time, after which the controller deletes the light node and itself with it. It works only on a
	// light; on any other node it does nothing.
	class FlashController : public Controller
	{
		public:

			FlashController(const ColorRGB& color, float intensity, int32 timeMs);
			~FlashController() override;

			const ColorRGB& GetFlashColor() const { return (flashColor); }
			float GetFlashIntensity() const { return (flashIntensity); }
			int32 GetFlashTime() const { return (flashTime); }
			int32 GetElapsedTime() const { return (elapsedTime); }

			static bool ValidNode(const Node *node);

			// Gives the light its starting colour.
			void Preprocess() override;

			// Advances the fade by the frame time; at the end of the flash the light node is deleted.
			void Move() override;

		private:

			ColorRGB flashColor;
			float flashIntensity;
			int32 flashTime;
			int32 elapsedTime = 0;

			void UpdateLight();
	};
}
