#include "network/C4Compression.h"

#include <cstring>

namespace C4
{
	Compressor& Compressor::WriteString(const char *text, int32 maxLength)
	{
		uint32 length = 0;
		if ((text) && (maxLength > 0))
		{
			while ((length < static_cast<uint32>(maxLength)) && (text[length] != 0)) length++;
		}

		// The string and its terminator go in together or not at all.
		if ((overflow) || (length + 1 > byteCapacity - byteCount))
		{
			overflow = true;
			return (*this);
		}

		WriteBytes(text, length);
		return (*this << uint8(0));
	}

	void Compressor::PatchUnsigned16(uint32 offset, uint16 v)
	{
		if ((offset <= byteCount) && (byteCount - offset >= 2))
		{
			bytes[offset] = static_cast<uint8>(v >> 8);
			bytes[offset + 1] = static_cast<uint8>(v);
		}
	}

	bool Decompressor::ReadString(char *text, int32 capacity)
	{
		text[0] = 0;
		if (failed) return (false);

		// Find the terminator first, so a string cut at the capacity still ends the read in the right place.
		const uint8 *start = bytes + offset;
		const void *end = (offset < byteCount) ? std::memchr(start, 0, byteCount - offset) : nullptr;
		if (!end)
		{
			failed = true;
			offset = byteCount;
			return (false);
		}

		// Every text from another machine (names, chat, world names) comes through here, so control characters
		// are dropped here once: C0 codes, DEL, and the C1 codes in their UTF-8 form (C2 80 to C2 9F), any of which
		// could steer a terminal or split a log line.
		uint32 length = static_cast<uint32>(static_cast<const uint8 *>(end) - start);
		uint32 limit = (capacity > 0) ? static_cast<uint32>(capacity) : 0;
		uint32 copied = 0;
		for (uint32 i = 0; (i < length) && (copied < limit); i++)
		{
			uint8 c = start[i];
			if ((c < 0x20) || (c == 0x7F)) continue;
			if ((c == 0xC2) && (i + 1 < length) && (start[i + 1] >= 0x80) && (start[i + 1] <= 0x9F))
			{
				i++;
				continue;
			}

			text[copied++] = static_cast<char>(c);
		}

		text[copied] = 0;

		offset += length + 1;
		return (true);
	}

	bool Decompressor::Skip(uint32 size)
	{
		const uint8 *p;
		return (Take(size, &p));
	}

	Decompressor Decompressor::Subrange(uint32 size)
	{
		const uint8 *p;
		if (!Take(size, &p))
		{
			Decompressor empty(bytes, 0);
			empty.failed = true;
			return (empty);
		}

		return (Decompressor(p, size));
	}
}
