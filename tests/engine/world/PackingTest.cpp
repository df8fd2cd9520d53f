#include <gtest/gtest.h>

#include "world/C4Packing.h"

using namespace C4;

namespace
{
	// Two known chunks with an unknown one between them, then the terminator.
	std::vector<uint8> MakeList()
	{
		std::vector<uint8> buffer;
		Packer packer(&buffer);

		uint32 handle = packer.BeginChunk('posi');
		packer << Point3D(1.0F, 2.0F, 3.0F);
		packer.EndChunk(handle);

		handle = packer.BeginChunk('what');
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
	EXPECT_EQ(buffer[0], uint8('i'));
	EXPECT_EQ(buffer[3], uint8('p'));
	EXPECT_EQ(buffer[4], 12);
	EXPECT_EQ(buffer[5], 0);
	EXPECT_EQ(buffer.size(), 8U + 12 + 8 + 8 + 8 + 4 + 7 + 8);
}

TEST(Packing, ChunkListRoundTripSkipsUnknownChunks)
{
	std::vector<uint8> buffer = MakeList();
	Unpacker unpacker(buffer.data(), static_cast<uint32>(buffer.size()));

	Point3D position;
	std::string name;
	int32 unknown = 0;
	bool ok = UnpackChunkList(unpacker, [&](const ChunkHeader& header, Unpacker& chunk)
	{
		switch (header.type)
		{
			case 'posi': chunk >> position; return (true);
			case 'name': return (chunk.ReadString(&name));
		}

		unknown++;
		return (false);
	});

	EXPECT_TRUE(ok);
	EXPECT_EQ(position, Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(name, "soldier");
	EXPECT_EQ(unknown, 1);
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
}

TEST(Packing, EveryTruncationFailsCleanly)
{
	std::vector<uint8> buffer = MakeList();
	for (std::size_t size = 0; size < buffer.size(); size++)
	{
		Unpacker unpacker(buffer.data(), static_cast<uint32>(size));
		bool ok = UnpackChunkList(unpacker, [](const ChunkHeader&, Unpacker& chunk)
		{
			Point3D p;
			chunk >> p;
			return (!chunk.Failed());
		});

		EXPECT_FALSE(ok) << "size " << size;
	}
}

TEST(Packing, ShortChunkFailsOnlyItsReader)
{
	// A 'posi' chunk that claims 4 bytes: its reader fails, the list after it is still read.
	std::vector<uint8> buffer;
	Packer packer(&buffer);
	uint32 handle = packer.BeginChunk('posi');
	packer << 1.0F;
	packer.EndChunk(handle);
	handle = packer.BeginChunk('hlth');
	packer << int32(100);
	packer.EndChunk(handle);
	packer.WriteTerminator();

	Unpacker unpacker(buffer.data(), static_cast<uint32>(buffer.size()));
	bool positionFailed = false;
	int32 health = 0;
	bool ok = UnpackChunkList(unpacker, [&](const ChunkHeader& header, Unpacker& chunk)
	{
		if (header.type == 'posi')
		{
			Point3D p;
			chunk >> p;
			positionFailed = chunk.Failed();
		}
		else if (header.type == 'hlth')
		{
			chunk >> health;
		}

		return (true);
	});

	EXPECT_TRUE(ok);
	EXPECT_TRUE(positionFailed);
	EXPECT_EQ(health, 100);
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

	Unpacker skipper(buffer.data(), static_cast<uint32>(buffer.size()));
	EXPECT_FALSE(skipper.Skip(5));
	int32 value = 99;
	skipper >> value;
	EXPECT_EQ(value, 0);
}
