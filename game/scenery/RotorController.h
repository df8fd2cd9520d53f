#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"
#include "world/C4Function.h"

constexpr C4::Type kControllerRotor = 'rotr';

enum : C4::Type
{
	kFunctionRotorSpeed = 'crot',
	kFunctionRotorState = 'stat',
	kConnectorRotorCenter = 'CENT',
	kConnectorRotorAxis = 'AXIS'
};

enum : C4::uint32
{
	kRotorInitialized = 1 << 0,     // the initial transform is saved
	kRotorDisabled = 1 << 1,
	kRotorReversed = 1 << 2,
	kRotorRestricted = 1 << 3
};

enum : C4::ControllerMessageType
{
	kRotorMessageSpeed,
	kRotorMessageState
};

// Changes a rotor's speed over a time (0: at once): angle and speed in turns and turns per ms, time in seconds.
class RotorSpeedMessage : public C4::ControllerMessage
{
	public:

		explicit RotorSpeedMessage(C4::int32 index);
		RotorSpeedMessage(C4::int32 index, float angle, float speed, float time);
		~RotorSpeedMessage() override;

		float GetAngle() const { return (rotorAngle); }
		float GetSpeed() const { return (rotorSpeed); }
		float GetTime() const { return (changeTime); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float rotorAngle = 0.0F;
		float rotorSpeed = 0.0F;
		float changeTime = 0.0F;
};

// Sets a rotor's angle, speed and its disabled and reversed states; the rotor is restricted from then on.
class RotorStateMessage : public C4::ControllerMessage
{
	public:

		explicit RotorStateMessage(C4::int32 index);
		RotorStateMessage(C4::int32 index, float angle, float speed, C4::uint32 flags);
		~RotorStateMessage() override;

		float GetAngle() const { return (rotorAngle); }
		float GetSpeed() const { return (rotorSpeed); }
		C4::uint32 GetFlags() const { return (rotorFlags); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float rotorAngle = 0.0F;
		float rotorSpeed = 0.0F;
		C4::uint32 rotorFlags = 0;
};

// Turns its node about the axis through its connected 'CENT' node (towards 'AXIS', or vertical), freely at a speed in
// turns per ms or, restricted, once from one limit angle to the other each time it is enabled.
class RotorController : public C4::Controller
{
	public:

		static constexpr C4::int32 kSettingCount = 6;

		RotorController();
		~RotorController() override;

		static C4::Controller *Construct();

		C4::uint32 GetRotorFlags() const { return (rotorFlags); }
		float GetRotorAngle() const { return (rotorAngle); }
		float GetRotorSpeed() const { return (rotorSpeed); }
		float GetTargetSpeed() const { return (targetSpeed); }
		float GetSpeedRate() const { return (speedRate); }
		float GetLimitAngle1() const { return (limitAngle1); }
		float GetLimitAngle2() const { return (limitAngle2); }
		const C4::Vector3D& GetRotationAxis() const { return (rotationAxis); }

		// Whether a centre was found: without one the rotor never moves.
		bool HasCenter() const { return (centerNode.GetTarget() != nullptr); }

		C4::Controller *Replicate() const override;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

		// Places the target at an angle in turns about the axis through the centre.
		void SetRotorAngle(float angle);

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		C4::uint32 rotorFlags = 0;
		float rotorAngle = 0.0F;                // turns
		float rotorSpeed = 0.0F;                // turns per ms
		float speedRate = 0.0F;                 // turns per ms per ms while a speed change runs
		float targetSpeed = 0.0F;
		float limitAngle1 = 0.0F;
		float limitAngle2 = 0.25F;
		C4::Link<C4::Node> centerNode;
		C4::Vector3D rotationAxis = C4::Vector3D(0.0F, 0.0F, 1.0F);
		C4::Transform4D initialTransform;

		RotorController(const RotorController& rotor);
};

// 'crot': changes the addressed rotor's speed (turns per ms) over a time in seconds, decided on the server.
class RotorSpeedFunction : public C4::Function
{
	public:

		RotorSpeedFunction();
		~RotorSpeedFunction() override;

		static C4::Function *Construct();

		float GetFunctionSpeed() const { return (functionSpeed); }
		float GetFunctionTime() const { return (functionTime); }

		C4::Function *Replicate() const override;
		void Execute(C4::Controller *controller, const C4::ScriptState *state) override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		float functionSpeed = 0.0F;
		float functionTime = 0.0F;

		RotorSpeedFunction(const RotorSpeedFunction& function);
};

// 'stat': sets the addressed rotor's disabled and reversed states, decided on the server.
class RotorStateFunction : public C4::Function
{
	public:

		RotorStateFunction();
		~RotorStateFunction() override;

		static C4::Function *Construct();

		C4::uint32 GetFunctionFlags() const { return (functionFlags); }

		C4::Function *Replicate() const override;
		void Execute(C4::Controller *controller, const C4::ScriptState *state) override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::int32 GetSettingCount() const override;
		C4::Setting *GetSetting(C4::int32 index) const override;
		void SetSetting(const C4::Setting *setting) override;

	private:

		C4::uint32 functionFlags = 0;

		RotorStateFunction(const RotorStateFunction& function);
};
