#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Controller.h"
#include "world/C4Property.h"

constexpr C4::Type kControllerPendulum = 'pend';
constexpr C4::Type kPropertyPendulum = 'pend';

enum : C4::uint32
{
	kPendulumInitialized = 1 << 0      // the transform at rest is saved
};

enum : C4::ControllerMessageType
{
	kPendulumMessageState
};

// A pendulum's swing about its two axes: phases and signed amplitudes in radians.
class PendulumStateMessage : public C4::ControllerMessage
{
	public:

		explicit PendulumStateMessage(C4::int32 index);
		PendulumStateMessage(C4::int32 index, const C4::Vector2D& phase, const C4::Vector2D& amplitude);
		~PendulumStateMessage() override;

		const C4::Vector2D& GetPhase() const { return (swingPhase); }
		const C4::Vector2D& GetAmplitude() const { return (swingAmplitude); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Vector2D swingPhase;
		C4::Vector2D swingAmplitude;
};

// Swings its node about the 'cent' locator below it in two perpendicular planes; the 'mass' locator gives the length
// and so the frequency. At rest until something pushes it (Impulse, on the server).
class PendulumController : public C4::Controller
{
	public:

		static constexpr float kLongPendulum = 10.0F;         // longer than this swings at most kLongSwingAngle
		static constexpr float kLongSwingAngle = 0.4F;        // radians
		static constexpr float kMinLength = 1.0e-4F;          // a shorter pendulum cannot swing

		PendulumController();
		~PendulumController() override;

		static C4::Controller *Construct();

		// A plain node or a reference marker.
		static bool ValidNode(const C4::Node *node);

		float GetMaxSwingAngle() const { return (maxSwingAngle); }
		float GetPendulumLength() const { return (pendulumLength); }
		float GetSwingFrequency() const { return (swingFrequency); }
		const C4::Vector2D& GetSwingPhase() const { return (swingPhase); }
		const C4::Vector2D& GetSwingAmplitude() const { return (swingAmplitude); }

		// Whether both locators were found at a distance the pendulum can swing at.
		bool Swingable() const;

		C4::Controller *Replicate() const override;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

		// On the server: pushes the pendulum with a world-space force at a world-space point, sending the new swing
		// to every machine. Does nothing elsewhere, or for a pendulum that cannot swing.
		void Impulse(const C4::Point3D& point, const C4::Vector3D& force);

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

	private:

		C4::uint32 pendulumFlags = 0;
		float pendulumMass = 1.0F;
		float maxSwingAngle = 1.2F;                     // radians
		C4::Link<C4::Node> centerLocator;
		C4::Link<C4::Node> massLocator;
		C4::Transform4D initialTransform;
		float pendulumLength = 1.0F;
		float swingFrequency = 0.0F;                    // radians per ms
		C4::Vector2D swingPhase;                        // about the y axis (x) and the x axis (y)
		C4::Vector2D swingAmplitude;

		PendulumController(const PendulumController& pendulum);
};

// Leads a projectile that hits a pendulum's geometry to the pendulum.
class PendulumProperty : public C4::Property
{
	public:

		explicit PendulumProperty(PendulumController *controller);
		~PendulumProperty() override;

		// Null once the pendulum is gone.
		PendulumController *GetController() const { return (static_cast<PendulumController *>(controllerLink.GetTarget())); }

	private:

		C4::Link<C4::Controller> controllerLink;
};
