// The application object: what it registers with the engine and takes back, its configuration variables and
// observers, the focal length, and the display and escape procedures.

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "network/C4Messages.h"
#include "world/C4Registration.h"
#include "effects/C4Sound.h"
#include "world/C4World.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/MainMenuWindow.h"

using namespace C4;

namespace
{
	using ArenaApplicationTest = TestSupport::EngineTest;

	// An empty procedure whose address is all that counts: the lifecycle test installs it as an
	// earlier owner's escape procedure, then checks that the application replaces it and later
	// puts it back.
	void TestEscape(void *)
	{
	}

	// What the engine holds that a module registers, in list order.
	struct EngineState
	{
		std::vector<Type> entities;
		// Stored as the four-character type, a space and the name, such as "spwn Spawn Point", so
		// one string comparison checks both. The sound groups use the same form.
		std::vector<std::string> locators;
		std::vector<std::string> commands;
		std::vector<Type> actions;
		std::vector<std::string> groups;
		// Observer count by variable name. A map rather than a list, because variables outlive the
		// application and have to be looked up one by one afterwards.
		std::map<std::string, int> observers;
		InputMgr::EscapeProc *escapeProc = nullptr;
		void *escapeCookie = nullptr;
		WorldMgr::WorldConstructorProc *worldConstructor = nullptr;
		// Kept as a bare pointer, unlike the copied names above. It may be followed while the
		// application that made the group lives; after that it is only compared with null.
		SoundGroup *soundGroup = nullptr;

		// Walks the engine's lists and copies types and names out, so a snapshot stays comparable
		// after the registrations it was taken from have been destroyed.
		static EngineState Take()
		{
			EngineState state;
			for (const EntityRegistration *r = EntityRegistration::GetRegistrationList().First(); r; r = r->Next()) state.entities.push_back(r->GetEntityType());
			for (const LocatorRegistration *r = LocatorRegistration::GetRegistrationList().First(); r; r = r->Next())
			{
				char text[5];
				state.locators.push_back(std::string(TypeToText(r->GetLocatorType(), text)) + " " + r->GetLocatorName());
			}

			for (const Command *c = TheEngine->GetCommandList().First(); c; c = c->Next()) state.commands.push_back(c->GetName());
			for (const Action *a = TheInputMgr->GetActionList().First(); a; a = a->Next()) state.actions.push_back(a->GetActionType());
			for (const SoundGroup *g = TheSoundMgr->GetSoundGroupList().First(); g; g = g->Next())
			{
				char text[5];
				state.groups.push_back(std::string(TypeToText(g->GetGroupType(), text)) + " " + g->GetGroupName());
			}

			for (const Variable *v = TheEngine->GetVariableList().First(); v; v = v->Next()) state.observers[v->GetName()] = v->GetObserverList().GetElementCount();
			state.escapeProc = TheInputMgr->GetEscapeProc();
			state.escapeCookie = TheInputMgr->GetEscapeCookie();
			state.worldConstructor = TheWorldMgr->GetWorldConstructor();
			state.soundGroup = TheSoundMgr->GetSoundGroup();
			return (state);
		}
	};

	// The first vector comes by value, so the "before" snapshot is untouched and serves both
	// rounds. T is deduced from it alone, which lets callers pass a plain braced list as the
	// second argument. Comparing against the result demands that the module's entries follow the
	// existing ones, in this order and with nothing extra.
	template <class T> std::vector<T> Joined(std::vector<T> a, const std::vector<T>& b)
	{
		a.insert(a.end(), b.begin(), b.end());
		return (a);
	}

	// The game's variables with their defaults, and whether the application watches each.
	struct GameVariable
	{
		const char *name;
		const char *value;
		// True expects exactly one observer while the application lives, false expects none.
		bool observed;
	};

	const GameVariable gameVariables[] =
	{
		{"fov", "60", true}, {"weaponSwitch", "1", false}, {"weaponBetterSwitch", "1", false}, {"weaponAmmoSwitch", "1", false},
		{"chatOpen", "1", false}, {"speedTimer", "5", false}, {"crossType", "2", true}, {"crossColor", "FFFFFF", true},
		{"crossSize", "1", true}, {"volumeEffects", "100", true}, {"volumeMusic", "100", true}
	};

	// Searches the engine's list by type and gives null when no such group is registered. The
	// group is not the caller's to delete, and the pointer is of no use once the application that
	// registered it is gone.
	const SoundGroup *FindGroup(Type type)
	{
		for (const SoundGroup *group = TheSoundMgr->GetSoundGroupList().First(); group; group = group->Next())
		{
			if (group->GetGroupType() == type) return (group);
		}

		return (nullptr);
	}
}

// Loads the game as a module, builds and deletes its application twice, and compares snapshots of
// the engine taken before, during and after. Whole lists are compared, so a forgotten, surplus or
// reordered registration fails as well as a missing one.
TEST_F(ArenaApplicationTest, ModuleLifecycleRegistersEverythingAndTakesItBack)
{
	int escapeCookie = 0;
	// Installed before the first snapshot, so the application has a known procedure and cookie to
	// restore. The cookie's address is its identity; the value is never read.
	TheInputMgr->SetEscapeProc(&TestEscape, &escapeCookie);

	// RTLD_NOW resolves the module's functions here, so an unresolved one fails at the load with a
	// dlerror text instead of in the middle of a round.
	void *library = dlopen(TestSupport::GetModulePath("Varnu").c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(library, nullptr) << dlerror();
	ApplicationConstructor construct = reinterpret_cast<ApplicationConstructor>(dlsym(library, "ConstructApplication"));
	// The symbol is itself a pointer variable, so dlsym yields the address of that pointer.
	// Reading through it shows the module's current value: the application during a round, null
	// after the deletion.
	void **modulePointer = static_cast<void **>(dlsym(library, "TheArenaApplication"));
	ASSERT_NE(construct, nullptr);
	ASSERT_NE(modulePointer, nullptr);

	// Taken after the library is loaded, so anything the load itself adds belongs to the baseline
	// and is not expected to vanish with the application.
	const EngineState before = EngineState::Take();

	// Twice in one life of the library: nothing of the first application may be left for the second to trip on.
	for (int round = 0; round < 2; round++)
	{
		SCOPED_TRACE(round);

		Application *application = (*construct)();
		ASSERT_NE(application, nullptr);
		EXPECT_EQ(TheApplication, application);
		// The cast to the derived class comes first because a base subobject may lie at another
		// address than the whole object; converting straight to void * could compare the wrong
		// one.
		EXPECT_EQ(*modulePointer, static_cast<void *>(static_cast<ArenaApplication *>(application)));

		const EngineState during = EngineState::Take();
		EXPECT_EQ(during.entities, Joined(before.entities, {'bstr', 'sold', 'spdb'}));
		EXPECT_EQ(during.locators, Joined(before.locators, {"spwn Spawn Point", "spec Spectator Start", "bnch Benchmark Path", "cent Pendulum Centre", "axis Rotor Axis", "mass Pendulum Mass", "fire Torch Flame"}));
		EXPECT_EQ(during.commands, Joined(before.commands, {"save", "restore", "bench"}));
		EXPECT_EQ(during.actions, Joined(before.actions, {'frwd', 'bkwd', 'left', 'rght', 'jump', 'down', 'fire', 'trig', 'blst', 'gren', 'rock', 'plas', 'cann', 'next', 'prev', 'lite', 'camr', 'scor', 'load', 'save', 'mess'}));
		EXPECT_EQ(during.groups, Joined(before.groups, {"efct Effects", "musi Music"}));
		ASSERT_NE(during.soundGroup, nullptr);
		EXPECT_STREQ(during.soundGroup->GetGroupName(), "Effects");
		EXPECT_NE(during.escapeProc, &TestEscape);
		EXPECT_NE(during.worldConstructor, nullptr);

		const EntityRegistration *blaster = EntityRegistration::Find('bstr');
		const EntityRegistration *soldier = EntityRegistration::Find('sold');
		const EntityRegistration *speedBoost = EntityRegistration::Find('spdb');
		ASSERT_TRUE((blaster) && (soldier) && (speedBoost));
		EXPECT_STREQ(blaster->GetModelName(), "model/Blaster/Blaster");
		EXPECT_EQ(blaster->GetEntityFlags(), 3U);
		EXPECT_EQ(blaster->GetControllerType(), 0U);
		EXPECT_FLOAT_EQ(blaster->GetEntityParameter(0), 0.4F);
		EXPECT_FLOAT_EQ(blaster->GetEntityParameter(1), 0.25F);
		EXPECT_FLOAT_EQ(blaster->GetEntityParameter(2), 0.25F);
		EXPECT_STREQ(soldier->GetModelName(), "model/Soldier/Soldier");
		EXPECT_EQ(soldier->GetEntityFlags(), 3U);
		EXPECT_FLOAT_EQ(soldier->GetEntityParameter(0), 0.25F);
		EXPECT_STREQ(speedBoost->GetModelName(), "model/Powerup/SpdBoost");
		EXPECT_EQ(speedBoost->GetEntityFlags(), 1U);
		EXPECT_EQ(speedBoost->GetControllerType(), Type('clct'));

		for (const GameVariable& v : gameVariables)
		{
			const Variable *variable = TheEngine->GetVariable(v.name);
			ASSERT_NE(variable, nullptr) << v.name;
			EXPECT_STREQ(variable->GetValue(), v.value) << v.name;
			EXPECT_EQ(variable->GetVariableFlags(), 2U) << v.name;
			EXPECT_EQ(during.observers.at(v.name), (v.observed) ? 1 : 0) << v.name;
		}

		// The game's player records and worlds, and the crosshair in the heads-up list.
		TheMessageMgr->BeginSinglePlayerGame();
		EXPECT_NE(dynamic_cast<ArenaPlayer *>(TheMessageMgr->GetLocalPlayer()), nullptr);
		EXPECT_EQ(static_cast<ArenaApplication *>(application)->GetHudRenderList()->GetElementCount(), 1);

		// Deleted with the single-player game still running, so the destructor has to end the game
		// as well as take back the registrations. The player count below checks that.
		delete application;

		const EngineState after = EngineState::Take();
		EXPECT_EQ(after.entities, before.entities);
		EXPECT_EQ(after.locators, before.locators);
		EXPECT_EQ(after.commands, before.commands);
		EXPECT_EQ(after.actions, before.actions);
		EXPECT_EQ(after.groups, before.groups);
		EXPECT_EQ(after.soundGroup, nullptr);
		EXPECT_EQ(after.escapeProc, &TestEscape);
		EXPECT_EQ(after.escapeCookie, &escapeCookie);
		EXPECT_EQ(after.worldConstructor, nullptr);
		EXPECT_EQ(*modulePointer, nullptr);
		EXPECT_EQ(TheApplication, nullptr);

		// The variables stay (the configuration keeps them), but nothing of the game watches them any more.
		for (const auto& entry : after.observers)
		{
			// A variable that the application created is missing from the first snapshot, so it
			// must end with no observers: "fov" goes from 1 during the round to 0. One that
			// existed earlier must return to its old count.
			int expected = (before.observers.count(entry.first)) ? before.observers.at(entry.first) : 0;
			EXPECT_EQ(entry.second, expected) << entry.first;
		}

		EXPECT_EQ(TheMessageMgr->GetPlayerCount(), 0) << "the game ended with the application";
		// A game started now must get a player that is not an ArenaPlayer, which shows that the
		// engine no longer builds players through the deleted application. Ending it leaves no
		// game for the next round.
		TheMessageMgr->BeginSinglePlayerGame();
		EXPECT_EQ(dynamic_cast<ArenaPlayer *>(TheMessageMgr->GetLocalPlayer()), nullptr);
		TheMessageMgr->EndGame();
	}

	// Closed after the last deletion, because the application's code, its destructor included,
	// lives in the library.
	dlclose(library);
}

// The focal length is 1 / tan(fov / 2), with the angle held to 45 through 90 degrees: "30" counts
// as 45 and gives about 2.414, "120" counts as 90 and gives 1, and "60" passes unchanged and gives
// about 1.732. The function is static and reads the variable, so no application is needed.
TEST_F(ArenaApplicationTest, FocalLengthFollowsFieldOfViewWithinItsLimits)
{
	struct Case
	{
		const char *fov;
		float degrees;
	};

	// "abc" follows "120" on purpose of the check: text without a number must give the lower limit
	// of 45, which could not be mistaken for the 90 left by the case before it.
	const Case cases[] = {{"30", 45.0F}, {"120", 90.0F}, {"abc", 45.0F}, {"90", 90.0F}, {"60", 60.0F}, {"", 45.0F}};
	Variable *fov = TheEngine->InitVariable("fov", "60", kVariablePermanent);
	for (const Case& c : cases)
	{
		fov->SetValue(c.fov);
		EXPECT_NEAR(ArenaApplication::GetFocalLength(), 1.0F / std::tan(c.degrees * K::radians * 0.5F), 1.0e-5F) << '"' << c.fov << '"';
	}

	fov->SetValue("90");
	EXPECT_NEAR(ArenaApplication::GetFocalLength(), 1.0F, 1.0e-6F);
}

TEST_F(ArenaApplicationTest, ConfigurationReadBeforeConstructionIsKept)
{
	// The process number keeps test runs going on at the same time out of each other's folder.
	std::filesystem::path folder = std::filesystem::temp_directory_path() / ("varnu-config-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder / "Engine");
	{
		// The enclosing block closes the stream, so the text is on disk before ReadVariables opens
		// the file.
		std::ofstream file(folder / "Engine" / "variables.cfg");
		file << "volumeMusic \"40\"\ncrossType \"5\"\nfov \"75\"\n";
	}

	TheEngine->SetUserFolder(folder.c_str());
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);

	{
		// Built after the variables are read, so its own defaults, such as 100 for the music
		// volume, must give way to the values from the file. The block destroys it before the file
		// is examined.
		ArenaApplication application;

		// The observers ran once inside InitVariable with the configured values.
		ASSERT_NE(FindGroup(kSoundGroupMusic), nullptr);
		EXPECT_FLOAT_EQ(FindGroup(kSoundGroupMusic)->GetVolume(), 0.4F);
		// The file does not mention this volume, so it takes the default of 100, which is a group
		// volume of 1.0; the configured 40 above becomes 0.4.
		EXPECT_FLOAT_EQ(FindGroup(kSoundGroupEffects)->GetVolume(), 1.0F);
		EXPECT_EQ(application.GetCrosshair()->GetCrossType(), 5);
		EXPECT_STREQ(TheEngine->GetVariable("volumeMusic")->GetValue(), "40");
		EXPECT_EQ(TheEngine->GetVariable("volumeMusic")->GetVariableFlags(), 2U);

		// Volume changes reach the groups while the application runs.
		TheEngine->GetVariable("volumeEffects")->SetValue("25");
		EXPECT_FLOAT_EQ(FindGroup(kSoundGroupEffects)->GetVolume(), 0.25F);

		// And what the settings write goes back to the same file.
		ASSERT_EQ(TheEngine->WriteVariables("Engine/variables"), kEngineOkay);
	}

	std::ifstream file(folder / "Engine" / "variables.cfg");
	// The extra parentheses around the first argument keep this from being parsed as the
	// declaration of a function.
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("volumeEffects \"25\""), std::string::npos);
	EXPECT_NE(text.find("volumeMusic \"40\""), std::string::npos);
	std::filesystem::remove_all(folder);
}

TEST_F(ArenaApplicationTest, FieldOfViewResizesTheCrosshairAndTheWorldCameras)
{
	ArenaApplication application;
	// Points at the crosshair's live vertices, so the checks after each change of the variable
	// read the new positions without fetching them again.
	const Point3D *quad = application.GetCrosshair()->GetVertexPositions();
	// The quad lies at a distance equal to the focal length f. Projection scales x by f / f, so a
	// half width of 0.03 covers the same part of the screen at any field of view: z follows the
	// variable while x must not.
	EXPECT_NEAR(quad[0].z, -ArenaApplication::GetFocalLength(), 1.0e-6F);
	EXPECT_NEAR(quad[2].x, 0.03F, 1.0e-6F);

	// Without a world only the crosshair follows.
	TheEngine->GetVariable("fov")->SetValue("90");
	EXPECT_NEAR(quad[0].z, -1.0F, 1.0e-6F);
	EXPECT_NEAR(quad[2].x, 0.03F, 1.0e-6F);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);

	// With one, its cameras follow too.
	ASSERT_EQ(application.LoadWorld("world/Arena"), kEngineOkay);
	ArenaWorld *world = dynamic_cast<ArenaWorld *>(TheWorldMgr->GetWorld());
	ASSERT_NE(world, nullptr);
	// The variable was set to 90 before this world existed, so the camera must pick the value up
	// when the world is loaded, not only from the observer.
	EXPECT_NEAR(world->GetSpectatorCamera()->GetFocalLength(), 1.0F, 1.0e-6F);

	TheEngine->GetVariable("fov")->SetValue("45");
	// Half of 45 degrees is 22.5, which gives a focal length of about 2.414.
	float focal = 1.0F / std::tan(22.5F * K::radians);
	EXPECT_NEAR(world->GetSpectatorCamera()->GetFocalLength(), focal, 1.0e-5F);
	EXPECT_NEAR(world->GetEyeCamera()->GetFocalLength(), focal, 1.0e-5F);
	EXPECT_NEAR(world->GetTrailingCamera()->GetFocalLength(), focal, 1.0e-5F);
	EXPECT_NEAR(quad[0].z, -focal, 1.0e-5F);

	application.UnloadWorld();
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_EQ(TheMessageMgr->GetPlayerCount(), 0);
}

TEST_F(ArenaApplicationTest, CrosshairFollowsItsVariables)
{
	ArenaApplication application;
	CrosshairRenderable *crosshair = application.GetCrosshair();
	const Point2D *texcoord = crosshair->GetTexcoords();
	const Point3D *quad = crosshair->GetVertexPositions();

	// The default type 2 is column 2 of row 0.
	EXPECT_EQ(crosshair->GetCrossType(), 2);
	EXPECT_NEAR(texcoord[0].x, 0.5F + 1.0F / 128.0F, 1.0e-6F);

	struct TypeCase
	{
		const char *text;
		int32 type;
		float u0, v0, u1, v1;
	};

	// The texture is a grid of 4 columns and 8 rows, and the first corner is inset by 1/128 across
	// and 1/256 down. Type 5 is column 1 of row 1: u runs from 0.25 + 0.0078125 to 0.5 and v from
	// 0.125 + 0.00390625 to 0.25. Types are held to 0 through 31.
	const TypeCase types[] =
	{
		{"5", 5, 0.2578125F, 0.12890625F, 0.5F, 0.25F},
		{"31", 31, 0.7578125F, 0.87890625F, 1.0F, 1.0F},
		{"99", 31, 0.7578125F, 0.87890625F, 1.0F, 1.0F},       // no such cell: the last one
		{"-4", 0, 0.0078125F, 0.00390625F, 0.25F, 0.125F}
	};

	for (const TypeCase& c : types)
	{
		TheEngine->GetVariable("crossType")->SetValue(c.text);
		EXPECT_EQ(crosshair->GetCrossType(), c.type) << c.text;
		EXPECT_FLOAT_EQ(texcoord[0].x, c.u0) << c.text;
		EXPECT_FLOAT_EQ(texcoord[0].y, c.v0) << c.text;
		EXPECT_FLOAT_EQ(texcoord[2].x, c.u1) << c.text;
		EXPECT_FLOAT_EQ(texcoord[2].y, c.v1) << c.text;
	}

	// Pairs of the variable's text and the expected half width, which is 0.02 + 0.01 * size: 8
	// gives 0.1. Text that is no number counts as 0, and it follows "8" so that a kept old size
	// would show.
	const char *sizes[][2] = {{"0", "0.02"}, {"8", "0.1"}, {"junk", "0.02"}};
	for (const auto& size : sizes)
	{
		TheEngine->GetVariable("crossSize")->SetValue(size[0]);
		float s = std::strtof(size[1], nullptr);
		EXPECT_FLOAT_EQ(quad[0].x, -s) << size[0];
		EXPECT_FLOAT_EQ(quad[2].y, s) << size[0];
	}

	// A type of 0 hides the crosshair (the world draws nothing) but leaves its quad alone.
	TheEngine->GetVariable("crossType")->SetValue("0");
	EXPECT_EQ(crosshair->GetCrossType(), 0);
	EXPECT_FLOAT_EQ(quad[0].x, -0.02F);

	TheEngine->GetVariable("crossColor")->SetValue("FF8000");
	// A reference to the attribute's own colour, so the checks further down see later changes, or
	// their absence.
	const ColorRGBA& color = crosshair->GetDiffuseAttribute().GetDiffuseColor();
	EXPECT_FLOAT_EQ(color.red, 1.0F);
	EXPECT_FLOAT_EQ(color.green, 128.0F / 255.0F);
	EXPECT_FLOAT_EQ(color.blue, 0.0F);

	// Text that is not a colour leaves the colour as it was.
	for (const char *text : {"nonsense", "FF80", "FF8000AA", "GG0000"})
	{
		// Green is the component to watch: 128/255 is neither 0 nor 1, so a text wrongly taken as
		// black would change it.
		TheEngine->GetVariable("crossColor")->SetValue(text);
		EXPECT_FLOAT_EQ(color.green, 128.0F / 255.0F) << text;
	}
}

TEST_F(ArenaApplicationTest, OnlyTheDisplayChangeEventPlacesTheInterfaces)
{
	// Held by pointer so that the test can destroy it early and then look at the singletons and
	// the display's handler list.
	auto application = std::make_unique<ArenaApplication>();
	HeadsUpDisplay::New();
	UsePromptInterface::New();
	TargetNameInterface::New();
	ASSERT_TRUE((theHeadsUpDisplay) && (theUsePromptInterface) && (theTargetNameInterface));
	EXPECT_EQ(application->GetInterfaceList().GetElementCount(), 4) << "the two centred messages and the log from the start, a second New makes none";

	// Created at the display size of the moment.
	EXPECT_EQ(theHeadsUpDisplay->GetElementPosition(), Point3D(4.0F, static_cast<float>(TheDisplayMgr->GetDisplayHeight()) - 68.0F, 0.0F));

	// The origin serves as a marker: none of the interfaces is placed there, so any repositioning
	// by an event would show.
	theHeadsUpDisplay->SetElementPosition(Point3D(0.0F, 0.0F, 0.0F));
	theUsePromptInterface->SetElementPosition(Point3D(0.0F, 0.0F, 0.0F));
	for (DisplayEventType event : {0, 11, 13})
	{
		TheDisplayMgr->SendDisplayEvent(event, 0);
		EXPECT_EQ(theHeadsUpDisplay->GetElementPosition(), Point3D(0.0F, 0.0F, 0.0F)) << event;
		EXPECT_EQ(theUsePromptInterface->GetElementPosition(), Point3D(0.0F, 0.0F, 0.0F)) << event;
	}

	TheDisplayMgr->SetDisplayMode(800, 600);
	// 600 - 68 = 532. The prompt and the target name sit at half the width and 48 below the
	// middle: 800 / 2 = 400 and 600 / 2 + 48 = 348.
	EXPECT_EQ(theHeadsUpDisplay->GetElementPosition(), Point3D(4.0F, 532.0F, 0.0F));
	EXPECT_FALSE(theHeadsUpDisplay->BuildValid());
	EXPECT_EQ(theUsePromptInterface->GetElementPosition(), Point3D(400.0F, 348.0F, 0.0F));
	EXPECT_EQ(theTargetNameInterface->GetElementPosition(), Point3D(400.0F, 348.0F, 0.0F));

	// The application's destructor deletes whatever is still open, and the singletons follow.
	application.reset();
	EXPECT_EQ(theHeadsUpDisplay, nullptr);
	EXPECT_EQ(theUsePromptInterface, nullptr);
	EXPECT_EQ(theTargetNameInterface, nullptr);
	// The application's own display handler must be unlinked too, or the next display event would
	// call into a destroyed object.
	EXPECT_TRUE(TheDisplayMgr->GetHandlerList().Empty());
}

TEST_F(ArenaApplicationTest, EscapeOpensOneMainMenuAndLeavingTheWorldClosesIt)
{
	ArenaApplication application;
	ASSERT_NE(theMainMenuWindow, nullptr) << "the game starts at the main menu";
	// Deleting the window also clears the global pointer, on which the null check after the next
	// key press relies.
	delete theMainMenuWindow;

	TheInputMgr->BeginAction(kActionEscape);
	EXPECT_EQ(theMainMenuWindow, nullptr) << "the menu opens when the escape action ends";
	TheInputMgr->EndAction(kActionEscape);
	ASSERT_NE(theMainMenuWindow, nullptr);
	// A second escape with the menu already open must not add another window, so the count below
	// stays at 2.
	TheInputMgr->EndAction(kActionEscape);
	EXPECT_EQ(application.GetWindowList().GetElementCount(), 2) << "the menu once, and the hidden chat window";

	// Starting a game closes the menu; unloading the world does too.
	ASSERT_EQ(application.LoadWorld("world/Arena"), kEngineOkay);
	EXPECT_EQ(theMainMenuWindow, nullptr);
	TheInputMgr->EndAction(kActionEscape);
	ASSERT_NE(theMainMenuWindow, nullptr);
	application.UnloadWorld();
	EXPECT_EQ(theMainMenuWindow, nullptr);
	// What remains is the hidden chat window, which belongs to the application and not to the
	// world.
	EXPECT_EQ(application.GetWindowList().GetElementCount(), 1);
}
