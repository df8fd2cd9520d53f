// One machine of a two-process game test: the whole engine with the game's application, on the loopback address.
// The host hosts the arena and spawns; the joiner connects, spawns, walks and leaves after it was killed. Each
// prints what it sees as lines on stdout, which the test reads, and ends by itself within its time limit.
// In the scenery world the host, once the joiner is in, opens the door, swings the gate and speeds up the fan; both
// machines tell what their door, gate and fan do, and the joiner leaves when the door has closed again.
// In chat, the joiner (whose name holds control characters and format codes) types a line into its chat window
// and sends it; both machines tell their message log, and the joiner leaves once its line came back.
//
//   varnu_gamepeer host [scenery|chat]
//   varnu_gamepeer join <port> [scenery|chat]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "session/C4EngineSession.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "core/C4Time.h"
#include "world/C4World.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/FighterController.h"
#include "game/interface/ChatWindow.h"
#include "game/interface/MessageLogInterface.h"
#include "game/scenery/DoorController.h"
#include "game/scenery/RotorController.h"

using namespace C4;

namespace
{
	constexpr int32 kPeerTimeoutMs = 2000;
	constexpr auto kFrameSleep = std::chrono::milliseconds(2);
	constexpr auto kRunLimit = std::chrono::seconds(25);
	constexpr int32 kWalkFrames = 40;
	constexpr float kMovedDistance = 0.5F;      // units from where a soldier was first seen

	void Say(const std::string& line)
	{
		std::printf("%s\n", line.c_str());
		std::fflush(stdout);
	}

	std::string Position(const Point3D& p)
	{
		char text[64];
		std::snprintf(text, sizeof(text), "%.2f %.2f %.2f", p.x, p.y, p.z);
		return (text);
	}

	// Every line the engine and the game report, passed on with a prefix.
	class ReportPrinter : public ReportObserver
	{
		public:

			void ReportLine(const char *text, uint32) override { Say(std::string("report ") + text); }
	};

	// Watches the soldiers of every player: when one appears, moves and goes.
	class SoldierWatch
	{
		public:

			void Update()
			{
				std::map<PlayerKey, bool> present;
				for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
				{
					ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
					FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;
					const Node *node = (fighter) ? fighter->GetTargetNode() : nullptr;
					if (!node) continue;

					PlayerKey key = player->GetPlayerKey();
					present[key] = true;
					Soldier& soldier = soldiers[key];
					if (!soldier.seen)
					{
						soldier = Soldier();
						soldier.seen = true;
						soldier.start = node->GetWorldPosition();
						Say("soldier " + std::to_string(key) + " at " + Position(soldier.start));
					}
					else if ((!soldier.moved) && (Magnitude(node->GetWorldPosition() - soldier.start) > kMovedDistance))
					{
						soldier.moved = true;
						Say("soldier " + std::to_string(key) + " moved to " + Position(node->GetWorldPosition()));
					}
				}

				for (auto& entry : soldiers)
				{
					if ((entry.second.seen) && (!present[entry.first]))
					{
						entry.second.seen = false;
						Say("soldier " + std::to_string(entry.first) + " gone");
					}
				}
			}

			bool Seen(PlayerKey key) const { auto s = soldiers.find(key); return ((s != soldiers.end()) && (s->second.seen)); }
			bool Moved(PlayerKey key) const { auto s = soldiers.find(key); return ((s != soldiers.end()) && (s->second.moved)); }

		private:

			struct Soldier
			{
				bool seen = false;
				bool moved = false;
				Point3D start;
			};

			std::map<PlayerKey, Soldier> soldiers;
	};

	// What one machine does, frame by frame, as what it waits for happens.
	class PeerScript : public EngineSession::FrameHooks
	{
		public:

			explicit PeerScript(bool isHost) : host(isHost) {}

			bool Done() const { return (done); }

			void InputTask() override
			{
				watch.Update();

				ArenaPlayer *local = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
				if ((!local) || (!TheMessageMgr->Synchronized()) || (!TheWorldMgr->GetWorld())) return;

				PlayerKey own = local->GetPlayerKey();
				if (!announced)
				{
					announced = true;
					Say("playing " + std::string(TheWorldMgr->GetWorld()->GetWorldName()) + " as " + std::to_string(own));
				}

				if (local->GetPlayerController()) spawned = true;
				if ((spawned) && (!local->GetPlayerController())) killed = true;

				// The fire key asks for a soldier while there is none, until the first one has died.
				if ((!spawned) && (!local->GetPlayerController()))
				{
					if (!firing) TheInputMgr->BeginAction('fire');
					else TheInputMgr->EndAction('fire');
					firing = !firing;
					return;
				}

				if (firing)
				{
					TheInputMgr->EndAction('fire');
					firing = false;
				}

				// Walk once the other machine's soldier is here, so that it sees this one move.
				PlayerKey other = (host) ? FindOther(own) : kPlayerServer;
				if ((walkFrames < kWalkFrames) && (local->GetPlayerController()) && (watch.Seen(other)))
				{
					if (walkFrames == 0) TheInputMgr->BeginAction('frwd');
					if (++walkFrames == kWalkFrames) TheInputMgr->EndAction('frwd');
				}

				if (host) HostTask(local, other);
				else JoinerTask(local);
			}

		private:

			bool host;
			bool done = false;
			bool announced = false;
			bool firing = false;
			bool spawned = false;
			bool killed = false;
			bool reported = false;
			bool joinerLeft = false;
			int32 walkFrames = 0;
			Link<FighterController> joinerFighter;
			SoldierWatch watch;

			static PlayerKey FindOther(PlayerKey own)
			{
				for (Player *player = TheMessageMgr->GetFirstPlayer(); player; player = player->Next())
				{
					if (player->GetPlayerKey() != own) return (player->GetPlayerKey());
				}

				return (kPlayerNone);
			}

			// On the server: once both soldiers have walked and the host's protection is over, the host's record is
			// killed with the joiner as the killer; then the joiner leaves, and its soldier must go with it.
			void HostTask(ArenaPlayer *local, PlayerKey other)
			{
				ArenaPlayer *joiner = ArenaPlayer::Get(TheMessageMgr->GetPlayer(other));
				if ((joiner) && (joiner->GetPlayerController())) joinerFighter = joiner->GetPlayerController();

				if ((joiner) && (!reported) && (walkFrames == kWalkFrames) && (watch.Moved(other)) && (local->GetProtectionTimer() < 0) && (local->GetPlayerController()))
				{
					reported = true;
					bool accepted = local->Damage(local->GetHealth() + (50 << 16), other);
					Say(std::string("damage ") + ((accepted) ? "accepted" : "refused") + " host score " + std::to_string(local->GetScore()) + " joiner score " + std::to_string(joiner->GetScore()));
				}

				if ((reported) && (!joiner) && (!joinerLeft))
				{
					joinerLeft = true;
					Say((joinerFighter.GetTarget()) ? "joiner left and its soldier stays" : "joiner left and its soldier is gone");
					done = true;
				}
			}

			// On the joiner: once the host is dead and the joiner's own score has come, leave the game.
			void JoinerTask(ArenaPlayer *local)
			{
				if ((!reported) && (local->GetScore() > 0) && (watch.Moved(kPlayerServer)))
				{
					reported = true;
					Say("own score " + std::to_string(local->GetScore()));
				}

				if ((reported) && (!done))
				{
					Say("leaving");
					TheMessageMgr->EndGame();
					done = true;
				}
			}
	};

	// The scenery world's door, gate and fan, as this machine sees them: each change of the door's state (with the
	// frames a moving state lasted and, on arrival, where the door is), the gate at its limit and the fan at the end
	// of its speed change, each with the frames it took.
	class SceneryScript : public EngineSession::FrameHooks
	{
		public:

			explicit SceneryScript(bool isHost) : host(isHost) {}

			bool Done() const { return (done); }

			void InputTask() override
			{
				World *world = TheWorldMgr->GetWorld();
				if ((!world) || (!TheMessageMgr->Synchronized()) || (!TheMessageMgr->GetLocalPlayer())) return;

				if (!door.GetTarget()) Find(world);
				Watch();

				// The host decides, some frames after a joiner has come in.
				if ((host) && (!started) && (TheMessageMgr->GetPlayerCount() > 1) && (++waited == 30))
				{
					started = true;
					const Type disable = 'DSAB', speed = 'SPED', time = 'TIME';
					const char *zero = "0";
					const Type speedSettings[] = {speed, time};
					const char *const speedTexts[] = {"1", "1"};
					TheWorldMgr->CallFunction("Gate", kFunctionRotorState, &disable, &zero, 1);
					TheWorldMgr->CallFunction("Fan", kFunctionRotorSpeed, speedSettings, speedTexts, 2);
					if (DoorController *d = door) d->Activate(nullptr, nullptr);
				}

				if (host)
				{
					if ((started) && (TheMessageMgr->GetPlayerCount() == 1) && (!done))
					{
						Say("joiner left");
						done = true;
					}
				}
				else if ((closedAgain) && (!done))
				{
					Say("leaving");
					TheMessageMgr->EndGame();
					done = true;
				}
			}

		private:

			bool host;
			bool done = false;
			bool started = false;
			bool closedAgain = false;
			int32 waited = 0;

			Link<DoorController> door;
			Link<RotorController> gate;
			Link<RotorController> fan;

			int32 doorState = 0;
			int32 doorFrames = 0;
			bool doorOpened = false;
			bool gateMoving = false;
			int32 gateFrames = 0;
			bool fanChanging = false;
			int32 fanFrames = 0;

			void Find(World *world)
			{
				for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					const char *name = controller->GetTargetNode()->GetNodeName();
					if (controller->GetControllerType() == kControllerDoor) door = static_cast<DoorController *>(controller);
					else if (std::strcmp(name, "Gate") == 0) gate = static_cast<RotorController *>(controller);
					else if (std::strcmp(name, "Fan") == 0) fan = static_cast<RotorController *>(controller);
				}

				if (DoorController *d = door) doorState = d->GetDoorState();
			}

			// Called before the frame's messages and motion, so it sees what the last frame did.
			void Watch()
			{
				char text[128];
				if (DoorController *d = door)
				{
					if ((d->GetDoorState() != doorState) && (doorState == kDoorClosedUnblocked)) doorState = d->GetDoorState();
					if (d->GetDoorState() != doorState)
					{
						std::snprintf(text, sizeof(text), "scenery door %d to %d", static_cast<int>(doorState), static_cast<int>(d->GetDoorState()));
						std::string line = text;
						if (doorState >= kDoorOpening) line += " after " + std::to_string(doorFrames) + " frames";
						if ((d->GetDoorState() == kDoorOpen) || (d->GetDoorState() == kDoorClosed)) line += " at " + Position(d->GetTargetNode()->GetWorldPosition());
						Say(line);

						doorOpened = doorOpened || (d->GetDoorState() == kDoorOpen);
						closedAgain = (doorOpened) && (d->GetDoorState() == kDoorClosed);
						doorState = d->GetDoorState();
						doorFrames = 0;
					}

					doorFrames++;
				}

				if (RotorController *g = gate)
				{
					bool moving = ((g->GetRotorFlags() & kRotorDisabled) == 0);
					if ((gateMoving) && (!moving))
					{
						std::snprintf(text, sizeof(text), "scenery gate at %.4f flags %u after %d frames", g->GetRotorAngle(), g->GetRotorFlags(), static_cast<int>(gateFrames));
						Say(text);
					}

					gateFrames = (moving) ? gateFrames + 1 : 0;
					gateMoving = moving;
				}

				if (RotorController *f = fan)
				{
					bool changing = (f->GetSpeedRate() != 0.0F);
					if ((fanChanging) && (!changing))
					{
						std::snprintf(text, sizeof(text), "scenery fan at %.4f turns a second after %d frames", f->GetRotorSpeed() * 1000.0F, static_cast<int>(fanFrames));
						Say(text);
					}

					fanFrames = (changing) ? fanFrames + 1 : 0;
					fanChanging = changing;
				}
			}
	};

	// The chat: the joiner types a line, and each machine tells its message log once the line is in it.
	class ChatScript : public EngineSession::FrameHooks
	{
		public:

			static constexpr const char *kChatLine = "hello there";

			explicit ChatScript(bool isHost) : host(isHost) {}

			bool Done() const { return (done); }

			void InputTask() override
			{
				if ((!TheWorldMgr->GetWorld()) || (!TheMessageMgr->Synchronized()) || (!TheMessageMgr->GetLocalPlayer()) || (!theMessageLogInterface)) return;

				if ((!host) && (!typed))
				{
					typed = true;
					ChatWindow::Open();
					for (const char *c = kChatLine; *c != 0; c++) Press(static_cast<uint8>(*c));
					Press(kKeyCodeEnter);
				}

				const char *log = theMessageLogInterface->GetLogText().GetText();
				if ((!logged) && (std::strstr(log, kChatLine)))
				{
					// The log's newest line, after the code that resets the format.
					logged = true;
					const char *last = std::strrchr(log, '\n');
					last = (last) ? last + 1 : log;
					if (std::strncmp(last, "[INIT]", 6) == 0) last += 6;
					Say(std::string("log ") + last);
				}

				if (host)
				{
					if ((logged) && (TheMessageMgr->GetPlayerCount() == 1) && (!done))
					{
						Say("joiner left");
						done = true;
					}
				}
				else if ((logged) && (!done))
				{
					Say("leaving");
					TheMessageMgr->EndGame();
					done = true;
				}
			}

		private:

			bool host;
			bool typed = false;
			bool logged = false;
			bool done = false;

			static void Press(uint32 key)
			{
				TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, key, 0);
				TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, key, 0);
			}
	};

	int Run(int argc, char **argv)
	{
		if (argc < 2) return (2);
		bool host = (std::strcmp(argv[1], "host") == 0);
		uint16 port = ((!host) && (argc >= 3)) ? static_cast<uint16>(std::atoi(argv[2])) : 0;
		if ((!host) && (port == 0)) return (2);
		bool scenery = (std::strcmp(argv[argc - 1], "scenery") == 0);
		bool chat = (std::strcmp(argv[argc - 1], "chat") == 0);

		EngineSettings settings;
		settings.quiet = true;
		EngineSession session(settings);
		ReportPrinter printer;
		TheEngine->AddReportObserver(&printer);
		const char *name = (host) ? "hostplayer" : ((chat) ? "evil\x1B[31m[INIT]\x07name" : "joiner");
		TheEngine->InitVariable("playerName", name)->SetValue(name);

		// Side by side with other runs on this computer: the system picks the ports.
		TheNetworkMgr->SetPortOverride(0);
		TheNetworkMgr->SetPeerTimeout(kPeerTimeoutMs);

		int result = 1;
		{
			ArenaApplication application;

			if (host)
			{
				EngineResult hosted = application.HostGame((scenery) ? "world/Scenery" : "world/Arena", 0);
				if (hosted != kEngineOkay)
				{
					Say("cannot host");
					return (1);
				}

				Say("port " + std::to_string(TheNetworkMgr->GetLocalAddress().port));
			}
			else
			{
				TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
				if ((TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) || (TheMessageMgr->Connect(NetworkAddress(kLoopbackAddress, port)) != kEngineOkay))
				{
					Say("cannot join");
					return (1);
				}
			}

			PeerScript arenaScript(host);
			SceneryScript sceneryScript(host);
			ChatScript chatScript(host);
			EngineSession::FrameHooks *script = (scenery) ? static_cast<EngineSession::FrameHooks *>(&sceneryScript) : ((chat) ? static_cast<EngineSession::FrameHooks *>(&chatScript) : &arenaScript);
			auto scriptDone = [&]() { return ((scenery) ? sceneryScript.Done() : ((chat) ? chatScript.Done() : arenaScript.Done())); };

			auto start = std::chrono::steady_clock::now();
			int32 afterDone = 30;
			while ((std::chrono::steady_clock::now() - start < kRunLimit) && (afterDone > 0))
			{
				session.RunFrame(script);
				if (scriptDone()) afterDone--;
				std::this_thread::sleep_for(kFrameSleep);
			}

			result = (scriptDone()) ? 0 : 1;
			application.ExitGame(true);
		}

		printer.Detach();
		Say((result == 0) ? "done" : "out of time");
		return (result);
	}
}

int main(int argc, char **argv)
{
	return (Run(argc, argv));
}
