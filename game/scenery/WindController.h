#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Cloth.h"
#include "world/C4Controller.h"

constexpr C4::Type kControllerWind = 'wind';

enum : C4::ControllerMessageType
{
	kWindMessageGust
};

// The new wind of a cloth, units per ms.
class WindMessage : public C4::ControllerMessage
{
	public:

		explicit WindMessage(C4::int32 index, const C4::Vector3D& wind = C4::Vector3D());
		~WindMessage() override;

		const C4::Vector3D& GetWind() const { return (windVector); }

		void Compress(C4::Compressor& data) const override;

		// False for a wind that is not finite.
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Vector3D windVector;
};

// Blows gusts into the cloth below its node: the server picks a new wind every half to one and a half seconds and
// sends it to every machine, whose cloth takes it.
class WindController : public C4::Controller
{
	public:

		WindController();
		~WindController() override;

		static C4::Controller *Construct();

		// A plain node.
		static bool ValidNode(const C4::Node *node);

		// Null when the node has no cloth below it.
		C4::ClothController *GetClothController() const { return (static_cast<C4::ClothController *>(clothController.GetTarget())); }
		C4::int32 GetGustCountdown() const { return (gustCountdown); }

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Move() override;

	private:

		C4::Link<C4::Controller> clothController;
		C4::int32 gustCountdown = 0;             // ms
};
