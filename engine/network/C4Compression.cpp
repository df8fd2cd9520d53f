#include "network/C4Compression.h"

#include <cstring>

namespace C4
{
	Compressor& Compressor::WriteBytes(const void *data, uint32 size)
	{
		if ((overflow) || (size > byteCapacity - byteCount))
		{
			overflow = true;
			return (*this);
		}

		if (size != 0) std::memcpy(bytes + byteCount, data, size);
		byteCount += size;
		return (*this);
	}

	Compressor& Compressor::operator <<(uint16 v)
	{
		uint8 b[2] = {static_cast<uint8>(v >> 8), static_cast<uint8>(v)};
		return (WriteBytes(b, 2));
	}

	Compressor& Compressor::operator <<(uint32 v)
	{
		uint8 b[4] = {static_cast<uint8>(v >> 24), static_cast<uint8>(v >> 16), static_cast<uint8>(v >> 8), static_cast<uint8>(v)};
		return (WriteBytes(b, 4));
	}

	Compressor& Compressor::operator <<(float v)
	{
		uint32 w;
		std::memcpy(&w, &v, 4);
		return (*this << w);
	}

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

	bool Decompressor::Take(uint32 size, const uint8 **data)
	{
		if ((failed) || (size > byteCount - offset))
		{
			failed = true;
			return (false);
		}

		*data = bytes + offset;
		offset += size;
		return (true);
	}

	Decompressor& Decompressor::operator >>(uint8& v)
	{
		const uint8 *p;
		v = (Take(1, &p)) ? p[0] : 0;
		return (*this);
	}

	Decompressor& Decompressor::operator >>(int8& v)
	{
		uint8 u;
		*this >> u;
		v = static_cast<int8>(u);
		return (*this);
	}

	Decompressor& Decompressor::operator >>(uint16& v)
	{
		const uint8 *p;
		v = (Take(2, &p)) ? static_cast<uint16>((p[0] << 8) | p[1]) : 0;
		return (*this);
	}

	Decompressor& Decompressor::operator >>(int16& v)
	{
		uint16 u;
		*this >> u;
		v = static_cast<int16>(u);
		return (*this);
	}

	Decompressor& Decompressor::operator >>(uint32& v)
	{
		const uint8 *p;
		v = (Take(4, &p)) ? (static_cast<uint32>(p[0]) << 24) | (static_cast<uint32>(p[1]) << 16) | (static_cast<uint32>(p[2]) << 8) | p[3] : 0;
		return (*this);
	}

	Decompressor& Decompressor::operator >>(int32& v)
	{
		uint32 u;
		*this >> u;
		v = static_cast<int32>(u);
		return (*this);
	}

	Decompressor& Decompressor::operator >>(float& v)
	{
		uint32 w;
		*this >> w;
		std::memcpy(&v, &w, 4);
		return (*this);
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
