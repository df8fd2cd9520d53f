// Feeds arbitrary string tables to the game as its own table of labels and messages: the table is read on its own
// and every entry must be found by its identifier, then the game starts with it, plays, saves and shows its messages.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/C4StringTable.h"
#include "interface/C4Input.h"

#include "game/world/ArenaActions.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 3;

	// Every entry of a table is found by its identifier, the first entry of an identifier wins, and no text is null.
	void CheckTable(const StringTable& table)
	{
		for (int32 index = 0; index < table.GetEntryCount(); index++)
		{
			const StringID& id = table.GetEntryID(index);
			Require((id.count >= 1) && (id.count <= StringID::kMaxParts), "a string table entry has no identifier");

			int32 first = 0;
			while (!(table.GetEntryID(first) == id)) first++;
			const char *text = table.FindString(id);
			Require((text) && (std::string(text) == table.GetEntryString(first)), "a string table entry is not found by its identifier");
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text = FuzzSupport::GetText(data, size);
	StringTable table(nullptr);
	table.Parse(text.c_str());
	CheckTable(table);

	FuzzSupport::WriteFile(FuzzSupport::GetDataPath("game", "Game.str"), data, size);
	GameSession game("game");
	ArenaApplication& application = game.GetApplication();
	CheckTable(*application.GetStringTable());
	if (application.StartSinglePlayer("world/Arena") != kEngineOkay) return (0);

	// The quick save and the messages it shows use the table's texts.
	TheInputMgr->BeginAction(kActionQuickSave);
	game.RunFrames(kFrameCount);
	TheInputMgr->EndAction(kActionQuickSave);
	game.RunFrames(kFrameCount);
	return (0);
}
