// Feeds arbitrary world files to the sample modules as they start them: Kelvane loads the world and walks its soldier
// forward, jumping, and Ruvello loads it and flies its spectator camera up, each for a few frames.

#include <cstddef>
#include <cstdint>

#include "interface/C4Input.h"
#include "world/C4World.h"

#include "BallApplication.h"
#include "WalkerApplication.h"
#include "FuzzSupport.h"

using namespace C4;

namespace
{
	constexpr int kFrameCount = 4;

	// The movement actions, of the same types in both modules.
	constexpr Type kActionForward = 'frwd';
	constexpr Type kActionLeft = 'left';
	constexpr Type kActionJump = 'jump';

	template <class T> void Play()
	{
		FuzzSupport::EngineRun run("world");
		T& application = run.Start<T>();
		if (application.LoadWorld("world/Fuzz") != kEngineOkay) return;

		TheInputMgr->BeginAction(kActionForward);
		TheInputMgr->BeginAction(kActionJump);
		run.RunFrames(kFrameCount);
		TheInputMgr->EndAction(kActionJump);
		TheInputMgr->BeginAction(kActionLeft);
		run.RunFrames(kFrameCount);
		application.UnloadWorld();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzSupport::WriteFile(FuzzSupport::GetDataPath("world", "Fuzz.json"), data, size);
	Play<Kelvane::WalkerApplication>();
	Play<Ruvello::BallApplication>();
	return (0);
}
