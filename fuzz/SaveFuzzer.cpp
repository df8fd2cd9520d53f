// Feeds arbitrary saved games to the game's quick load. The check and the restore must agree; a restored game runs a
// few frames and saves again, that save checks, and restoring it, by the engine and by the game's quick load, and
// saving at once writes the same bytes. The projectiles have entities here, as in play, so a save that holds them
// restores them.
// With VARNU_FUZZ_WRITE_SEEDS=<folder>, the first input instead writes seeds there: saves of games in play.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "world/C4World.h"

#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/RocketController.h"
#include "game/world/ArenaPlayer.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 3;

	// Saves of single-player games: the scenery world with the player's soldier and the pumpkin heads, then with a
	// projectile of each kind in flight, then with a grenade gone off, and the night world's rain, mist and stars.
	void WriteSeeds(const std::filesystem::path& folder)
	{
		auto save = [&](const char *name)
		{
			Require(TheArenaApplication->SaveGame(name) == kEngineOkay, "a game for the seeds cannot be saved");
			std::vector<char> bytes = FuzzSupport::ReadFile(GameSession::GetSavePath(name));
			FuzzSupport::WriteFile(folder / (std::string(name) + ".sav"), bytes.data(), bytes.size());
		};

		{
			FuzzSupport::ProjectileGame game;
			Require(game.GetApplication().StartSinglePlayer("world/Scenery") == kEngineOkay, "the scenery world does not start");
			game.RunFrames(2);
			save("scenery");

			World *world = TheWorldMgr->GetWorld();
			const Vector3D velocity(0.004F, 0.0F, 0.0F);
			TheMessageMgr->SendMessageAll(CreateBlastMessage(kCreateBlast, world->NewControllerIndex(), Point3D(3.0F, -4.0F, 2.0F), velocity, kPlayerServer));
			TheMessageMgr->SendMessageAll(CreateGrenadeMessage(world->NewControllerIndex(), Point3D(3.0F, -1.0F, 5.5F), Vector3D(0.003F, 0.0F, 0.001F), kPlayerServer));
			TheMessageMgr->SendMessageAll(CreateRocketMessage(world->NewControllerIndex(), Point3D(3.0F, 0.5F, 2.0F), velocity, kPlayerServer));
			TheMessageMgr->SendMessageAll(CreatePlasmaMessage(world->NewControllerIndex(), Point3D(3.0F, 2.0F, 2.0F), velocity, kPlayerServer));
			TheMessageMgr->SendMessageAll(CreateFireballMessage(world->NewControllerIndex(), Point3D(3.0F, 3.5F, 5.5F), Vector3D(0.003F, 0.0F, 0.0F)));
			game.RunFrames(5);
			save("scenery-projectiles");

			// A grenade that hits the floor at once goes off, leaving its explosion behind.
			TheMessageMgr->SendMessageAll(CreateGrenadeMessage(world->NewControllerIndex(), Point3D(3.0F, -1.0F, 0.3F), Vector3D(0.0F, 0.0F, -0.02F), kPlayerServer));
			game.RunFrames(20);
			save("scenery-explosion");
		}

		FuzzSupport::ProjectileGame game;
		Require(game.GetApplication().StartSinglePlayer("world/Night") == kEngineOkay, "the night world does not start");
		game.RunFrames(10);
		save("night");
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const char *seedFolder = getenv("VARNU_FUZZ_WRITE_SEEDS");
	if (seedFolder)
	{
		WriteSeeds(seedFolder);
		seedFolder = nullptr;
	}

	FuzzSupport::WriteFile(GameSession::GetSavePath("fuzz"), data, size);

	FuzzSupport::ProjectileGame game;
	ArenaApplication& application = game.GetApplication();
	EngineResult check = TheWorldMgr->CheckDeltaWorld("fuzz");
	EngineResult restore = application.RestoreGame("fuzz");
	Require(check == restore, "the check and the restore of a saved game disagree");
	if (restore != kEngineOkay) return (0);

	game.RunFrames(kFrameCount);
	Require(application.SaveGame("again") == kEngineOkay, "a restored game cannot be saved");
	Require(TheWorldMgr->CheckDeltaWorld("again") == kEngineOkay, "the save of a restored game fails its check");

	// What the reader normalises (a name cut at a zero, a countdown read as -1, a normal made unit) is in the second
	// save already, so the check is between the second and the third: the engine's own restore keeps the saved player
	// on the root zone, so what it saves at once is the same save. A rocket's roll and a flying grenade's tumble are
	// not saved, and their restore turns them back to the direction of flight, so with one of them only the third
	// and a fourth save, both made at once after a restore, must agree.
	bool reoriented = false;
	for (const Controller *controller = TheWorldMgr->GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
	{
		Type type = controller->GetControllerType();
		if ((type == kControllerRocket) || ((type == kControllerGrenade) && (!static_cast<const GrenadeController *>(controller)->AtRest()))) reoriented = true;
	}

	Require(TheWorldMgr->RestoreDeltaWorld("again") == kEngineOkay, "the save of a restored game cannot be restored");
	Require(TheWorldMgr->SaveDeltaWorld("third") == kEngineOkay, "a game restored twice cannot be saved");
	if (!reoriented)
	{
		std::vector<char> again = FuzzSupport::ReadFile(GameSession::GetSavePath("again"));
		Require(again == FuzzSupport::ReadFile(GameSession::GetSavePath("third")), "a saved game restored and saved at once changes");

		// The game's own quick load puts the player's soldier back in the world, where Preprocess derives what it
		// derives: saved again at once, it too must write what it restored.
		Require(application.RestoreGame("again") == kEngineOkay, "the save of a restored game cannot be quick loaded");
		Require(application.SaveGame("played") == kEngineOkay, "a quick loaded game cannot be saved");
		Require(again == FuzzSupport::ReadFile(GameSession::GetSavePath("played")), "a saved game quick loaded and saved at once changes");
		return (0);
	}

	Require(TheWorldMgr->RestoreDeltaWorld("third") == kEngineOkay, "a game saved at once after a restore cannot be restored");
	Require(TheWorldMgr->SaveDeltaWorld("fourth") == kEngineOkay, "a game restored three times cannot be saved");
	Require(FuzzSupport::ReadFile(GameSession::GetSavePath("third")) == FuzzSupport::ReadFile(GameSession::GetSavePath("fourth")), "a saved game restored and saved at once changes");
	return (0);
}
