#pragma once

#include <cstring>

#include "core/C4Math.h"

namespace C4
{
	// Network data: big-endian integers, IEEE singles most significant byte first, zero-terminated strings.

	// Appends values to a fixed buffer it does not own. A write that does not fit writes nothing and leaves
	// the compressor overflowed, so a message that outgrows its packet is caught rather than cut.
	class Compressor
	{
		public:

			Compressor(void *data, uint32 capacity) : bytes(static_cast<uint8 *>(data)), byteCapacity(capacity) {}

			Compressor& operator <<(uint8 v) { return (WriteBytes(&v, 1)); }
			Compressor& operator <<(int8 v) { return (*this << static_cast<uint8>(v)); }
			Compressor& operator <<(uint16 v)
			{
				uint8 b[2] = {static_cast<uint8>(v >> 8), static_cast<uint8>(v)};
				return (WriteBytes(b, 2));
			}

			Compressor& operator <<(int16 v) { return (*this << static_cast<uint16>(v)); }

			Compressor& operator <<(uint32 v)
			{
				uint8 b[4] = {static_cast<uint8>(v >> 24), static_cast<uint8>(v >> 16), static_cast<uint8>(v >> 8), static_cast<uint8>(v)};
				return (WriteBytes(b, 4));
			}

			Compressor& operator <<(int32 v) { return (*this << static_cast<uint32>(v)); }

			Compressor& operator <<(float v)
			{
				uint32 w;
				std::memcpy(&w, &v, 4);
				return (*this << w);
			}

			Compressor& operator <<(const Vector3D& v) { return (*this << v.x << v.y << v.z); }
			Compressor& operator <<(const Point3D& p) { return (*this << p.x << p.y << p.z); }

			// Writes at most maxLength characters of text, then a zero byte. Null writes an empty string.
			Compressor& WriteString(const char *text, int32 maxLength);

			Compressor& WriteData(const void *data, uint32 size) { return (WriteBytes(data, size)); }

			// Overwrites two bytes written earlier (a length known only after the data behind it).
			void PatchUnsigned16(uint32 offset, uint16 v);

			bool Overflow() const { return (overflow); }
			uint32 GetSize() const { return (byteCount); }
			uint32 GetCapacity() const { return (byteCapacity); }
			const uint8 *GetData() const { return (bytes); }

			// Forgets everything written and the overflow.
			void Reset() { byteCount = 0; overflow = false; }

		private:

			uint8 *bytes;
			uint32 byteCapacity;
			uint32 byteCount = 0;
			bool overflow = false;

			// Inline, as every field of every message is written through here.
			Compressor& WriteBytes(const void *data, uint32 size)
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
	};

	// Reads values back with every read bounds-checked: a read past the end fails, the value reads as zero,
	// and the decompressor stays failed.
	class Decompressor
	{
		public:

			Decompressor(const void *data, uint32 size) : bytes(static_cast<const uint8 *>(data)), byteCount(size) {}

			Decompressor& operator >>(uint8& v)
			{
				const uint8 *p;
				v = (Take(1, &p)) ? p[0] : 0;
				return (*this);
			}

			Decompressor& operator >>(int8& v)
			{
				uint8 u;
				*this >> u;
				v = static_cast<int8>(u);
				return (*this);
			}

			Decompressor& operator >>(uint16& v)
			{
				const uint8 *p;
				v = (Take(2, &p)) ? static_cast<uint16>((p[0] << 8) | p[1]) : 0;
				return (*this);
			}

			Decompressor& operator >>(int16& v)
			{
				uint16 u;
				*this >> u;
				v = static_cast<int16>(u);
				return (*this);
			}

			Decompressor& operator >>(uint32& v)
			{
				const uint8 *p;
				v = (Take(4, &p)) ? (static_cast<uint32>(p[0]) << 24) | (static_cast<uint32>(p[1]) << 16) | (static_cast<uint32>(p[2]) << 8) | p[3] : 0;
				return (*this);
			}

			Decompressor& operator >>(int32& v)
			{
				uint32 u;
				*this >> u;
				v = static_cast<int32>(u);
				return (*this);
			}

			Decompressor& operator >>(float& v)
			{
				uint32 w;
				*this >> w;
				std::memcpy(&v, &w, 4);
				return (*this);
			}

			Decompressor& operator >>(Vector3D& v) { return (*this >> v.x >> v.y >> v.z); }
			Decompressor& operator >>(Point3D& p) { return (*this >> p.x >> p.y >> p.z); }

			// Copies at most capacity characters into text (which holds capacity + 1) and terminates it, leaving out
			// control characters (C0, DEL and UTF-8 C1), so no text from outside reaches a log or a display raw. A
			// longer string is cut, and the reader still moves past its terminating zero, so the fields behind it stay
			// right. A string without a terminator before the end fails; text is then empty.
			bool ReadString(char *text, int32 capacity);

			bool Skip(uint32 size);

			bool Failed() const { return (failed); }
			uint32 GetOffset() const { return (offset); }
			uint32 GetRemaining() const { return (byteCount - offset); }
			const uint8 *GetData() const { return (bytes); }

			// A reader limited to the next size bytes, which this reader then skips; fails both when they are not there.
			Decompressor Subrange(uint32 size);

		private:

			const uint8 *bytes;
			uint32 byteCount;
			uint32 offset = 0;
			bool failed = false;

			// Points data at the next size bytes and moves past them; false (and failed) when they are not there.
			bool Take(uint32 size, const uint8 **data)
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
	};

	// A field that travels in a narrower type than it is held in: data >> Narrow<uint16>(playerCount) reads
	// two bytes into the wider field, zero when the read fails.
	template <typename WireType, typename FieldType> struct NarrowField
	{
		FieldType& field;
	};

	template <typename WireType, typename FieldType> inline NarrowField<WireType, FieldType> Narrow(FieldType& field)
	{
		return (NarrowField<WireType, FieldType>{field});
	}

	template <typename WireType, typename FieldType> inline Decompressor& operator >>(Decompressor& data, NarrowField<WireType, FieldType> narrow)
	{
		WireType value;
		data >> value;
		narrow.field = value;
		return (data);
	}
}
