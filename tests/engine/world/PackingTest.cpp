/*
 * Builds chunk lists in memory with Packer and reads them back through UnpackChunkList, which
 * checks each chunk against a table of layouts and hands the known ones to a callback. MakeList
 * supplies one well-formed list, whose bytes are pinned, read in full and then cut at each shorter
 * length. Further tests put one good or bad chunk ahead of a good one, to see where reading stops
 * and which type is reported. The last test drives Unpacker directly past its limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/C4Packing.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kPositionChunk = {'posi', 12};
	constexpr ChunkLayout kHealthChunk = {'hlth', 4};
	// A variable chunk has no size to check in advance, so its bounds come from the size in its
	// header. 'what' is left out of the table on purpose, which makes it the unknown chunk.
	constexpr ChunkLayout kNameChunk = {'name', kChunkSizeVariable};
	constexpr ChunkLayout kTestChunks[] = {kPositionChunk, kHealthChunk, kNameChunk};

	// Two known chunks with an unknown one between them, then the terminator.
	std::vector<uint8> MakeList()
	{
		std::vector<uint8> buffer;
		Packer packer(&buffer);

		packer << kPositionChunk << Point3D(1.0F, 2.0F, 3.0F);

		// The size isn't known yet, so BeginChunk returns a handle with which EndChunk fills it
		// in. Each handle must be closed after its data and before the next chunk begins.
		uint32 handle = packer.BeginChunk('what');
		packer << int32(7) << int32(8);
		packer.EndChunk(handle);

		handle = packer.BeginChunk('name');
		packer.WriteString("soldier");
		packer.EndChunk(handle);

		packer.WriteTerminator();
		return (buffer);
	}
}

TEST(Packing, ChunkSizesAreBackPatchedAndLittleEndian)
{
	std::vector<uint8> buffer = MakeList();

	// 'posi' header: type then size 12, low byte first.
	ASSERT_GE(buffer.size(), 8U);
	// The first character of a type is its high byte, so with the low byte first 'posi' is stored
	// backwards, from 'i' to 'p'.
	EXPECT_EQ(buffer[0], uint8('i'));
	EXPECT_EQ(buffer[3], uint8('p'));
	EXPECT_EQ(buffer[4], 12);
	EXPECT_EQ(buffer[5], 0);
	// Header and data of 'posi' (8 + 12), of 'what' (8 + 8) and of 'name' (8, a length word of 4,
	// 7 characters without padding), then a terminator of 8: 63 bytes.
	EXPECT_EQ(buffer.size(), 8U + 12 + 8 + 8 + 8 + 4 + 7 + 8);
}

TEST(Packing, ChunkListRoundTripSkipsUnknownChunks)
{
	std::vector<uint8> buffer = MakeList();
	Unpacker unpacker(buffer.data(), static_cast<uint32>(buffer.size()));

	Point3D position;
	std::string name;
	std::vector<Type> seen;
	bool ok = UnpackChunkList(unpacker, kTestChunks, [&](const ChunkHeader& header, Unpacker& chunk)
	{
		seen.push_back(header.type);
		switch (header.type)
		{
			case kPositionChunk.type: chunk >> position; return (true);
			case kNameChunk.type: return (chunk.ReadString(&name));
		}

		// Any other type fails the list, so ok would be false if 'what' were passed on.
		return (false);
	});

	// The reader never sees the unknown chunk.
	EXPECT_TRUE(ok);
	EXPECT_EQ(position, Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(name, "soldier");
	EXPECT_EQ(seen, (std::vector<Type>{'posi', 'name'}));
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
}

TEST(Packing, EveryTruncationFailsCleanly)
{
	std::vector<uint8> buffer = MakeList();
	// The sizes run from 0 to 62. At 55 all three chunks are whole and only the terminator is
	// absent, and that must fail too.
	for (std::size_t size = 0; size < buffer.size(); size++)
	{
		Unpacker unpacker(buffer.data(), static_cast<uint32>(size));
		bool ok = UnpackChunkList(unpacker, kTestChunks, [](const ChunkHeader& header, Unpacker& chunk)
		{
			Point3D p;
			std::string text;
			if (header.type == kPositionChunk.type) chunk >> p;
			else chunk.ReadString(&text);
			// The callback reports success regardless, so the failure has to be noticed by the
			// unpacker or the list reader.
			return (true);
		});

		EXPECT_FALSE(ok) << "size " << size;
	}
}

TEST(Packing, AMalformedChunkStopsTheListWhereverTheFaultLies)
{
	struct Case
	{
		const char *what;
		std::function<void (Packer&)> chunk;
		std::function<bool (Unpacker&)> read;        // the reader of the chunk under test
		bool ok;
		Type malformed;
	};

	const auto readWord = [](Unpacker& chunk) { int32 v; chunk >> v; return (true); };
	const Case cases[] =
	{
		{"a known chunk of its declared size", [](Packer& p) { p << kHealthChunk << int32(5); }, readWord, true, 0},
		{"a known chunk shorter than declared", [](Packer& p) { p << ChunkHeader('hlth', 2); p.WriteData("ab", 2); }, readWord, false, 'hlth'},
		{"a known chunk longer than declared", [](Packer& p) { p << ChunkHeader('hlth', 8) << int32(5) << int32(6); }, readWord, false, 'hlth'},
		{"a value its reader refuses", [](Packer& p) { p << kHealthChunk << int32(-1); }, [](Unpacker&) { return (false); }, false, 'hlth'},
		{"a reader that leaves part of a fixed chunk", [](Packer& p) { p << kHealthChunk << int32(5); }, [](Unpacker&) { return (true); }, false, 'hlth'},
		{"a reader that runs past a variable chunk", [](Packer& p) { p << ChunkHeader('name', 4) << uint32(100); }, [](Unpacker& chunk) { std::string t; chunk.ReadString(&t); return (true); }, false, 'name'},
		{"an unknown chunk of any size", [](Packer& p) { p << ChunkHeader('what', 3); p.WriteData("abc", 3); }, readWord, true, 0}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<uint8> buffer;
		Packer packer(&buffer);
		c.chunk(packer);
		// The good chunk after the one under test shows whether reading went on: positionRead must
		// be true exactly when the case is valid.
		packer << kPositionChunk << Point3D(1.0F, 2.0F, 3.0F);
		packer.WriteTerminator();

		Unpacker unpacker(buffer.data(), static_cast<uint32>(buffer.size()));
		bool positionRead = false;
		// Starts as a type no case expects, so a valid list must actively reset it to 0.
		Type malformed = 'none';
		bool ok = UnpackChunkList(unpacker, kTestChunks, [&](const ChunkHeader& header, Unpacker& chunk)
		{
			if (header.type != kPositionChunk.type) return (c.read(chunk));
			Point3D p;
			chunk >> p;
			positionRead = true;
			return (true);
		}, &malformed);

		// Nothing after the malformed chunk is read.
		EXPECT_EQ(ok, c.ok);
		EXPECT_EQ(malformed, c.malformed);
		EXPECT_EQ(positionRead, c.ok);
	}

	// A list cut short names no chunk.
	std::vector<uint8> buffer = MakeList();
	// Leaves 59 of the 63 bytes, half a terminator. The chunks themselves are sound, so the list
	// fails without a type to blame.
	Unpacker cut(buffer.data(), static_cast<uint32>(buffer.size()) - 4);
	Type malformed = 'none';
	EXPECT_FALSE(UnpackChunkList(cut, kTestChunks, [](const ChunkHeader&, Unpacker& chunk) { return (chunk.Skip(chunk.GetRemaining())); }, &malformed));
	EXPECT_EQ(malformed, 0U);
}

TEST(Packing, OversizedStringAndSkipFail)
{
	std::vector<uint8> buffer;
	Packer packer(&buffer);
	packer << uint32(1000000);
	Unpacker unpacker(buffer.data(), static_cast<uint32>(buffer.size()));
	std::string text;
	EXPECT_FALSE(unpacker.ReadString(&text));
	EXPECT_TRUE(unpacker.Failed());

	// A fresh reader over the same four bytes. Skipping 5 fails, and the failure sticks: the read
	// that follows gives 0, although four bytes are there.
	Unpacker skipper(buffer.data(), static_cast<uint32>(buffer.size()));
	EXPECT_FALSE(skipper.Skip(5));
	int32 value = 99;
	skipper >> value;
	EXPECT_EQ(value, 0);

	// A string longer than its reader takes is refused though the data holds it, and a peek reads nothing past the end.
	const std::vector<uint8> word = {3, 0, 0, 0, 'a', 'b', 'c'};
	Unpacker limited(word.data(), static_cast<uint32>(word.size()));
	EXPECT_FALSE(limited.ReadString(&text, 2));
	Unpacker peek(word.data(), 3);
	EXPECT_EQ(peek.PeekWord(), 0U);
}
