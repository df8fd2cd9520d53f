/*
 * Carries a controller message that has no body of its own: type and index travel in the header,
 * so both body methods are empty.
 */
#include "network/C4ControllerMessage.h"

namespace C4
{
	ControllerMessage::ControllerMessage(ControllerMessageType type, int32 index, uint32 flags) : Message(kMessageController, flags), controllerMessageType(type), controllerIndex(index)
	{
	}

	ControllerMessage::~ControllerMessage() = default;

	void ControllerMessage::Compress(Compressor&) const
	{
	}

	bool ControllerMessage::Decompress(Decompressor&)
	{
		return (true);
	}
}
