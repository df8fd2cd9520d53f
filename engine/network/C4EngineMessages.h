#pragma once

#include "network/C4Messages.h"

namespace C4
{
	// The message manager's own messages: the join sequence, chat and renames, and the server query.

	// Connectionless: who hosts a game with this protocol value?
	class ServerQueryMessage : public Message
	{
		public:

			explicit ServerQueryMessage(uint32 protocol = 0) : Message(kMessageServerQuery), queryProtocol(protocol) {}

			uint32 GetProtocol() const { return (queryProtocol); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			uint32 queryProtocol;
	};

	// A client introduces itself once its connection is open.
	class ClientInfoMessage : public Message
	{
		public:

			explicit ClientInfoMessage(const char *name = nullptr);

			const char *GetPlayerName() const { return (playerName); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			char playerName[kMaxPlayerNameLength + 1];
	};

	// The server tells a client its player key. The same layout names one player for player left.
	class PlayerKeyMessage : public Message
	{
		public:

			PlayerKeyMessage(MessageType type, PlayerKey key = kPlayerNone, int32 value = 0) : Message(type), playerKey(key), playerValue(value) {}

			PlayerKey GetPlayerKey() const { return (playerKey); }

			// Player left: the player event to raise (disconnected or timed out).
			int32 GetValue() const { return (playerValue); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			PlayerKey playerKey;
			int32 playerValue;
	};

	// A player and a text: a player joining (its name), a rename (the new name) or a line of chat.
	// Sent by a client, the key is ignored: the server takes the sender's.
	class PlayerTextMessage : public Message
	{
		public:

			static constexpr int32 kMaxTextLength = kMaxChatMessageLength;

			explicit PlayerTextMessage(MessageType type, PlayerKey key = kPlayerNone, const char *text = nullptr);

			PlayerKey GetPlayerKey() const { return (playerKey); }
			const char *GetText() const { return (playerText); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			PlayerKey playerKey;
			char playerText[kMaxTextLength + 1];

			int32 GetTextCapacity() const { return ((GetMessageType() == kMessageChat) ? kMaxChatMessageLength : kMaxPlayerNameLength); }
	};
}
