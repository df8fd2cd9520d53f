// Feeds arbitrary saved games to the game's quick load. The check and the restore must agree; a restored game runs a
// few frames and saves again, that save checks, and restoring it and saving at once writes the same bytes.

#include <cstddef>
#include <cstdint>

#include "world/C4World.h"

#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzSupport::WriteFile(GameSession::GetSavePath("fuzz"), data, size);

	GameSession game;
	ArenaApplication& application = game.GetApplication();
	EngineResult check = TheWorldMgr->CheckDeltaWorld("fuzz");
	EngineResult restore = application.RestoreGame("fuzz");
	Require(check == restore, "the check and the restore of a saved game disagree");
	if (restore != kEngineOkay) return (0);

	game.RunFrames(kFrameCount);
	Require(application.SaveGame("again") == kEngineOkay, "a restored game cannot be saved");
	Require(TheWorldMgr->CheckDeltaWorld("again") == kEngineOkay, "the save of a restored game fails its check");

	// The engine's own restore keeps the saved player on the root zone, so what it saves at once is the same save.
	Require(TheWorldMgr->RestoreDeltaWorld("again") == kEngineOkay, "the save of a restored game cannot be restored");
	Require(TheWorldMgr->SaveDeltaWorld("third") == kEngineOkay, "a game restored twice cannot be saved");
	Require(FuzzSupport::ReadFile(GameSession::GetSavePath("again")) == FuzzSupport::ReadFile(GameSession::GetSavePath("third")), "a saved game restored and saved at once changes");
	return (0);
}
