#include <benchmark/benchmark.h>

#include <cmath>

#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "network/C4Compression.h"
#include "physics/C4Projectile.h"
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

	// Applies a controller message without fields, as every machine does when one arrives.
	void ApplyPlainMessage(Controller *controller, ControllerMessageType type)
	{
		ControllerMessage *message = controller->ConstructMessage(type);
		if (message) controller->ReceiveMessage(message);
		delete message;
	}

	// Keeps every controller of the scenery world moving, through what the engine offers alone (the module's classes
	// live in its own library): the gate swings back and forth, the door opens whenever it has closed, the fan
	// changes speed, and the pendulum gets its swing from a state message, as a client would. The pickups are
	// collected and come back with their rings, and the lightning bursts, each as their messages would make them.
	void KeepSceneryMoving(int32 frame)
	{
		World *world = TheWorldMgr->GetWorld();
		if (!world) return;

		if (frame % 200 == 100)
		{
			for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
			{
				if (controller->GetControllerType() == 'clct') ApplyPlainMessage(controller, 1);
			}
		}

		if (frame % 200 != 0) return;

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
			else if ((controller->GetControllerType() == 'clct') || (controller->GetControllerType() == 'ltng'))
			{
				ApplyPlainMessage(controller, 0);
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

	// The main menu over the running arena, the pointer passing over its items (each pass lights one and dims the
	// last), as a paused game with a player's hand on the mouse.
	void HoverMainMenu(int32 frame)
	{
		if (frame == 0) TheInputMgr->EndAction(kActionEscape);

		float y = 141.0F + 44.0F + static_cast<float>((frame % 16) * 24);
		TheInterfaceMgr->MoveMouse(Point3D(565.0F, y, 0.0F));
	}

	void VarnuMenuFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Arena", &HoverMainMenu);
	}

	// 64 shots in flight across the arena, each restarted from its muzzle once it has flown 16 units: the collision
	// pass against the level and against one another is their cost. They are the engine's projectiles (the game's
	// live in the module's library), which sweep exactly as the game's do; one in four sinks under gravity and drag,
	// as a grenade in water does.
	constexpr int32 kShotCount = 64;

	void KeepShotsFlying(int32 frame)
	{
		World *world = TheWorldMgr->GetWorld();
		Zone *root = (world) ? world->GetRootNode() : nullptr;
		if (!root) return;

		static ProjectileController *shots[kShotCount];
		if (frame == 0)
		{
			for (int32 k = 0; k < kShotCount; k++)
			{
				float a = static_cast<float>(k) * (K::two_pi / kShotCount);
				Point3D start(std::cos(a) * 2.0F, std::sin(a) * 2.0F, 1.0F + static_cast<float>(k % 4) * 0.25F);
				uint32 flags = (k % 4 == 3) ? (kProjectileGravity | kProjectileDrag) : 0;
				shots[k] = new ProjectileController('bsht', 0.05F, flags, start, Vector3D(std::cos(a) * 0.02F, std::sin(a) * 0.02F, 0.0F));
				Node *node = new Node;
				node->SetNodeFlags(kNodeNonpersistent);
				node->SetNodePosition(start);
				node->SetController(shots[k]);
				root->AppendNewSubnode(node);
			}
		}

		for (int32 k = 0; k < kShotCount; k++)
		{
			ProjectileController *shot = shots[k];
			if (shot->GetPathTime() > 800.0F) shot->RestartPath(shot->GetInitialPosition(), shot->GetInitialVelocity());
		}
	}

	void VarnuArenaShotsFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Arena", &KeepShotsFlying);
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
BENCHMARK(VarnuMenuFrame);
BENCHMARK(VarnuArenaShotsFrame);
BENCHMARK(VarnuSceneryFrame);
BENCHMARK(VarnuNightFrame);
