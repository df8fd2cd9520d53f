#pragma once

#include "game/actors/FighterController.h"
#include "game/actors/SpineAnimator.h"

enum : C4::Type
{
	kControllerSoldier = 'sold',
	kEntitySoldier = 'sold'          // the soldier's entity registration
};

// The player character as every machine shows it: a fighter that plays the soldier model's animation for each body
// state and twists the upper body toward the view.
class SoldierController : public FighterController
{
	public:

		// For registration; the state comes from unpacking.
		SoldierController();

		// A soldier spawned at a world position.
		explicit SoldierController(const C4::Point3D& position);

		~SoldierController() override;

		// The registration's procedure.
		static C4::Controller *Construct();

		// The registration's node test: a soldier drives a soldier's entity and nothing else.
		static bool ValidNode(const C4::Node *node);

		// Null when the model has no spine to twist.
		SpineAnimator *GetSpineAnimator() const { return (spineAnimator); }

		void SendInitialStateMessages(C4::Player *player) const override;
		void Preprocess() override;
		void Move() override;

		using FighterController::SetCharacterState;
		void SetCharacterState(C4::int32 state) override;

	private:

		C4::Link<SpineAnimator> spineAnimator;

		C4::Quaternion CalculateSpineTwist() const;
};
