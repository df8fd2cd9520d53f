#include <benchmark/benchmark.h>


#include "network/C4Compression.h"
#include "network/C4ControllerMessage.h"
#include "session/C4EngineSession.h"
#include "world/C4World.h"

using namespace C4;

namespace
{
	using FrameProc = void (int32 frame);

	// Whole engine frames of a module in its bundled world: the per-frame cost that every later change adds to. A
	// frame procedure, when given, runs before each frame, as a script would.
	void RunModuleFrames(benchmark::State& state, const char *module, const char *world, FrameProc *frameProc = nullptr)
	{
		EngineSettings settings;
		settings.randomSeed = 1;
		settings.moduleFolder = VARNU_BIN_DIR;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;

		EngineSession session(settings);
		if ((session.LoadModule(module) != kEngineOkay) || (session.LoadWorld(world) != kEngineOkay))
		{
			state.SkipWithError("module or world did not load");
			return;
		}

		int32 frame = 0;
		for (auto _ : state)
		{
			if (frameProc) (*frameProc)(frame++);

			session.RunFrame();
		}

		session.UnloadModule();
	}

	void RuvelloFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Ruvello", "world/Ruvello");
	}

	void KelvaneFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Kelvane", "world/Kelvane");
	}

	void VarnuArenaFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Arena");
	}

	// Keeps every controller of the scenery world moving, through what the engine offers alone (the module's classes
	// live in its own library): the gate swings back and forth, the door opens whenever it has closed, the fan
	// changes speed, and the pendulum gets its swing from a state message, as a client would.
	void KeepSceneryMoving(int32 frame)
	{
		World *world = TheWorldMgr->GetWorld();
		if ((!world) || (frame % 200 != 0)) return;

		const Type state[] = {'DSAB', 'RVRS'};
		const char *const stateTexts[] = {"0", ((frame / 200) % 2 != 0) ? "1" : "0"};
		const Type speed[] = {'SPED', 'TIME'};
		const char *const speedTexts[] = {((frame / 200) % 2 != 0) ? "0.5" : "2", "2"};
		TheWorldMgr->CallFunction("Gate", 'stat', state, stateTexts, 2);
		TheWorldMgr->CallFunction("Fan", 'crot', speed, speedTexts, 2);

		for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			if (controller->GetControllerType() == 'door')
			{
				controller->Activate(nullptr, nullptr);
			}
			else if ((controller->GetControllerType() == 'pend') && (frame == 0))
			{
				// Phases (0, 1) and amplitudes (0.3, 0.2) radians, as the wire carries them.
				const uint8 bytes[16] = {0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3E, 0x99, 0x99, 0x9A, 0x3E, 0x4C, 0xCC, 0xCD};
				ControllerMessage *message = controller->ConstructMessage(0);
				Decompressor data(bytes, sizeof(bytes));
				if ((message) && (message->Decompress(data))) controller->ReceiveMessage(message);
				delete message;
			}
		}
	}

	void VarnuSceneryFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Scenery", &KeepSceneryMoving);
	}

	// The night world: a full sky of stars, dripping water, mist, a splash, rain and burning rain with its flames,
	// every one of them drawn and emitting each frame.
	void VarnuNightFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Night");
	}
}

BENCHMARK(RuvelloFrame);
BENCHMARK(KelvaneFrame);
BENCHMARK(VarnuArenaFrame);
BENCHMARK(VarnuSceneryFrame);
BENCHMARK(VarnuNightFrame);
