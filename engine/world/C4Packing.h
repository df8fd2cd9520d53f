#pragma once

#include <string>
#include <vector>

#include "core/C4Math.h"

namespace C4
{
	// Saved data: little-endian 32-bit words, the layout of this machine, written as chunks of type and size.

	struct ChunkHeader
	{
		Type type;
		uint32 size;     // bytes of data after the header

		constexpr ChunkHeader(Type t = 0, uint32 s = 0) : type(t), size(s) {}
	};

	// Ends a chunk list: type 0, size 0.
	struct TerminatorChunk : ChunkHeader
	{
		constexpr TerminatorChunk() : ChunkHeader(0, 0) {}
	};

	// Appends values to a byte buffer it does not own.
	class Packer
	{
		public:

			explicit Packer(std::vector<uint8> *buffer) : storage(buffer) {}

			Packer& operator <<(int32 v) { return (WriteWord(static_cast<uint32>(v))); }
			Packer& operator <<(uint32 v) { return (WriteWord(v)); }
			Packer& operator <<(float v);
			Packer& operator <<(bool v) { return (WriteWord(v ? 1 : 0)); }
			Packer& operator <<(const Vector3D& v) { return (*this << v.x << v.y << v.z); }
			Packer& operator <<(const Point3D& p) { return (*this << p.x << p.y << p.z); }
			Packer& operator <<(const ColorRGBA& c) { return (*this << c.red << c.green << c.blue << c.alpha); }
			Packer& operator <<(const Matrix3D& m);
			Packer& operator <<(const Transform4D& t);
			Packer& operator <<(const ChunkHeader& h) { return (*this << h.type << h.size); }

			// A 32-bit length followed by the characters, no terminator.
			Packer& WriteString(const char *text);
			Packer& WriteData(const void *data, uint32 size);

			// Writes a chunk header whose size is filled in by EndChunk; returns the handle EndChunk takes.
			uint32 BeginChunk(Type type);
			void EndChunk(uint32 handle);

			void WriteTerminator() { *this << TerminatorChunk(); }

			uint32 GetSize() const { return (static_cast<uint32>(storage->size())); }

		private:

			std::vector<uint8> *storage;

			Packer& WriteWord(uint32 v);
	};

	// Reads values back with every read bounds-checked: a read past the end fails, the value reads as zero,
	// and the unpacker stays failed.
	class Unpacker
	{
		public:

			Unpacker(const void *data, uint32 size) : bytes(static_cast<const uint8 *>(data)), byteCount(size) {}

			Unpacker& operator >>(int32& v) { v = static_cast<int32>(ReadWord()); return (*this); }
			Unpacker& operator >>(uint32& v) { v = ReadWord(); return (*this); }
			Unpacker& operator >>(float& v);
			Unpacker& operator >>(bool& v) { v = (ReadWord() != 0); return (*this); }
			Unpacker& operator >>(Vector3D& v) { return (*this >> v.x >> v.y >> v.z); }
			Unpacker& operator >>(Point3D& p) { return (*this >> p.x >> p.y >> p.z); }
			Unpacker& operator >>(ColorRGBA& c) { return (*this >> c.red >> c.green >> c.blue >> c.alpha); }
			Unpacker& operator >>(Matrix3D& m);
			Unpacker& operator >>(Transform4D& t);
			Unpacker& operator >>(ChunkHeader& h) { return (*this >> h.type >> h.size); }

			// Reads a string written by WriteString; a length above maxLength fails.
			bool ReadString(std::string *text, uint32 maxLength = 65535);
			bool ReadData(void *data, uint32 size);

			// Reads the next word without consuming it (a controller type ahead of its data).
			uint32 PeekWord() const;

			bool Skip(uint32 size);

			bool Failed() const { return (failed); }

			// How many floats read so far were infinite or NaN, for readers whose every float must be finite.
			uint32 GetNonfiniteCount() const { return (nonfiniteCount); }
			uint32 GetRemaining() const { return (byteCount - offset); }
			uint32 GetOffset() const { return (offset); }

			// A reader limited to the next size bytes, which this reader then skips.
			Unpacker Subrange(uint32 size);

		private:

			const uint8 *bytes;
			uint32 byteCount;
			uint32 offset = 0;
			bool failed = false;
			uint32 nonfiniteCount = 0;

			uint32 ReadWord();
	};

	// Reads chunks until the terminator. The reader gets each chunk's header and an unpacker limited to its data;
	// it returns false for a chunk it does not know, which is skipped by its size. A chunk reader that runs past
	// its chunk fails only that chunk. Returns false when the list itself is truncated or has no terminator.
	template <class ChunkReader> bool UnpackChunkList(Unpacker& data, ChunkReader&& reader)
	{
		for (;;)
		{
			ChunkHeader header;
			data >> header;
			if (data.Failed()) return (false);
			if (header.type == 0) return (true);
			if (header.size > data.GetRemaining()) return (false);

			Unpacker chunk = data.Subrange(header.size);
			reader(header, chunk);
		}
	}
}
