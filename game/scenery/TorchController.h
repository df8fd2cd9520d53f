#pragma once

#include "effects/C4Effect.h"
#include "effects/C4Light.h"
#include "world/C4Controller.h"

#include "game/scenery/FlameMotion.h"

constexpr C4::Type kControllerTorch = 'trch';
constexpr C4::Type kLocatorFire = 'fire';

// A burning torch: a point light beside a 'fire' locator gets a fire, a column of smoke and a flare there, and
// flickers and trembles above the flame. Without such a locator it is a plain light. Runs on every machine alone.
class TorchController : public C4::Controller
{
	public:

		static constexpr float kIntensityRange = 0.5F;
		static constexpr float kTrembleRange = 0.01F;          // distance

		TorchController();
		~TorchController() override;

		static C4::Controller *Construct();

		// A point light.
		static bool ValidNode(const C4::Node *node);

		C4::Node *GetFireLocator() const { return (fireLocator); }
		const C4::Vector3D& GetTorchOffset() const { return (torchOffset); }
		const C4::ColorRGB& GetBaseColor() const { return (baseColor); }

		// The effects the torch made; null before it found its locator, or once deleted.
		C4::FireEffect *GetFireEffect() const { return (static_cast<C4::FireEffect *>(fireEffect.GetTarget())); }
		C4::FlareEffect *GetFlareEffect() const { return (static_cast<C4::FlareEffect *>(flareEffect.GetTarget())); }

		C4::Controller *Replicate() const override;

		void Preprocess() override;
		void Move() override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

	private:

		C4::Link<C4::Node> fireLocator;
		C4::Vector3D torchOffset;                         // light position − locator position, parent space
		C4::ColorRGB baseColor = C4::ColorRGB(1.0F, 1.0F, 1.0F);
		bool torchInitialized = false;                    // offset and colour are taken (or restored)
		FlameMotion flameMotion;

		C4::Link<C4::Node> fireEffect;
		C4::Link<C4::Node> flareEffect;

		void BuildEffects(C4::Light *light, C4::Node *locator);
};
