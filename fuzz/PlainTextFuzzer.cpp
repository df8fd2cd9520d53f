// Feeds arbitrary bytes, as a peer's name or chat line would arrive, to the copy that makes outside text plain, then
// lays the result out as the message log does. The plain text holds no control character, no format code and only
// whole UTF-8 characters, fits its buffer, and stays the same when made plain again.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interface/C4TextElement.h"

#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text(reinterpret_cast<const char *>(data), size);

	for (int32 max : {0, 7, 63, 336})
	{
		std::vector<char> plain(static_cast<std::size_t>(max) + 1);
		int32 length = TextElement::CopyPlainText(text.c_str(), plain.data(), max);
		Require((length >= 0) && (length <= max) && (plain[static_cast<std::size_t>(length)] == 0), "the copy overran its buffer");
		Require(static_cast<int32>(std::strlen(plain.data())) == length, "the length is not the copy's");

		for (int32 i = 0; i < length; i++)
		{
			unsigned char c = static_cast<unsigned char>(plain[static_cast<std::size_t>(i)]);
			Require((c >= 32) && (c != 127), "a control character stayed");
			Require(TextElement::GetFormatCodeLength(&plain[static_cast<std::size_t>(i)]) == 0, "a format code stayed");
			if (c == 0xC2) Require((i + 1 < length) && (static_cast<unsigned char>(plain[static_cast<std::size_t>(i + 1)]) >= 0xA0), "a C1 control stayed");
		}

		std::vector<char> again(static_cast<std::size_t>(max) + 1);
		TextElement::CopyPlainText(plain.data(), again.data(), max);
		Require(std::strcmp(plain.data(), again.data()) == 0, "plain text changed when made plain again");

		// The log's layout of it, wrapped in its box.
		TextElement log(plain.data(), Font::Get("font/Bold"));
		log.SetTextFlags(kTextWrapped);
		log.SetTextBox(436.0F, 0.0F);
		std::vector<int32> lineStart;
		int32 count = log.SplitLines(log.GetText(), &lineStart);
		Require(count == static_cast<int32>(lineStart.size()), "the line count is not the starts'");
		for (int32 start : lineStart) Require((start >= 0) && (start <= length), "a line starts outside the text");
		log.Build();
	}

	return (0);
}
