#pragma once

#include "world/C4Property.h"
#include "core/C4Math.h"

enum : C4::Type
{
	kPropertyJumpPad = 'jump',
	kConnectorJumpTarget = 'JUMP',       // the node a jump pad launches toward
	kSettingJumpHeight = 'HITE'
};

// Makes a piece of level geometry a jump pad: a fighter that touches it is thrown up by the pad's height and comes
// down on the geometry's connected node 'JUMP'.
class JumpPadProperty : public C4::Property
{
	public:

		static constexpr float kDefaultHeight = 1.0F;       // world units
		static constexpr C4::int32 kMaxHeightTextLength = 7;

		JumpPadProperty();
		JumpPadProperty(const JumpPadProperty& property);
		~JumpPadProperty() override;

		float GetJumpHeight() const { return (jumpHeight); }
		void SetJumpHeight(float height) { jumpHeight = height; }

		// The registration's constructor: a new pad, or null when memory runs out.
		static C4::Property *Construct();

		// Only geometry may be a jump pad.
		static bool ValidNode(const C4::Node *node);

		// The velocity (units per ms) that carries a body from position up by the pad's height and down onto target
		// under C4::K::gravity, landing after 2 vz / −g ms. False, and *velocity untouched, when the height is not a
		// positive finite number: such a pad is ordinary ground.
		bool GetLaunchVelocity(const C4::Point3D& position, const C4::Point3D& target, C4::Vector3D *velocity) const;

		C4::Property *Replicate() const override;

		// The engine's property data, then the height as one float. Unpack refuses a height that is not finite.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		// One setting, 'HITE': the height as text of at most seven characters.
		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		float jumpHeight = kDefaultHeight;
};
