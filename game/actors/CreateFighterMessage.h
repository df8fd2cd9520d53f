#pragma once

#include "game/world/CreateObjectMessage.h"

// A fighter's complete state as every machine builds it: the view, the engine character's contacts and flags, the
// movement bits, the weapon in hand and the owning player's key.
class CreateFighterMessage : public CreateObjectMessage
{
	public:

		explicit CreateFighterMessage(C4::int32 subtype);
		CreateFighterMessage(C4::int32 subtype, C4::int32 controllerIndex, const C4::Point3D& position, float azimuth, float altitude, const C4::Vector3D& groundNormal, const C4::Vector3D& firstContactNormal, const C4::Vector3D& secondContactNormal, C4::uint32 characterFlags, C4::uint32 movementFlags, C4::int32 weapon, C4::int32 playerKey);
		~CreateFighterMessage() override;

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }
		const C4::Vector3D& GetGroundNormal() const { return (groundNormal); }
		const C4::Vector3D& GetFirstContactNormal() const { return (firstContactNormal); }
		const C4::Vector3D& GetSecondContactNormal() const { return (secondContactNormal); }
		C4::uint32 GetCharacterFlags() const { return (characterFlags); }
		C4::uint32 GetMovementFlags() const { return (movementFlags); }
		C4::int32 GetWeapon() const { return (weapon); }
		C4::int32 GetPlayerKey() const { return (playerKey); }

		void Compress(C4::Compressor& data) const override;

		// Refuses values that are not finite numbers, which would reach the character's transforms.
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth;
		float altitude;
		C4::Vector3D groundNormal;
		C4::Vector3D firstContactNormal;
		C4::Vector3D secondContactNormal;
		C4::uint32 characterFlags;
		C4::uint32 movementFlags;
		C4::int32 weapon;
		C4::int32 playerKey;
};

// Creates a soldier on every machine.
class CreateSoldierMessage : public CreateFighterMessage
{
	public:

		CreateSoldierMessage();
		CreateSoldierMessage(C4::int32 controllerIndex, const C4::Point3D& position, float azimuth, float altitude, const C4::Vector3D& groundNormal, const C4::Vector3D& firstContactNormal, const C4::Vector3D& secondContactNormal, C4::uint32 characterFlags, C4::uint32 movementFlags, C4::int32 weapon, C4::int32 playerKey);
		~CreateSoldierMessage() override;
};
