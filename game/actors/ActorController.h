#pragma once

#include "physics/C4Character.h"

// Character types: what projectiles read to tell a player character from a monster.
enum : C4::Type
{
	kCharacterPlayer = 'PLAY',
	kCharacterMonster = 'MNST'
};

// Collider kinds and masks the game gives its characters. A living character passes through bodies; a body passes
// through every other collider but still rests on level geometry.
enum : C4::uint32
{
	kColliderDeadBody = C4::kColliderCorpse,
	kColliderViewProbe = C4::kColliderSight,    // the collision kind of the view probe
	kColliderLivingExclusionMask = 0x10000,
	kColliderLocalExclusionMask = kColliderLivingExclusionMask | kColliderViewProbe,     // the local soldier also lets its own view probe through
	kColliderDeadExclusionMask = 0xFFFFFFFE
};

// The base of every character of the game: an engine character with a character type, and the two operations by
// which weapons and scripts hurt and kill it.
class ActorController : public C4::CharacterController
{
	public:

		ActorController(C4::Type characterType, C4::Type controllerType, float radius, float height);
		ActorController(C4::Type characterType, C4::Type controllerType, float radius, float height, C4::uint32 characterFlags, const C4::Point3D& position);
		~ActorController() override;

		C4::Type GetCharacterType() const { return (characterType); }

		// The controller of a collider when it is one of the game's characters; null for anything else.
		static ActorController *Get(C4::Collider *collider) { return (dynamic_cast<ActorController *>(collider)); }

		// Applies 16.16 damage caused by the player with the attacker key; true when the damage was taken.
		// The default takes none.
		virtual bool Damage(C4::int32 amount, C4::int32 attackerKey);

		// Kills the character, crediting the player with the attacker key. The default does nothing.
		virtual void Kill(C4::int32 attackerKey);

	protected:

		// For a character's Replicate: the engine character's copy and the character type.
		ActorController(const ActorController& actor) : CharacterController(actor), characterType(actor.characterType) {}

	private:

		C4::Type characterType;
};
