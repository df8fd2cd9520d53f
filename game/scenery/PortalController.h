#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"
#include "core/C4Math.h"

namespace C4
{
	class Portal;
}

constexpr C4::Type kControllerPortal = 'port';

enum : C4::ControllerMessageType
{
	kPortalMessageTime
};

// The running time of a portal's wobble, in ms.
class PortalTimeMessage : public C4::ControllerMessage
{
	public:

		explicit PortalTimeMessage(C4::int32 index);
		PortalTimeMessage(C4::int32 index, float time);
		~PortalTimeMessage() override;

		float GetWobbleTime() const { return (wobbleTime); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float wobbleTime = 0.0F;
};

// Turns a piece of geometry into a teleporter. Every frame it aims the remote portal beside the geometry at the
// locator that marks its destination, so the 'cent' locator beside it maps onto that locator, with a gentle wobble.
// What passes through is carried by the transit transform, which exists only once the portal has found its
// destination.
class PortalController : public C4::Controller
{
	public:

		static constexpr float kMinPeriod = 1.0F;      // ms; a shorter (or negative) period is held here

		PortalController();
		~PortalController() override;

		static C4::Controller *Construct();

		// Geometry only.
		static bool ValidNode(const C4::Node *node);

		float GetWobbleAmplitude() const { return (wobbleAmplitude); }
		float GetWobblePeriod() const { return (wobblePeriod); }
		float GetWobbleTime() const { return (wobbleTime); }

		// The remote portal beside the geometry; null when there is none, and then the geometry is no teleporter.
		C4::Portal *GetRemotePortal() const;

		// World space, this side onto the far side; null while the portal leads nowhere.
		const C4::Transform4D *GetTransitTransform() const { return ((transitValid) ? &transitTransform : nullptr); }

		// Aims the portal by hand, for a portal without a remote portal of its own.
		void SetTransitTransform(const C4::Transform4D& transform);
		void ClearTransitTransform() { transitValid = false; }

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		float wobbleAmplitude = 0.3F;          // distance
		float wobblePeriod = 6250.0F;          // ms
		float wobbleFrequency = 0.0F;          // radians per ms
		float wobbleTime = 0.0F;               // ms, in [0, wobblePeriod)
		C4::Link<C4::Node> remotePortal;
		C4::Link<C4::Node> centerLocator;

		C4::Transform4D transitTransform;
		bool transitValid = false;

		void SetWobbleTime(float time);
};
