#pragma once

#include "effects/C4Light.h"
#include "world/C4Controller.h"

#include "game/scenery/FlameMotion.h"

constexpr C4::Type kControllerFlicker = 'flck';

enum : C4::uint32
{
	kFlickerInitialized = 1 << 0       // the home position and the base colour are saved
};

// Makes a point light flicker: its colour pulses at random around half its base colour, and it trembles about its
// home position. Runs on every machine alone; sends nothing.
class FlickerController : public C4::Controller
{
	public:

		// The settings' ranges: what the editor offers and what any value is held to.
		static constexpr float kMinIntensityRange = 0.05F;
		static constexpr float kMaxIntensityRange = 1.0F;
		static constexpr float kMinTrembleRange = 0.001F;
		static constexpr float kMaxTrembleRange = 0.05F;

		FlickerController();
		~FlickerController() override;

		static C4::Controller *Construct();

		// A point light.
		static bool ValidNode(const C4::Node *node);

		C4::uint32 GetFlickerFlags() const { return (flickerFlags); }
		float GetIntensityRange() const { return (intensityRange); }
		float GetTrembleRange() const { return (trembleRange); }
		const C4::Point3D& GetHomePosition() const { return (homePosition); }
		const C4::ColorRGB& GetBaseColor() const { return (baseColor); }

		C4::Controller *Replicate() const override;

		void Preprocess() override;
		void Move() override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		C4::uint32 flickerFlags = 0;
		float intensityRange = 0.5F;
		float trembleRange = 0.01F;                // distance
		C4::Point3D homePosition;                  // parent space
		C4::ColorRGB baseColor;
		FlameMotion flameMotion;

		FlickerController(const FlickerController& flicker);
};
