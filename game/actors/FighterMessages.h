#pragma once

#include "physics/C4Character.h"

// The fighter's controller messages, numbered after the engine character's own. The server sends them to all
// machines (the snapshot only to the clients), and every machine applies them when they arrive.
enum : C4::ControllerMessageType
{
	kFighterMessageEngage = C4::kCharacterMessageBaseCount,
	kFighterMessageDisengage,
	kFighterMessageBeginMotion,
	kFighterMessageEndMotion,
	kFighterMessageEnableProtection,
	kFighterMessageDisableProtection,
	kFighterMessageBeginIcon,
	kFighterMessageEndIcon,
	kFighterMessageTeleport,
	kFighterMessageLaunch,
	kFighterMessageSnapshot,
	kFighterMessageWeapon,
	kFighterMessageEmptyClick,
	kFighterMessageDeath
};

static_assert(kFighterMessageEngage == 5 && kFighterMessageDeath == 18, "the fighter's messages are 5 to 18 on the wire");

// Number of chat icons a fighter can show over its head; a received index outside the table is refused.
constexpr C4::int32 kFighterIconCount = 1;

// Number of weapon slots a weapon message may name.
constexpr C4::int32 kFighterWeaponCount = 8;

// Engages (5) a controller of the world at a point.
class FighterEngageMessage : public C4::ControllerMessage
{
	public:

		explicit FighterEngageMessage(C4::int32 index);
		FighterEngageMessage(C4::int32 index, C4::int32 target, const C4::Point3D& point);
		~FighterEngageMessage() override;

		C4::int32 GetTargetIndex() const { return (targetIndex); }
		const C4::Point3D& GetEngagePoint() const { return (engagePoint); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 targetIndex;
		C4::Point3D engagePoint;
};

// Disengages (6) a controller of the world.
class FighterDisengageMessage : public C4::ControllerMessage
{
	public:

		explicit FighterDisengageMessage(C4::int32 index);
		FighterDisengageMessage(C4::int32 index, C4::int32 target);
		~FighterDisengageMessage() override;

		C4::int32 GetTargetIndex() const { return (targetIndex); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 targetIndex;
};

// A movement key pressed (7) or released (8): the character's state where the server had it, the view, and the
// movement bit.
class FighterMotionMessage : public C4::CharacterStateMessage
{
	public:

		FighterMotionMessage(C4::ControllerMessageType type, C4::int32 index);
		FighterMotionMessage(C4::ControllerMessageType type, C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, float azimuth, float altitude, C4::uint32 motion);
		~FighterMotionMessage() override;

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }
		C4::uint32 GetMotionBits() const { return (motionBits); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth;
		float altitude;
		C4::uint32 motionBits;
};

// Shows (11) or hides (12) a chat icon over the fighter.
class FighterIconMessage : public C4::ControllerMessage
{
	public:

		FighterIconMessage(C4::ControllerMessageType type, C4::int32 index, C4::int32 icon = 0);
		~FighterIconMessage() override;

		C4::int32 GetIconIndex() const { return (iconIndex); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 iconIndex;
};

// A pass through a teleporter (13): the new state and view, and where the entry flash goes.
class FighterTeleportMessage : public C4::CharacterStateMessage
{
	public:

		explicit FighterTeleportMessage(C4::int32 index);
		FighterTeleportMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, float azimuth, float altitude, const C4::Point3D& effectPoint);
		~FighterTeleportMessage() override;

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }
		const C4::Point3D& GetEffectPoint() const { return (effectPoint); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth;
		float altitude;
		C4::Point3D effectPoint;
};

// The server's periodic word on a fighter (15), sent unreliably: position, velocity and view.
class FighterSnapshotMessage : public C4::ControllerMessage
{
	public:

		explicit FighterSnapshotMessage(C4::int32 index);
		FighterSnapshotMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, float azimuth, float altitude);
		~FighterSnapshotMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		const C4::Vector3D& GetVelocity() const { return (velocity); }
		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::Vector3D velocity;
		float azimuth;
		float altitude;
};

// The weapon in the fighter's hand (16).
class FighterWeaponMessage : public C4::ControllerMessage
{
	public:

		explicit FighterWeaponMessage(C4::int32 index, C4::int32 weapon = 0);
		~FighterWeaponMessage() override;

		C4::int32 GetWeapon() const { return (weapon); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 weapon;
};
