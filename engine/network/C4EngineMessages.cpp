/*
 * Writes and reads the bodies of the query, join, chat and rename messages. Each Decompress reads
 * the fields in the order and widths its Compress wrote, and returns false once a read has failed,
 * on which the receiver drops the rest of the packet.
 */
#include "network/C4EngineMessages.h"

#include "core/C4Text.h"

namespace C4
{
	void ServerQueryMessage::Compress(Compressor& data) const
	{
		data << queryProtocol;
	}

	bool ServerQueryMessage::Decompress(Decompressor& data)
	{
		data >> queryProtocol;
		return (!data.Failed());
	}

	ClientInfoMessage::ClientInfoMessage(const char *name) : Message(kMessageClientInfo)
	{
		Text::CopyText((name) ? name : "", playerName, kMaxPlayerNameLength);
	}

	void ClientInfoMessage::Compress(Compressor& data) const
	{
		data.WriteString(playerName, kMaxPlayerNameLength);
	}

	bool ClientInfoMessage::Decompress(Decompressor& data)
	{
		return (data.ReadString(playerName, kMaxPlayerNameLength));
	}

	void PlayerKeyMessage::Compress(Compressor& data) const
	{
		// The value travels in 8 bits, so one outside 0 to 255 would arrive changed: 256 reads
		// back as 0.
		data << static_cast<int16>(playerKey) << static_cast<uint8>(playerValue);
	}

	bool PlayerKeyMessage::Decompress(Decompressor& data)
	{
		int16 key;
		uint8 value;
		data >> key >> value;
		playerKey = key;
		playerValue = value;
		return (!data.Failed());
	}

	PlayerTextMessage::PlayerTextMessage(MessageType type, PlayerKey key, const char *text) : Message(type), playerKey(key)
	{
		// The capacity depends on the message type, which the base constructor has already set.
		Text::CopyText((text) ? text : "", playerText, GetTextCapacity());
	}

	void PlayerTextMessage::Compress(Compressor& data) const
	{
		data << static_cast<int16>(playerKey);
		data.WriteString(playerText, GetTextCapacity());
	}

	bool PlayerTextMessage::Decompress(Decompressor& data)
	{
		int16 key;
		data >> key;
		playerKey = key;
		return ((data.ReadString(playerText, GetTextCapacity())) && (!data.Failed()));
	}
}
