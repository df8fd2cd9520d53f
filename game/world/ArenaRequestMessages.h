#pragma once

#include "network/C4Messages.h"

#include "game/world/ArenaMessages.h"

// What a player's machine asks of the server; the server carries it out on the sender's character.

// The view angles a request carries, which the server takes over before it acts on the request.
class ViewAngleMessage : public C4::Message
{
	public:

		float GetAzimuth() const { return (azimuth); }
		float GetAltitude() const { return (altitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	protected:

		ViewAngleMessage(C4::MessageType type, C4::uint32 flags, float viewAzimuth, float viewAltitude) : C4::Message(type, flags), azimuth(viewAzimuth), altitude(viewAltitude) {}

	private:

		float azimuth;
		float altitude;
};

// The player's view angles, sent unreliably while they change.
class ViewMessage : public ViewAngleMessage
{
	public:

		ViewMessage() : ViewAngleMessage(kMessageView, 0, 0.0F, 0.0F) {}
		ViewMessage(float viewAzimuth, float viewAltitude) : ViewAngleMessage(kMessageView, C4::kMessageUnreliable, viewAzimuth, viewAltitude) {}
};

// A movement key pressed (30) or released (31), with the view angles at that moment.
class MovementMessage : public ViewAngleMessage
{
	public:

		explicit MovementMessage(C4::MessageType type) : ViewAngleMessage(type, 0, 0.0F, 0.0F), movementBits(0) {}
		MovementMessage(C4::MessageType type, C4::int32 bits, float viewAzimuth, float viewAltitude) : ViewAngleMessage(type, 0, viewAzimuth, viewAltitude), movementBits(bits) {}

		C4::int32 GetMovementBits() const { return (movementBits); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 movementBits;
};

// Primary fire begins (32), secondary fire begins (33) or firing ends (34), in the given direction.
class FireMessage : public ViewAngleMessage
{
	public:

		explicit FireMessage(C4::MessageType type) : ViewAngleMessage(type, 0, 0.0F, 0.0F) {}
		FireMessage(C4::MessageType type, float viewAzimuth, float viewAltitude) : ViewAngleMessage(type, 0, viewAzimuth, viewAltitude) {}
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
