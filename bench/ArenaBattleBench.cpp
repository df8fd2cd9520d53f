#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "game/actors/FighterController.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/ProtonBeamParticleSystem.h"
#include "world/C4World.h"

#include "ArenaHost.h"

using namespace C4;
using namespace ArenaBench;

// The arena under fire: every player launching its weapon's projectiles through the create messages a server sends,
// many projectiles alive at once on a host alone, and a client playing back what a battle's server sent it.

namespace
{
	enum Weapon
	{
		kBattleBlaster,
		kBattlePlasma,
		kBattleGrenade,
		kBattleRocket,
		kBattleProton
	};

	// How often each player launches (frames) and how fast (units per ms), the grenade lobbed a little upward.
	struct WeaponLoad
	{
		int32 interval;
		float speed;
		float lift;         // radians added to the view's altitude
	};

	constexpr WeaponLoad kWeaponLoad[] =
	{
		{15, 0.04F, 0.0F},
		{6, 0.03F, 0.0F},
		{40, 0.012F, 0.3F},
		{50, 0.02F, 0.0F},
		{1, 0.0F, -0.1F}
	};

	void SendCreate(Weapon weapon, int32 index, const Point3D& position, const Vector3D& velocity, int32 shooter)
	{
		switch (weapon)
		{
			case kBattlePlasma: TheMessageMgr->SendMessageAll(CreatePlasmaMessage(index, position, velocity, shooter)); break;
			case kBattleGrenade: TheMessageMgr->SendMessageAll(CreateGrenadeMessage(index, position, velocity, shooter)); break;
			case kBattleRocket: TheMessageMgr->SendMessageAll(CreateRocketMessage(index, position, velocity, shooter)); break;
			default: TheMessageMgr->SendMessageAll(CreateBlastMessage(kCreateBlast, index, position, velocity, shooter)); break;
		}
	}

	Vector3D ViewDirection(float azimuth, float altitude)
	{
		float c = std::cos(altitude);
		return (Vector3D(std::cos(azimuth) * c, std::sin(azimuth) * c, std::sin(altitude)));
	}

	// Every soldier firing one weapon from a fixed seed: a projectile every few frames from in front of its eyes along
	// its view a little scattered, each player in its own phase; or a proton beam each holds and steps every frame.
	class Battle
	{
		public:

			Battle(Weapon w, ArenaHost& h) : weapon(w), host(h), random(7) {}

			// The launches of a frame, before it: what a server decides and sends.
			void Launch(int32 frame)
			{
				World *world = TheWorldMgr->GetWorld();
				const WeaponLoad& load = kWeaponLoad[weapon];
				int32 n = 0;
				for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next(), n++)
				{
					ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
					FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;
					Node *node = (fighter) ? fighter->GetTargetNode() : nullptr;
					if (!node) continue;

					if (weapon == kBattleProton)
					{
						if (static_cast<size_t>(n) >= beams.size()) beams.resize(static_cast<size_t>(n) + 1);
						Link<Node>& beam = beams[static_cast<size_t>(n)];
						if ((!beam) || (beam->GetSuperNode() != node))
						{
							ProtonBeamParticleSystem *system = new ProtonBeamParticleSystem(node, enginePlayer->GetPlayerKey());
							system->SetNodePosition(Point3D(0.5F, 0.0F, 1.4F));
							node->AppendNewSubnode(system);
							beam = system;
						}

						continue;
					}

					if ((frame + n * 7) % load.interval != 0) continue;

					float azimuth = fighter->GetViewAzimuth() + std::uniform_real_distribution<float>(-0.05F, 0.05F)(random);
					float altitude = fighter->GetViewAltitude() + load.lift + std::uniform_real_distribution<float>(-0.1F, 0.1F)(random);
					Vector3D direction = ViewDirection(azimuth, altitude);
					Point3D muzzle = node->GetWorldPosition() + Vector3D(0.0F, 0.0F, 1.4F) + direction * 0.6F;
					int32 index = world->NewControllerIndex();
					if (index != 0) SendCreate(weapon, index, muzzle, direction * load.speed, enginePlayer->GetPlayerKey());
				}
			}

			// The beams' steps of a frame, after it, as each soldier makes them.
			void StepBeams()
			{
				int32 n = 0;
				for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); (enginePlayer) && (static_cast<size_t>(n) < beams.size()); enginePlayer = enginePlayer->Next(), n++)
				{
					ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
					FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;
					Node *beam = beams[static_cast<size_t>(n)];
					if ((fighter) && (beam) && (beam->GetSuperNode() == fighter->GetTargetNode()))
					{
						static_cast<ProtonBeamParticleSystem *>(beam)->UpdateBeam(ViewDirection(fighter->GetViewAzimuth(), fighter->GetViewAltitude() + kWeaponLoad[kBattleProton].lift));
					}
				}
			}

			// One frame of the battle, the timed part in timed.
			template <class Timed> void Frame(int32 frame, Timed timed)
			{
				host.PlayerFrame();
				Launch(frame);
				timed([&]
				{
					TimedServerFrame(host.GetSession());
					if (weapon == kBattleProton) StepBeams();
				});
			}

		private:

			Weapon weapon;
			ArenaHost& host;
			std::mt19937 random;
			std::vector<Link<Node>> beams;
	};

	constexpr int32 kBattleWarmFrames = 300;

	// The arena with N players, each firing the weapon (the first argument of the capture) as Battle says. Counters
	// as ArenaServerFrame's; the frames are timed once the battle has run for five seconds.
	void ArenaServerBattle(benchmark::State& state, Weapon weapon)
	{
		ArenaHost host(static_cast<int32>(state.range(0)), false, true);
		if (!host.Hosted())
		{
			state.SkipWithError("the arena could not be hosted");
			return;
		}

		host.Warm();
		Battle battle(weapon, host);
		int32 frame = 0;
		for (; frame < kBattleWarmFrames; frame++) battle.Frame(frame, [](auto f) { f(); });

		FrameRecord record;
		host.GetTransport().ClearCounts();
		for (auto _ : state) battle.Frame(frame++, [&](auto f) { record.Time(f); });

		record.Report(state, host.GetTransport());
		state.counters["soldiers"] = host.SoldierCount();
		state.counters["controllers"] = TheWorldMgr->GetWorld()->GetControllerList().GetElementCount();
	}

	// Where the k-th of many shots starts: a grid over the hall clear of the pillar, rows of 34 half a unit apart,
	// layers a quarter unit apart from z, so that none starts inside another or in a wall.
	Point3D GridPoint(int32 k, int32 columns, float spacing, float z, float layerHeight, int32 layers)
	{
		int32 column = k % columns;
		int32 row = (k / columns) % columns;
		int32 layer = (k / (columns * columns)) % layers;
		return (Point3D(-8.5F + static_cast<float>(column) * spacing, -8.5F + static_cast<float>(row) * spacing, z + static_cast<float>(layer) * layerHeight));
	}

	bool InPillar(const Point3D& p)
	{
		return ((p.x > -1.3F) && (p.x < 1.3F) && (p.y > 3.7F) && (p.y < 6.3F));
	}

	// The server's frame on its own with its player's soldier, for the cost the counts below add to it.
	double EmptyFrameMedian(ArenaHost& host)
	{
		std::vector<double> time;
		for (int32 frame = 0; frame < 200; frame++)
		{
			host.PlayerFrame();
			auto start = std::chrono::steady_clock::now();
			TimedServerFrame(host.GetSession());
			time.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
		}

		std::sort(time.begin(), time.end());
		return (time[time.size() / 2]);
	}

	// A host alone in the arena, warmed, and its empty frame's median; false, with the benchmark skipped, when the
	// arena could not be hosted.
	bool PrepareLoneHost(benchmark::State& state, ArenaHost& host, double *empty)
	{
		if (!host.Hosted())
		{
			state.SkipWithError("the arena could not be hosted");
			return (false);
		}

		host.Warm();
		*empty = EmptyFrameMedian(host);
		return (true);
	}

	// K slow blaster shots alive at once on a host alone, drifting through the hall's air for less than their
	// lifetime. Counter us_per_projectile: the median frame less the empty one's, over K.
	void ProjectileCount(benchmark::State& state)
	{
		int32 count = static_cast<int32>(state.range(0));
		ArenaHost host(1, false, true);
		double empty = 0.0;
		if (!PrepareLoneHost(state, host, &empty)) return;

		World *world = TheWorldMgr->GetWorld();
		int32 key = TheMessageMgr->GetLocalPlayer()->GetPlayerKey();
		int32 launched = 0;
		for (int32 k = 0; launched < count; k++)
		{
			// 17 columns a unit apart in x, 12 rows in y up to y 2.5 (short of the pillar), 10 layers from z 3.
			Point3D start(-8.5F + static_cast<float>(k % 17), -8.5F + static_cast<float>((k / 17) % 12), 3.0F + static_cast<float>(k / (17 * 12)) * 0.25F);
			if (start.z > 5.6F) break;
			SendCreate(kBattleBlaster, world->NewControllerIndex(), start, Vector3D(0.0004F, 0.0F, 0.0F), key);
			launched++;
		}

		for (int32 frame = 0; frame < 4; frame++)
		{
			host.PlayerFrame();
			host.RunFrame();
		}

		FrameRecord record;
		for (auto _ : state)
		{
			host.PlayerFrame();
			record.Time([&] { TimedServerFrame(host.GetSession()); });
		}

		record.Report(state);
		int32 alive = world->GetControllerList().GetElementCount();
		state.counters["controllers"] = alive;
		state.counters["empty_us"] = empty;
		state.counters["us_per_projectile"] = (state.counters["median_us"] - empty) / static_cast<double>(std::max(launched, 1));
	}

	constexpr int32 kExplosionRound = 60;

	// K blaster shots set off at once against the hall's floor, again every second: each explodes in the frame after
	// it is made, with its sparks, light, sound and scorch, which fade within the round. Counter us_per_explosion:
	// the rounds' time less as many empty frames, over the explosions.
	void ExplosionCount(benchmark::State& state)
	{
		int32 count = static_cast<int32>(state.range(0));
		ArenaHost host(1, false, true);
		double empty = 0.0;
		if (!PrepareLoneHost(state, host, &empty)) return;

		World *world = TheWorldMgr->GetWorld();
		int32 key = TheMessageMgr->GetLocalPlayer()->GetPlayerKey();
		FrameRecord record;
		int32 frame = 0;
		int64 explosions = 0;
		for (auto _ : state)
		{
			host.PlayerFrame();
			if (frame++ % kExplosionRound == 0)
			{
				int32 launched = 0;
				for (int32 k = 0; launched < count; k++)
				{
					Point3D start = GridPoint(k, 34, 0.5F, 0.4F, 0.0F, 1);
					if (InPillar(start)) continue;
					SendCreate(kBattleBlaster, world->NewControllerIndex(), start, Vector3D(0.0F, 0.0F, -0.05F), key);
					launched++;
				}

				explosions += launched;
			}

			record.Time([&] { TimedServerFrame(host.GetSession()); });
		}

		record.Report(state);
		double total = record.Mean() * static_cast<double>(record.GetFrameCount());
		state.counters["empty_us"] = empty;
		state.counters["us_per_explosion"] = (total - empty * static_cast<double>(record.GetFrameCount())) / static_cast<double>(std::max<int64>(explosions, 1));
		state.counters["allocs_per_explosion"] = static_cast<double>(record.GetAllocationCount()) / static_cast<double>(std::max<int64>(explosions, 1));
	}

	constexpr int32 kClientBattleFrames = 1500;

	// A client of the arena with 32 players firing the weapon, playing back what the server sent the first client
	// (recorded from its connection on in a battle run beforehand), frame by frame as it came. The frames are
	// timed from five seconds into the battle. Counters: median, 99th percentile and allocations per frame.
	void ArenaClientBattle(benchmark::State& state, Weapon weapon)
	{
		constexpr int32 kPlayers = 32;
		std::vector<std::vector<uint8>> sent;
		sent.reserve(1 << 16);
		int32 battleStart = 0;
		{
			ArenaHost host(kPlayers, false, true, &sent);
			if (!host.Hosted())
			{
				state.SkipWithError("the arena could not be hosted");
				return;
			}

			host.Warm();
			Battle battle(weapon, host);
			for (int32 frame = 0; frame < kBattleWarmFrames + kClientBattleFrames; frame++)
			{
				if (frame == kBattleWarmFrames)
				{
					battleStart = 0;
					for (const std::vector<uint8>& datagram : sent) battleStart += (datagram.empty()) ? 1 : 0;
				}

				battle.Frame(frame, [](auto f) { f(); });
				sent.emplace_back();
			}

			host.GetTransport().Record(NetworkAddress(), nullptr);
		}

		EngineSettings settings;
		settings.frameTime = kFrameTimeMs;
		settings.randomSeed = 2;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;
		EngineSession session(settings);
		CountingTransport *transport = new CountingTransport;
		TheNetworkMgr->SetTransport(transport);
		std::vector<std::unique_ptr<EntityRegistration>> entities;
		for (Type type : {kControllerBlast, kControllerPlasma, kControllerFireball, kControllerGrenade, kControllerRocket}) entities.push_back(std::make_unique<EntityRegistration>(type, "model/Ball"));

		{
			ArenaApplication application;
			TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
			NetworkAddress server(kLoopbackAddress, 40000);
			if ((TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) || (TheMessageMgr->Connect(server) != kEngineOkay))
			{
				state.SkipWithError("the client could not connect");
			}
			else
			{
				transport->InjectConnect(server, ArenaApplication::kHostProtocol, false);

				// One server frame's datagrams, then the client's frame.
				size_t next = 0;
				int32 serverFrame = 0;
				auto deliver = [&]()
				{
					for (; (next < sent.size()) && (!sent[next].empty()); next++) transport->InjectPacket(server, sent[next].data(), static_cast<uint32>(sent[next].size()));
					next++;
					serverFrame++;
				};

				while ((next < sent.size()) && (serverFrame < battleStart))
				{
					deliver();
					session.RunFrame();
				}

				FrameRecord record;
				for (auto _ : state)
				{
					if (next < sent.size()) deliver();
					record.Time([&] { session.RunFrame(); });
				}

				record.Report(state);
				state.counters["controllers"] = (TheWorldMgr->GetWorld()) ? TheWorldMgr->GetWorld()->GetControllerList().GetElementCount() : 0;
			}

			application.ExitGame(true);
		}

		entities.clear();
		TheNetworkMgr->SetTransport(nullptr);
		delete transport;
	}
}

BENCHMARK_CAPTURE(ArenaServerBattle, blaster, kBattleBlaster)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK_CAPTURE(ArenaServerBattle, plasma, kBattlePlasma)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK_CAPTURE(ArenaServerBattle, grenade, kBattleGrenade)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK_CAPTURE(ArenaServerBattle, rocket, kBattleRocket)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK_CAPTURE(ArenaServerBattle, proton, kBattleProton)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(ProjectileCount)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(ExplosionCount)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK_CAPTURE(ArenaClientBattle, blaster, kBattleBlaster)->Unit(benchmark::kMicrosecond)->Iterations(kClientBattleFrames);
BENCHMARK_CAPTURE(ArenaClientBattle, plasma, kBattlePlasma)->Unit(benchmark::kMicrosecond)->Iterations(kClientBattleFrames);
