#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "network/C4Compression.h"

using namespace C4;

namespace
{
	using Bytes = std::vector<uint8>;

	Bytes Written(const std::function<void (Compressor&)>& write, uint32 capacity = 64)
	{
		std::vector<uint8> buffer(capacity);
		Compressor data(buffer.data(), capacity);
		write(data);
		EXPECT_FALSE(data.Overflow());
		return (Bytes(buffer.begin(), buffer.begin() + data.GetSize()));
	}
}

TEST(Compression, WritesBigEndianValues)
{
	struct Row
	{
		const char *name;
		std::function<void (Compressor&)> write;
		Bytes bytes;
	};

	const Row rows[] =
	{
		{"uint8", [](Compressor& d) { d << uint8(0xAB); }, {0xAB}},
		{"int8 -1", [](Compressor& d) { d << int8(-1); }, {0xFF}},
		{"uint16", [](Compressor& d) { d << uint16(0x1234); }, {0x12, 0x34}},
		{"int16 -2", [](Compressor& d) { d << int16(-2); }, {0xFF, 0xFE}},
		{"uint32", [](Compressor& d) { d << uint32(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
		{"int32 -1", [](Compressor& d) { d << int32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
		{"float 1", [](Compressor& d) { d << 1.0F; }, {0x3F, 0x80, 0x00, 0x00}},
		{"float -2.5", [](Compressor& d) { d << -2.5F; }, {0xC0, 0x20, 0x00, 0x00}},
		{"point", [](Compressor& d) { d << Point3D(1.0F, 0.0F, -2.5F); }, {0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0xC0, 0x20, 0, 0}},
		{"string", [](Compressor& d) { d.WriteString("abc", 10); }, {'a', 'b', 'c', 0}},
		{"string cut at the maximum", [](Compressor& d) { d.WriteString("abcdef", 3); }, {'a', 'b', 'c', 0}},
		{"empty string", [](Compressor& d) { d.WriteString("", 10); }, {0}},
		{"null string", [](Compressor& d) { d.WriteString(nullptr, 10); }, {0}},
		{"fields in order", [](Compressor& d) { d << uint8(1) << uint16(2); d.WriteString("x", 5); d << int8(3); }, {1, 0, 2, 'x', 0, 3}}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		EXPECT_EQ(Written(row.write), row.bytes);
	}
}

TEST(Compression, WriteThatDoesNotFitOverflowsAndWritesNothing)
{
	uint8 buffer[6];
	Compressor data(buffer, sizeof(buffer));
	data << uint32(7);
	data << uint32(8);
	EXPECT_TRUE(data.Overflow());
	EXPECT_EQ(data.GetSize(), 4U);

	// Once overflowed, a write that would fit is refused too, so the message is never half there.
	data << uint8(1);
	EXPECT_EQ(data.GetSize(), 4U);

	Compressor strings(buffer, 4);
	strings.WriteString("abcd", 10);
	EXPECT_TRUE(strings.Overflow());
	EXPECT_EQ(strings.GetSize(), 0U);

	data.Reset();
	EXPECT_FALSE(data.Overflow());
	EXPECT_EQ(data.GetSize(), 0U);
}

TEST(Compression, ValuesRoundTrip)
{
	uint8 buffer[64];
	Compressor out(buffer, sizeof(buffer));
	out << uint8(250) << int8(-100) << uint16(65535) << int16(-32768) << uint32(0xDEADBEEF) << int32(-123456) << 3.25F << Vector3D(1.0F, -2.0F, 0.5F);
	out.WriteString("name", 63);
	ASSERT_FALSE(out.Overflow());

	Decompressor in(buffer, out.GetSize());
	uint8 a; int8 b; uint16 c; int16 d; uint32 e; int32 f; float g; Vector3D h;
	char text[64];
	in >> a >> b >> c >> d >> e >> f >> g >> h;
	ASSERT_TRUE(in.ReadString(text, 63));
	EXPECT_FALSE(in.Failed());
	EXPECT_EQ(in.GetRemaining(), 0U);

	EXPECT_EQ(a, 250);
	EXPECT_EQ(b, -100);
	EXPECT_EQ(c, 65535);
	EXPECT_EQ(d, -32768);
	EXPECT_EQ(e, 0xDEADBEEFU);
	EXPECT_EQ(f, -123456);
	EXPECT_EQ(g, 3.25F);
	EXPECT_EQ(h, Vector3D(1.0F, -2.0F, 0.5F));
	EXPECT_STREQ(text, "name");
}

TEST(Decompression, ReadPastTheEndFailsAndStaysFailed)
{
	struct Row
	{
		const char *name;
		uint32 available;
		std::function<bool (Decompressor&)> read;
	};

	// Every read asks one byte more than there is: it fails and reads zero.
	const Row rows[] =
	{
		{"uint8", 0, [](Decompressor& d) { uint8 v = 9; d >> v; return (v == 0); }},
		{"uint16", 1, [](Decompressor& d) { uint16 v = 9; d >> v; return (v == 0); }},
		{"int16", 1, [](Decompressor& d) { int16 v = 9; d >> v; return (v == 0); }},
		{"uint32", 3, [](Decompressor& d) { uint32 v = 9; d >> v; return (v == 0); }},
		{"int32", 3, [](Decompressor& d) { int32 v = 9; d >> v; return (v == 0); }},
		{"float", 3, [](Decompressor& d) { float v = 9.0F; d >> v; return (v == 0.0F); }},
		{"point", 11, [](Decompressor& d) { Point3D v(9.0F, 9.0F, 9.0F); d >> v; return (v.z == 0.0F); }},
		{"skip", 3, [](Decompressor& d) { return (!d.Skip(4)); }}
	};

	const uint8 bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		Decompressor data(bytes, row.available);
		EXPECT_TRUE(row.read(data));
		EXPECT_TRUE(data.Failed());

		// A read that would fit now still fails: the fields after a bad one mean nothing.
		Decompressor after(bytes, row.available);
		row.read(after);
		uint8 v = 9;
		after >> v;
		EXPECT_EQ(v, 0);
	}
}

TEST(Decompression, StringsAreCutAtTheCapacityAndSkippedToTheirEnd)
{
	struct Row
	{
		const char *name;
		Bytes bytes;
		int32 capacity;
		bool okay;
		std::string text;
		int32 after;          // the byte after the string, -1 when the read fails
	};

	const Row rows[] =
	{
		{"shorter than the capacity", {'a', 'b', 0, 7}, 5, true, "ab", 7},
		{"exactly the capacity", {'a', 'b', 'c', 0, 7}, 3, true, "abc", 7},
		{"longer: cut, and the next field still right", {'a', 'b', 'c', 'd', 'e', 0, 7}, 3, true, "abc", 7},
		{"empty", {0, 7}, 3, true, "", 7},
		{"no terminator", {'a', 'b', 'c'}, 5, false, "", -1},
		{"no terminator past the capacity", {'a', 'b', 'c', 'd', 'e', 'f'}, 3, false, "", -1},
		{"nothing at all", {}, 5, false, "", -1},
		{"control characters left out", {'a', '\n', 'b', 0x1B, '[', '2', 'J', 0, 7}, 7, true, "ab[2J", 7},
		{"DEL and UTF-8 C1 codes left out, other UTF-8 kept", {0x7F, 'a', 0xC2, 0x9B, 'b', 0xC3, 0xA9, 0, 7}, 7, true, "ab\xC3\xA9", 7},
		{"what is left out does not count toward the capacity", {'\r', 'a', '\t', 'b', 0x01, 'c', 'd', 0, 7}, 3, true, "abc", 7}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		Decompressor data(row.bytes.data(), static_cast<uint32>(row.bytes.size()));
		char text[8];
		std::memset(text, 'x', sizeof(text));
		EXPECT_EQ(data.ReadString(text, row.capacity), row.okay);
		EXPECT_EQ(std::string(text), row.text);
		EXPECT_EQ(data.Failed(), !row.okay);

		if (row.after >= 0)
		{
			uint8 next = 0;
			data >> next;
			EXPECT_EQ(next, row.after);
			EXPECT_EQ(data.GetRemaining(), 0U);
		}
	}
}

TEST(Decompression, SubrangeIsLimitedAndSkipped)
{
	const uint8 bytes[] = {1, 2, 3, 4, 5};
	Decompressor data(bytes, sizeof(bytes));
	uint8 first;
	data >> first;

	Decompressor part = data.Subrange(2);
	EXPECT_FALSE(data.Failed());
	EXPECT_EQ(part.GetRemaining(), 2U);

	uint16 inside;
	part >> inside;
	EXPECT_EQ(inside, 0x0203);
	uint8 beyond = 9;
	part >> beyond;
	EXPECT_TRUE(part.Failed());

	uint8 next;
	data >> next;
	EXPECT_EQ(next, 4);

	Decompressor tooLong = data.Subrange(5);
	EXPECT_TRUE(tooLong.Failed());
	EXPECT_TRUE(data.Failed());
}
