/*
 * Turns values into a byte stream and back, with words stored low byte first whatever the machine.
 * Packer appends to its storage and fills in a chunk's size once the chunk ends. Unpacker checks
 * what is left before it reads, and after one failure its later reads fail too, so a caller can
 * test once after several.
 */
#include "world/C4Packing.h"

#include <cmath>
#include <cstring>

namespace C4
{
	Packer& Packer::WriteWord(uint32 v)
	{
		uint8 b[4] = {static_cast<uint8>(v), static_cast<uint8>(v >> 8), static_cast<uint8>(v >> 16), static_cast<uint8>(v >> 24)};
		storage->insert(storage->end(), b, b + 4);
		return (*this);
	}

	Packer& Packer::operator <<(float v)
	{
		uint32 w;
		std::memcpy(&w, &v, 4);
		return (WriteWord(w));
	}

	Packer& Packer::operator <<(const Matrix3D& m)
	{
		for (int c = 0; c < 3; c++) *this << m[c];
		return (*this);
	}

	Packer& Packer::operator <<(const Transform4D& t)
	{
		return (*this << t.m << t.t);
	}

	Packer& Packer::WriteString(const char *text)
	{
		uint32 length = text ? static_cast<uint32>(std::strlen(text)) : 0;
		*this << length;
		return (WriteData(text, length));
	}

	Packer& Packer::WriteData(const void *data, uint32 size)
	{
		const uint8 *b = static_cast<const uint8 *>(data);
		// A null pointer is fine with size 0, which is how WriteString stores null text as an
		// empty string.
		if (size != 0) storage->insert(storage->end(), b, b + size);
		return (*this);
	}

	uint32 Packer::BeginChunk(Type type)
	{
		*this << type << uint32(0);
		return (GetSize());
	}

	// The handle is the offset just past the size word, so it stays good when the storage
	// reallocates, and chunks can nest. With handle 8 and 20 bytes written, size 12 goes into
	// bytes 4 to 7.
	void Packer::EndChunk(uint32 handle)
	{
		uint32 size = GetSize() - handle;
		uint8 *p = storage->data() + handle - 4;
		p[0] = static_cast<uint8>(size);
		p[1] = static_cast<uint8>(size >> 8);
		p[2] = static_cast<uint8>(size >> 16);
		p[3] = static_cast<uint8>(size >> 24);
	}

	uint32 Unpacker::ReadWord()
	{
		if ((failed) || (byteCount - offset < 4))
		{
			failed = true;
			return (0);
		}

		const uint8 *b = bytes + offset;
		offset += 4;
		return (static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) | (static_cast<uint32>(b[2]) << 16) | (static_cast<uint32>(b[3]) << 24));
	}

	uint32 Unpacker::PeekWord() const
	{
		// Running short gives 0 without marking failure, so 0 may also be a real word.
		if ((failed) || (byteCount - offset < 4)) return (0);
		const uint8 *b = bytes + offset;
		return (static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) | (static_cast<uint32>(b[2]) << 16) | (static_cast<uint32>(b[3]) << 24));
	}

	Unpacker& Unpacker::operator >>(float& v)
	{
		uint32 w = ReadWord();
		std::memcpy(&v, &w, 4);
		// The value is kept and reading goes on; a failed read yields 0.0 and is not counted here.
		if (!std::isfinite(v)) nonfiniteCount++;
		return (*this);
	}

	Unpacker& Unpacker::operator >>(Matrix3D& m)
	{
		Vector3D c[3];
		*this >> c[0] >> c[1] >> c[2];
		m.Set(c[0], c[1], c[2]);
		return (*this);
	}

	Unpacker& Unpacker::operator >>(Transform4D& t)
	{
		return (*this >> t.m >> t.t);
	}

	bool Unpacker::ReadString(std::string *text, uint32 maxLength)
	{
		uint32 length = ReadWord();
		// Comparing with the bytes left avoids adding length to offset, which could wrap. On
		// failure text is untouched.
		if ((failed) || (length > maxLength) || (length > byteCount - offset))
		{
			failed = true;
			return (false);
		}

		text->assign(reinterpret_cast<const char *>(bytes + offset), length);
		offset += length;
		return (true);
	}

	bool Unpacker::ReadData(void *data, uint32 size)
	{
		if ((failed) || (size > byteCount - offset))
		{
			failed = true;
			return (false);
		}

		if (size != 0) std::memcpy(data, bytes + offset, size);
		offset += size;
		return (true);
	}

	bool Unpacker::Skip(uint32 size)
	{
		if ((failed) || (size > byteCount - offset))
		{
			failed = true;
			return (false);
		}

		offset += size;
		return (true);
	}

	Unpacker Unpacker::Subrange(uint32 size)
	{
		if ((failed) || (size > byteCount - offset))
		{
			failed = true;
			Unpacker empty(bytes + offset, 0);
			empty.dataVersion = dataVersion;
			return (empty);
		}

		Unpacker sub(bytes + offset, size);
		sub.dataVersion = dataVersion;
		// Passes the whole range at once, so this reader resumes after it however much of sub is
		// read.
		offset += size;
		return (sub);
	}
}
