#pragma once

#include "network/C4Messages.h"

namespace C4
{
	using ControllerMessageType = int32;

	enum : ControllerMessageType
	{
		kControllerMessageDeleteNode = 250       // deletes the controller's node on every machine
	};

	// A message for one world controller, found on every machine by its controller index. The engine writes the
	// header (controller index and controller-message type); Compress writes only what a subclass adds.
	class ControllerMessage : public Message
	{
		public:

			ControllerMessage(ControllerMessageType type, int32 index, uint32 flags = 0);
			~ControllerMessage() override;

			ControllerMessageType GetControllerMessageType() const { return (controllerMessageType); }
			int32 GetControllerIndex() const { return (controllerIndex); }
			void SetControllerIndex(int32 index) { controllerIndex = index; }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;
			const ControllerMessage *GetControllerMessage() const final { return (this); }

		private:

			ControllerMessageType controllerMessageType;
			int32 controllerIndex;
	};
}
