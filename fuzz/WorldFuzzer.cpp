// Feeds arbitrary world files to the game as a player starts them: the world is loaded with the soldier spawned,
// runs a few frames with the soldier walking and jumping, is saved, checked and restored, and runs again. A world
// that saves must check and restore, and the restored world must save again.

#include <cstddef>
#include <cstdint>

#include "interface/C4Input.h"
#include "world/C4World.h"

#include "game/world/ArenaActions.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzSupport::WriteFile(FuzzSupport::GetDataPath("world", "Fuzz.json"), data, size);

	FuzzSupport::GameSession game("world");
	ArenaApplication& application = game.GetApplication();
	if (application.StartSinglePlayer("world/Fuzz") != kEngineOkay) return (0);

	TheInputMgr->BeginAction(kActionForward);
	TheInputMgr->BeginAction(kActionJump);
	game.RunFrames(kFrameCount);
	TheInputMgr->EndAction(kActionJump);

	World *world = TheWorldMgr->GetWorld();
	if ((!world) || (application.SaveGame("fuzz") != kEngineOkay)) return (0);

	Require(TheWorldMgr->CheckDeltaWorld("fuzz") == kEngineOkay, "a world that saved fails the check of its save");
	Require(application.RestoreGame("fuzz") == kEngineOkay, "a world that saved cannot be restored");
	game.RunFrames(kFrameCount);
	Require(application.SaveGame("again") == kEngineOkay, "a restored world cannot be saved");
	Require(TheWorldMgr->CheckDeltaWorld("again") == kEngineOkay, "the save of a restored world fails its check");
	return (0);
}
