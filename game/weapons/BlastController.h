#pragma once

#include "game/weapons/MissileController.h"

class BlastTrailParticleSystem;

constexpr C4::Type kControllerBlast = 'blas';

// The blaster shot's messages.
enum : C4::ControllerMessageType
{
	kBlastMessageReflect = 0,
	kBlastMessageTeleport = 1,
	kBlastMessageExplode = 2,
	kBlastMessageBurst = 3
};

// A reflecting shot glanced off a surface: its path starts again at a position with a velocity.
class BlastReflectMessage : public C4::ControllerMessage
{
	public:

		explicit BlastReflectMessage(C4::int32 index);
		BlastReflectMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity);
		~BlastReflectMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		const C4::Vector3D& GetVelocity() const { return (velocity); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::Vector3D velocity;
};

// The blaster shot: a small glowing shot that flies straight, trails sparks and bursts on its first hit, or in its
// reflecting variant glances off four surfaces and bursts on the fifth.
class BlastController final : public MissileController
{
	public:

		static constexpr float kRadius = 0.05F;
		static constexpr float kImpulse = 10.0F;
		static constexpr C4::int32 kLifetime = 4000;               // ms
		static constexpr C4::int32 kDamage = 8 << 16;
		static constexpr C4::int32 kBloodCount = 20;
		static constexpr C4::uint32 kBlastReflecting = 1 << 0;
		static constexpr C4::int32 kMaxReflectCount = 5;           // the hit that bursts a reflecting shot

		BlastController();
		BlastController(bool plain, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey);
		~BlastController() override;

		static C4::Controller *Construct();

		C4::int32 GetLifetime() const { return (lifetime); }
		C4::int32 GetTrailDistance() const { return (trailDistance); }
		C4::uint32 GetBlastFlags() const { return (blastFlags); }
		C4::int32 GetReflectCount() const { return (reflectCount); }
		BlastTrailParticleSystem *GetTrail() const;
		C4::Node *GetLight() const { return (light); }

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void EnterWorld(C4::Zone *zone, const C4::Point3D& position) override;
		void EnterZone(C4::Zone *zone) override;
		void Move() override;

		C4::int32 HandleGeometryHit(const C4::Point3D& position) override;
		C4::int32 HandleColliderHit(const C4::Point3D& position) override;
		void UpdateTrail() override;
		void Explode(const C4::Point3D& point) override;

	protected:

		void Teleport(const C4::Point3D& position, const C4::Vector3D& velocity, const C4::Point3D& effectPoint) override;
		void ShowExplode(const C4::Point3D& point, const C4::Vector3D& direction) override;
		void ShowBurst(const C4::Point3D& point, C4::int32 bloodCount) const override;

	private:

		C4::int32 lifetime = 0;
		C4::int32 trailDistance = 0;
		C4::uint32 blastFlags = 0;
		C4::int32 reflectCount = 0;

		// Owned by the zone it was added to; the links clear when it goes.
		C4::Link<C4::Node> trail;
		C4::Link<C4::Node> light;
};
