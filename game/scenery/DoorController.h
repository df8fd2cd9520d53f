#pragma once

#include <string>

#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"
#include "world/C4Property.h"

constexpr C4::Type kControllerDoor = 'door';
constexpr C4::Type kPropertySecretDoor = 'scrt';

enum : C4::Type
{
	kConnectorDoorOpen = 'OPEN',
	kConnectorDoorClosed = 'CLOS',
	kConnectorDoorShaft = 'SHFT'
};

// Door states, as they travel in the state message.
enum : C4::int32
{
	kDoorClosedUnblocked = -1,     // closed, its portals not yet blocked (until the first Move)
	kDoorInert = 0,                // no OPEN or CLOS connection
	kDoorOpen = 1,
	kDoorClosed = 2,
	kDoorOpening = 3,              // along the main leg, towards OPEN
	kDoorClosing = 4,              // along the main leg, away from OPEN
	kDoorShaftOpening = 5,         // CLOS to SHFT
	kDoorShaftClosing = 6          // SHFT to CLOS
};

enum : C4::uint32
{
	kDoorBlockPortals = 1 << 1,
	kDoorSecret = 1 << 2
};

enum : C4::ControllerMessageType
{
	kDoorMessageOpen,
	kDoorMessageClose,
	kDoorMessageState
};

// A door's state and position along its leg, for a joining player.
class DoorStateMessage : public C4::ControllerMessage
{
	public:

		explicit DoorStateMessage(C4::int32 index);
		DoorStateMessage(C4::int32 index, C4::int32 state, float position);
		~DoorStateMessage() override;

		C4::int32 GetDoorState() const { return (doorState); }
		float GetLegPosition() const { return (legPosition); }

		// The state as one byte (−1 as 255); a byte that names no state, or a position outside 0..1, is refused.
		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 doorState = 0;
		float legPosition = 0.0F;
};

// Slides its node between the connected nodes 'CLOS' and 'OPEN' (through 'SHFT' when there is one). A trigger or a
// hit on a secret door opens it; it closes itself after its open time, and while closed it can block its zone's
// portals.
class DoorController : public C4::Controller
{
	public:

		static constexpr C4::int32 kSettingCount = 9;
		static constexpr C4::int32 kMaxSoundNameLength = 95;
		static constexpr float kMinSpeed = 0.001F;              // per second, as typed
		static constexpr float kMaxTimeSeconds = 2000000.0F;    // an open time beyond this either way is held here

		DoorController();
		~DoorController() override;

		static C4::Controller *Construct();

		// A plain node.
		static bool ValidNode(const C4::Node *node);

		C4::int32 GetDoorState() const { return (doorState); }
		C4::int32 GetInitialState() const { return (initialState); }
		C4::uint32 GetDoorFlags() const { return (doorFlags); }
		C4::int32 GetOpenTime() const { return (openTime); }
		float GetOpenSpeed() const { return (openSpeed); }
		float GetCloseSpeed() const { return (closeSpeed); }
		float GetLegPosition() const { return (legPosition); }
		C4::int32 GetCloseCountdown() const { return (closeCountdown); }
		const C4::Vector3D& GetDoorOffset() const { return (doorOffset); }
		const char *GetOpenSoundName() const { return (openSoundName.c_str()); }
		const char *GetCloseSoundName() const { return (closeSoundName.c_str()); }
		const char *GetMoveSoundName() const { return (moveSoundName.c_str()); }
		bool MoveSoundPlaying() const { return (moveSound.GetTarget() != nullptr); }

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

		// On the server: opens a closed or closing door, or keeps an open one open for its whole open time again.
		// Elsewhere nothing happens; the server's message reaches every machine.
		void Activate(C4::Node *node, C4::Node *activator) override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		C4::int32 doorState = kDoorInert;
		C4::int32 initialState = kDoorClosed;
		C4::uint32 doorFlags = kDoorBlockPortals;
		C4::int32 openTime = 5000;             // ms; 0 keeps an opened door open, a negative time closes it at once
		float openSpeed = 0.002F;              // distance per ms
		float closeSpeed = 0.002F;
		C4::Link<C4::Node> openNode;
		C4::Link<C4::Node> closeNode;
		C4::Link<C4::Node> shaftNode;
		float mainLegLength = 0.0F;
		float shaftLegLength = 0.0F;
		C4::Vector3D doorOffset;               // world
		float legPosition = 0.0F;
		C4::int32 closeCountdown = 0;          // ms
		C4::Link<C4::Node> moveSound;
		std::string openSoundName;
		std::string closeSoundName;
		std::string moveSoundName;

		// The leg's parameter after dt ms at a speed; a leg of no length is done at once.
		static float Advance(float position, float dt, float speed, float length, float direction);

		// The countdown an opened door starts: its open time, or -1 ("close now") for a negative one.
		C4::int32 OpenCountdown() const;

		// Whether a state from a peer is one this door can be in: never inert, and on the shaft leg only with a shaft.
		bool CanBeIn(C4::int32 state) const;

		// A door on its shaft leg without a shaft takes its main leg from the closed end instead.
		void LeaveMissingShaft();

		// One frame of Move in each state: the open door's countdown on the server, and a step along each leg that
		// arrives at its end or goes on to the next leg.
		void CountDownToClose();
		void MoveOpening(float dt);
		void MoveClosing(float dt);
		void MoveShaftOpening(float dt);
		void MoveShaftClosing(float dt);

		// The end of the main leg away from OPEN: the shaft's top when there is one, else CLOS.
		const C4::Node *GetMainLegEnd() const;

		void SetPortalsOpen(bool open);
		void StartMoveSound();
		void Arrive(C4::Node *connector, const std::string& soundName);

		// Arrival at CLOS, from either leg: the portals are blocked again and the closing sound plays.
		void ArriveClosed();

		// Puts the door at a × t + b × (1 − t) + offset in world space.
		void PlaceDoor(const C4::Node *a, const C4::Node *b, float t);
		void PlaceDoorAt(const C4::Point3D& worldPosition);
};

// Marks a secret door's geometry, so a projectile hit can open the door.
class SecretDoorProperty : public C4::Property
{
	public:

		explicit SecretDoorProperty(DoorController *controller);
		~SecretDoorProperty() override;

		// Null once the door is gone.
		DoorController *GetController() const { return (static_cast<DoorController *>(controllerLink.GetTarget())); }

	private:

		C4::Link<C4::Controller> controllerLink;
};
