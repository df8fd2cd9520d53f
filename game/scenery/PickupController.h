#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"
#include "world/C4Trigger.h"

#include "game/effects/EffectGate.h"

class ArenaPlayer;

constexpr C4::Type kControllerPickup = 'clct';

enum : C4::uint32
{
	kPickupInitialized = 1 << 0,       // the home position is saved
	kPickupNoRespawn = 1 << 1,
	kPickupGone = 1 << 2,              // collected without respawn: hidden for the rest of the game
	kPickupCollecting = 1 << 3         // the server gave the item; the collect message is on its way
};

enum : C4::ControllerMessageType
{
	kPickupMessageCollect,
	kPickupMessageRespawn,
	kPickupMessageState
};

// What a kind of pickup gives, by the entity type of the entity it controls.
struct PickupKind
{
	enum class Gift
	{
		kHealth,
		kWeapon,
		kAmmo,
		kSpeedBoost
	};

	C4::Type entityType;
	Gift gift;
	C4::int32 weapon;                  // weapon or ammunition pickups
	C4::int32 amount;                  // health in 16.16, or rounds
	C4::int32 maximum;                 // health in 16.16, or rounds
	bool onlyBelowMaximum;             // a health pickup left where it is for a player at its maximum or above
	C4::ColorRGB respawnColor;

	// The kind of an entity type; null for a type that gives nothing (it is still collected).
	static const PickupKind *Find(C4::Type entityType);
};

// Whether a pickup is there (1) or taken (0), for a joining player.
class PickupStateMessage : public C4::ControllerMessage
{
	public:

		explicit PickupStateMessage(C4::int32 index, bool enabled = true);
		~PickupStateMessage() override;

		bool GetEnabled() const { return (pickupEnabled); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		bool pickupEnabled;
};

// Makes an entity collectable (health, weapons, ammunition, the speed boost): on the server a sphere trigger around it
// notices a living fighter walking in, gives the fighter's player what the entity type grants, and hides the pickup
// on every machine; unless respawning is off it comes back after the respawn time. It spins and bobs while there.
class PickupController : public C4::Controller
{
	public:

		static constexpr C4::int32 kDefaultRespawnTime = 12000;        // ms
		static constexpr C4::int32 kMaxRespawnTime = 2147483000;       // ms: the most seconds whose ×1000 fits 32 bits
		static constexpr float kSpinRate = 0.0025F;                    // radians per ms
		static constexpr float kBobHeight = 0.2F;
		static constexpr float kTriggerSize = 0.3F;

		PickupController();
		~PickupController() override;

		static C4::Controller *Construct();

		// An entity.
		static bool ValidNode(const C4::Node *node);

		C4::uint32 GetPickupFlags() const { return (pickupFlags); }
		C4::int32 GetRespawnTime() const { return (respawnTime); }
		C4::int32 GetRespawnCountdown() const { return (respawnCountdown); }
		float GetSpinPhase() const { return (spinPhase); }
		const C4::Point3D& GetHomePosition() const { return (homePosition); }

		// The server's trigger; null on other machines.
		C4::SphereTrigger *GetPickupTrigger() const { return (static_cast<C4::SphereTrigger *>(pickupTrigger.GetTarget())); }

		// Whether the pickup is there to be taken.
		bool Present() const;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

		// A character walked into the trigger (on the server). Only a living fighter with a player record collects.
		void Activate(C4::Node *node, C4::Node *activator) override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

		// Gives a player what a kind grants; false when a health pickup is refused (nothing changes then). A null kind
		// gives nothing and is taken.
		static bool Grant(const PickupKind *kind, ArenaPlayer *player);

	private:

		C4::uint32 pickupFlags = 0;
		C4::Link<C4::Node> pickupTrigger;               // owned: the destructor deletes it
		C4::int32 respawnTime = kDefaultRespawnTime;    // ms
		C4::int32 respawnCountdown = 0;                 // ms
		float spinPhase;                                // radians, 0 to 4π
		C4::Point3D homePosition;                       // parent space
		C4::Link<C4::Node> helixSystem;
		EffectGate collectEffect;                      // the sound of a collect, once a frame
		EffectGate respawnEffect;                      // the sound and the ring of a respawn, once a frame

		const PickupKind *GetKind() const;
		void BuildTrigger();
		void SetPresent(bool present);
		void AddSound(const char *name) const;
		void Collect();
		void Respawn();
};
