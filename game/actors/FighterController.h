#pragma once

#include "C4Controller.h"
#include "C4Interactor.h"
#include "C4Math.h"

class ArenaPlayer;
class FighterController;

// Controller message that every machine applies when a fighter dies.
constexpr C4::ControllerMessageType kFighterMessageDeath = 18;

// The fighter's use probe: the world sets it every frame and the engine tracks the node it touches.
class FighterInteractor : public C4::Interactor
{
	public:

		explicit FighterInteractor(FighterController *fighter) : fighterController(fighter) {}
		~FighterInteractor() override;

		FighterController *GetFighterController() const { return (fighterController); }

	private:

		FighterController *fighterController;
};

// The player character: its owning record, its view and what it aims at.
class FighterController : public C4::Controller
{
	public:

		explicit FighterController(C4::Type type);
		~FighterController() override;

		// The record of the player who owns the fighter; null once that record is gone.
		ArenaPlayer *GetFighterPlayer() const { return (fighterPlayer); }
		void SetFighterPlayer(ArenaPlayer *player);

		float GetViewAzimuth() const { return (viewAzimuth); }
		float GetViewAltitude() const { return (viewAltitude); }

		// Sets both view angles and the unit view direction that follows from them.
		void SetViewAngles(float azimuth, float altitude);
		const C4::Vector3D& GetViewDirection() const { return (viewDirection); }

		// Distance to what the view points at (0 for nothing), written by the world every frame.
		float GetTargetDistance() const { return (targetDistance); }
		void SetTargetDistance(float distance) { targetDistance = distance; }

		// The node of a continuous beam the fighter fires; null while there is none.
		C4::Node *GetBeamNode() const { return (beamNode); }

		FighterInteractor *GetFighterInteractor() { return (&fighterInteractor); }
		const FighterInteractor *GetFighterInteractor() const { return (&fighterInteractor); }

		// Puts a weapon in hand (flags 1: restored from a saved game).
		virtual void HandleWeaponChange(C4::int32 weapon, C4::int32 flags);

	private:

		C4::Link<ArenaPlayer> fighterPlayer;
		float viewAzimuth = 0.0F;
		float viewAltitude = 0.0F;
		C4::Vector3D viewDirection = C4::Vector3D(1.0F, 0.0F, 0.0F);
		float targetDistance = 0.0F;
		C4::Link<C4::Node> beamNode;
		FighterInteractor fighterInteractor;
};

// Hides or shows the geometry of a character model for one kind of camera (1 while seen from its own eyes).
void SetModelExclusionMask(C4::Node *model, C4::uint32 mask);
