#pragma once

#include <cstddef>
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

	// The size of a chunk whose data has a length of its own (a string, a controller's packed data); its reader checks it.
	constexpr uint32 kChunkSizeVariable = 0xFFFFFFFFU;

	// A chunk's type and data size, declared once and used by both the writer and the reader, so they cannot drift.
	struct ChunkLayout
	{
		Type type;
		uint32 size;     // bytes, or kChunkSizeVariable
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

			// The header of a fixed-size chunk; the data that follows must be exactly the declared size.
			Packer& operator <<(const ChunkLayout& layout) { return (*this << layout.type << layout.size); }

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

	// The version of the engine's packed data as this engine writes it. A reader of a chunk that later versions added
	// reads it only from data of a version that has it; nothing older than this version exists yet.
	constexpr uint32 kPackDataVersion = 9;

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

			// The version of the data being read, kPackDataVersion unless the reader of older data says otherwise; a
			// subrange reads the same version.
			uint32 GetDataVersion() const { return (dataVersion); }
			void SetDataVersion(uint32 version) { dataVersion = version; }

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
			uint32 dataVersion = kPackDataVersion;

			uint32 ReadWord();
	};

	// Reads a chunk list up to its terminator, with one policy for every list. A chunk whose type is not among the
	// layouts is skipped by its size (a later version wrote it). A known chunk is malformed when its size is not the
	// declared one, when the reader returns false for it (a value out of range), when the reader runs past it, or when
	// the reader leaves part of a fixed-size chunk unread; the list stops at a malformed chunk and returns false, as it
	// does when the list is truncated or lacks its terminator. The reader gets the chunk's header and an unpacker
	// limited to its data. When malformedType is given, it receives the type of the chunk that stopped the list (0 when
	// the list itself is cut short).
	template <std::size_t count, class ChunkReader> bool UnpackChunkList(Unpacker& data, const ChunkLayout (&layouts)[count], ChunkReader&& reader, Type *malformedType = nullptr)
	{
		if (malformedType) *malformedType = 0;

		for (;;)
		{
			ChunkHeader header;
			data >> header;
			if (data.Failed()) return (false);
			if (header.type == 0) return (true);
			if (header.size > data.GetRemaining()) return (false);

			Unpacker chunk = data.Subrange(header.size);

			const ChunkLayout *layout = nullptr;
			for (const ChunkLayout& known : layouts)
			{
				if (known.type == header.type)
				{
					layout = &known;
					break;
				}
			}

			if (!layout) continue;

			bool fixed = (layout->size != kChunkSizeVariable);
			if (((fixed) && (header.size != layout->size)) || (!reader(header, chunk)) || (chunk.Failed()) || ((fixed) && (chunk.GetRemaining() != 0)))
			{
				if (malformedType) *malformedType = header.type;
				return (false);
			}
		}
	}

	// What UnpackObject made of a packed controller or property.
	enum class UnpackResult
	{
		kOkay,
		kUnknownType,      // no registration builds the type
		kRefused,          // the accept test turned the new object down
		kMalformed         // too short to hold a type, or the object refused its own data
	};

	// Builds a controller or property from its packed form, the type word PackType wrote followed by the object's own
	// data: T::Construct picks the class by the type, accept (called with the new object before it reads anything)
	// may refuse it, then the object unpacks. Returns the object, which the caller then owns, or null with the reason
	// in *result; nothing built is left behind.
	template <class T, class Accept> T *UnpackObject(Unpacker& data, uint32 unpackFlags, Accept&& accept, UnpackResult *result)
	{
		if ((data.Failed()) || (data.GetRemaining() < 4))
		{
			*result = UnpackResult::kMalformed;
			return (nullptr);
		}

		T *object = T::Construct(data);
		if (!object)
		{
			*result = UnpackResult::kUnknownType;
			return (nullptr);
		}

		if (!accept(static_cast<const T *>(object)))
		{
			delete object;
			*result = UnpackResult::kRefused;
			return (nullptr);
		}

		data.Skip(4);
		if ((!object->Unpack(data, unpackFlags)) || (data.Failed()))
		{
			delete object;
			*result = UnpackResult::kMalformed;
			return (nullptr);
		}

		*result = UnpackResult::kOkay;
		return (object);
	}
}
