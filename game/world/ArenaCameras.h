#pragma once

#include "cameras/C4Camera.h"

class FighterController;

// A camera bound to the local player's character: it follows the model node of that character.
class CharacterCamera : public C4::FrustumCamera
{
	public:

		CharacterCamera();
		~CharacterCamera() override;

		// The model of the character followed; null for none (the camera then stays where it is).
		C4::Node *GetTargetModel() const { return (targetModel); }
		void SetTargetModel(C4::Node *model) { targetModel = model; }

	protected:

		// The fighter that drives the model, or null.
		FighterController *GetTargetFighter() const;

	private:

		C4::Link<C4::Node> targetModel;
};

// The first-person camera: at the character's eyes, looking along its view.
class EyeCamera : public CharacterCamera
{
	public:

		static constexpr float kEyeHeight = 1.6F;

		EyeCamera();
		~EyeCamera() override;

		void Move() override;
};

// The third-person camera: behind the character's head along its view, pulled in where a wall is in the way.
class TrailingCamera : public CharacterCamera
{
	public:

		static constexpr float kEyeHeight = 1.5F;
		static constexpr float kTrailDistance = 4.0F;
		static constexpr float kCameraRadius = 0.3F;

		TrailingCamera();
		~TrailingCamera() override;

		void Move() override;
};
