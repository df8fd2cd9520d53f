#pragma once

#include "C4Messages.h"

#include "ArenaMessages.h"

// What a player's machine asks of the server; the server carries it out on the sender's character.

// The player's view angles, sent unreliably while they change.
class ViewMessage : public C4::Message
{
	public:

		ViewMessage() : C4::Message(kMessageView), azimuth(0.0F), altitude(0.0F) {}
		ViewMessage(float viewAzimuth, float viewAltitude) : C4::Message(kMessageView, C4::kMessageUnreliable), azimuth(viewAzimuth), altitude(viewAltitude) {}

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth;
		float altitude;
};

// A movement key pressed (30) or released (31), with the view angles at that moment.
class MovementMessage : public C4::Message
{
	public:

		explicit MovementMessage(C4::MessageType type) : C4::Message(type), movementBits(0), azimuth(0.0F), altitude(0.0F) {}
		MovementMessage(C4::MessageType type, C4::int32 bits, float viewAzimuth, float viewAltitude) : C4::Message(type), movementBits(bits), azimuth(viewAzimuth), altitude(viewAltitude) {}

		C4::int32 GetMovementBits() const { return (movementBits); }
		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 movementBits;
		float azimuth;
		float altitude;
};

// Primary fire begins (32), secondary fire begins (33) or firing ends (34), in the given direction.
class FireMessage : public C4::Message
{
	public:

		explicit FireMessage(C4::MessageType type) : C4::Message(type), azimuth(0.0F), altitude(0.0F) {}
		FireMessage(C4::MessageType type, float viewAzimuth, float viewAltitude) : C4::Message(type), azimuth(viewAzimuth), altitude(viewAltitude) {}

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth;
		float altitude;
};

// Use of the interaction target begins (35) or ends (36) at a point.
class InteractionMessage : public C4::Message
{
	public:

		explicit InteractionMessage(C4::MessageType type) : C4::Message(type) {}
		InteractionMessage(C4::MessageType type, const C4::Point3D& position) : C4::Message(type), point(position) {}

		const C4::Point3D& GetPoint() const { return (point); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D point;
};

// A weapon chosen (37) or taken automatically on a new weapon (38).
class WeaponSwitchMessage : public C4::Message
{
	public:

		explicit WeaponSwitchMessage(C4::MessageType type) : C4::Message(type), weapon(0) {}
		WeaponSwitchMessage(C4::MessageType type, C4::int32 weaponIndex) : C4::Message(type), weapon(weaponIndex) {}

		C4::int32 GetWeapon() const { return (weapon); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 weapon;
};

// A request without content (39 to 43): spawn, scoreboard opened or closed, chat typing begins or ends.
class RequestMessage : public C4::Message
{
	public:

		explicit RequestMessage(C4::MessageType type) : C4::Message(type) {}
};
