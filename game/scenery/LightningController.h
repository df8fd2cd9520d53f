#pragma once

#include "animation/C4Interpolator.h"
#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"

constexpr C4::Type kControllerLightning = 'ltng';

enum : C4::ControllerMessageType
{
	kLightningMessageBurst
};

// Makes a light flash like lightning: the server starts a burst every 10 to 30 seconds, and each machine plays four to
// six flashes of its own drawing on the light's base colour, which comes back when the burst ends.
class LightningController : public C4::Controller
{
	public:

		static constexpr C4::int32 kFirstBurstTime = 10000;        // ms after the world starts

		LightningController();
		~LightningController() override;

		static C4::Controller *Construct();

		// A light.
		static bool ValidNode(const C4::Node *node);

		const C4::ColorRGB& GetBaseColor() const { return (baseColor); }
		C4::int32 GetBurstCountdown() const { return (burstCountdown); }
		C4::int32 GetFlashCount() const { return (flashCount); }

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;

		void Preprocess() override;
		void Move() override;

		// The base colour only, so a game saved during a flash does not keep the flash's colour for good.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

	private:

		C4::ColorRGB baseColor;
		C4::int32 burstCountdown = kFirstBurstTime;         // ms
		C4::int32 flashCount = 0;                           // flashes left plus one; 0 between bursts
		float flashIntensity = 0.0F;
		C4::Interpolator flashInterpolator;
		bool lightningInitialized = false;                  // the base colour is taken (or restored)
};
