// The game's world: its locators, the three cameras and when each is used, the view probes and the crosshair.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "interface/C4Graphics.h"
#include "interface/C4Input.h"
#include "network/C4Messages.h"
#include "world/C4Registration.h"
#include "core/C4Text.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/FighterController.h"

using namespace C4;

namespace
{
	Controller *ConstructPortal() { return (new Controller('port')); }

	std::vector<std::string> Names(const List<Marker>& list)
	{
		std::vector<std::string> names;
		for (const Marker *marker = list.First(); marker; marker = marker->GetNextMarker()) names.push_back(marker->GetNodeName());
		return (names);
	}

	const Zone *FindZoneNamed(const Zone *zone, const char *name)
	{
		if (Text::CompareText(zone->GetNodeName(), name)) return (zone);
		for (const Zone *subzone = zone->GetFirstSubzone(); subzone; subzone = zone->GetNextSubzone(subzone))
		{
			const Zone *found = FindZoneNamed(subzone, name);
			if (found) return (found);
		}

		return (nullptr);
	}

	// The game running on the tests' worlds: the application, a single-player game in a world, and a character.
	class ArenaWorldTest : public TestSupport::EngineTest
	{
		protected:

			std::unique_ptr<ControllerRegistration> portalRegistration;
			std::unique_ptr<ArenaApplication> application;
			ArenaWorld *world = nullptr;

			void SetUp() override
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				portalRegistration = std::make_unique<ControllerRegistration>('port', "Portal", &ConstructPortal);
				application = std::make_unique<ArenaApplication>();
			}

			void TearDown() override
			{
				application.reset();
				portalRegistration.reset();
				EngineTest::TearDown();
			}

			void Load(const char *name)
			{
				ASSERT_EQ(application->LoadWorld(name), kEngineOkay);
				world = dynamic_cast<ArenaWorld *>(TheWorldMgr->GetWorld());
				ASSERT_NE(world, nullptr);
			}

			ArenaPlayer *LocalPlayer() const { return (ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer())); }

			// A character for the local player, standing at a position with a view.
			FighterController *AddCharacter(const Point3D& position, float azimuth, float altitude)
			{
				Node *model = new Node;
				model->SetNodePosition(position);
				FighterController *fighter = new FighterController('sold');
				fighter->SetViewAngles(azimuth, altitude);

				// As the local soldier gets it when created: its own view probe passes through its capsule.
				fighter->SetExclusionMask(kColliderLocalExclusionMask);
				model->SetController(fighter);
				world->GetRootNode()->AppendNewSubnode(model);
				LocalPlayer()->AttachController(fighter);
				return (fighter);
			}
	};
}

TEST_F(ArenaWorldTest, LocatorsAreCollectedDepthFirstOutOfTheZones)
{
	Load("world/ArenaLocators");

	EXPECT_EQ(world->GetSpawnLocatorCount(), 5);
	EXPECT_EQ(Names(world->GetSpawnLocatorList()), (std::vector<std::string>{"RootSpawn", "LateRootSpawn", "ASpawn", "A1Spawn", "BSpawn"}));
	EXPECT_EQ(Names(world->GetSpectatorLocatorList()), (std::vector<std::string>{"Watch"}));
	EXPECT_EQ(Names(world->GetBenchmarkLocatorList()), (std::vector<std::string>{"Path"}));
	ASSERT_NE(world->GetBenchmarkLocator(), nullptr);
	EXPECT_STREQ(world->GetBenchmarkLocator()->GetNodeName(), "Path");
	EXPECT_STREQ(world->GetSpawnLocator(4)->GetNodeName(), "BSpawn");
	EXPECT_EQ(world->GetSpawnLocator(5), nullptr);
	EXPECT_EQ(world->GetSpawnLocator(-1), nullptr);

	// The game's locators left their zones; other locators and a plain marker stay.
	const Zone *root = world->GetRootNode();
	EXPECT_TRUE(root->GetMarkerList().Empty());
	EXPECT_EQ(Names(FindZoneNamed(root, "A")->GetMarkerList()), (std::vector<std::string>{"Axis", "NotALocator"}));
	EXPECT_TRUE(FindZoneNamed(root, "A1")->GetMarkerList().Empty());
	EXPECT_TRUE(FindZoneNamed(root, "B")->GetMarkerList().Empty());

	// Unloading the world lets go of every locator cleanly.
	application->UnloadWorld();
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
}

TEST_F(ArenaWorldTest, SpectatorStartsAtTheSpectatorLocatorOrAboveTheOrigin)
{
	struct Case
	{
		const char *world;
		Point3D position;
		float azimuth;
		float altitude;
	};

	// The locator of ArenaLocators sits in zone A1 of zone A, tilted 30 degrees up.
	const Case cases[] =
	{
		{"world/ArenaLocators", Point3D(10.0F, 0.0F, 2.0F), 0.0F, 30.0F * K::radians},
		{"world/ArenaWall", Point3D(0.0F, 0.0F, 1.0F), 0.0F, 0.0F}
	};

	for (const Case& c : cases)
	{
		Load(c.world);
		SpectatorCamera *spectator = world->GetSpectatorCamera();
		EXPECT_EQ(world->GetCamera(), spectator) << c.world;
		EXPECT_NEAR(Magnitude(spectator->GetWorldPosition() - c.position), 0.0F, 1.0e-4F) << c.world;
		EXPECT_NEAR(spectator->GetAzimuth(), c.azimuth, 1.0e-5F) << c.world;
		EXPECT_NEAR(spectator->GetAltitude(), c.altitude, 1.0e-5F) << c.world;
		EXPECT_EQ(world->GetCurrentCamera(), world->GetEyeCamera()) << c.world;
		EXPECT_EQ(world->GetSpawnLocatorCount(), (c.position.x == 10.0F) ? 5 : 0) << c.world;
		EXPECT_EQ((world->GetBenchmarkLocator() != nullptr), (c.position.x == 10.0F)) << c.world;
	}
}

TEST_F(ArenaWorldTest, CameraSwitchingFollowsTheLocalCharacter)
{
	Load("world/ArenaWall");

	// Without a character the camera key changes nothing.
	world->ToggleCamera();
	EXPECT_EQ(world->GetCamera(), world->GetSpectatorCamera());
	EXPECT_EQ(world->GetCurrentCamera(), world->GetEyeCamera());

	FighterController *fighter = AddCharacter(Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F);
	Node *model = fighter->GetTargetNode();
	world->SetCameraTarget(model);
	EXPECT_EQ(world->GetCamera(), world->GetEyeCamera());
	EXPECT_EQ(world->GetEyeCamera()->GetTargetModel(), model);
	EXPECT_EQ(world->GetTrailingCamera()->GetTargetModel(), model);
	EXPECT_EQ(world->GetEyeCamera()->GetNodeFlags(), 12U);

	struct Step
	{
		const char *what;
		int camera;        // 0 spectator, 1 eye, 2 trailing: the world's camera afterwards
		int current;       // 1 eye, 2 trailing
	};

	const Step steps[] = {{"toggle", 2, 2}, {"toggle", 1, 1}, {"toggle", 2, 2}, {"death", 0, 2}, {"toggle", 0, 2}, {"spawn", 2, 2}};
	for (const Step& step : steps)
	{
		std::string what = step.what;
		if (what == "toggle")
		{
			world->ToggleCamera();
		}
		else if (what == "death")
		{
			LocalPlayer()->AttachController(nullptr);
			world->SetSpectatorView(Point3D(1.0F, 2.0F, 3.0F), 0.5F, -0.25F);
			EXPECT_EQ(world->GetEyeCamera()->GetTargetModel(), nullptr);
			EXPECT_EQ(world->GetTrailingCamera()->GetTargetModel(), nullptr);
			EXPECT_NEAR(Magnitude(world->GetSpectatorCamera()->GetWorldPosition() - Point3D(1.0F, 2.0F, 3.0F)), 0.0F, 1.0e-5F);
			EXPECT_EQ(world->GetSpectatorCamera()->GetAzimuth(), 0.5F);
			EXPECT_EQ(world->GetSpectatorCamera()->GetAltitude(), -0.25F);
		}
		else
		{
			LocalPlayer()->AttachController(fighter);
			world->SetCameraTarget(model);
		}

		const Camera *expected[] = {world->GetSpectatorCamera(), world->GetEyeCamera(), world->GetTrailingCamera()};
		EXPECT_EQ(world->GetCamera(), expected[step.camera]) << what;
		EXPECT_EQ(world->GetCurrentCamera(), expected[step.current]) << what;
	}

	// A new world starts with the eye camera again.
	Load("world/ArenaWall");
	EXPECT_EQ(world->GetCurrentCamera(), world->GetEyeCamera());
}

TEST_F(ArenaWorldTest, CharacterCamerasFollowTheView)
{
	Load("world/ArenaWall");

	// Looking along +x: the wall whose face is 1.3 units behind stops the trailing camera's sphere (radius 0.3)
	// a quarter of the way back.
	FighterController *fighter = AddCharacter(Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F);
	world->SetCameraTarget(fighter->GetTargetNode());
	RunFrames(1);

	const Transform4D& eye = world->GetEyeCamera()->GetWorldTransform();
	EXPECT_NEAR(Magnitude(eye.GetTranslation() - Point3D(0.0F, 0.0F, 1.6F)), 0.0F, 1.0e-5F);
	EXPECT_NEAR(Magnitude(eye[2] - Vector3D(1.0F, 0.0F, 0.0F)), 0.0F, 1.0e-5F);
	EXPECT_NEAR(Magnitude(eye[0] - Vector3D(0.0F, -1.0F, 0.0F)), 0.0F, 1.0e-5F);
	EXPECT_NEAR(Magnitude(eye[1] - Vector3D(0.0F, 0.0F, -1.0F)), 0.0F, 1.0e-5F);

	struct Case
	{
		float azimuth;
		Point3D position;
	};

	const Case cases[] =
	{
		{0.0F, Point3D(-1.0F, 0.0F, 1.5F)},            // pulled in by the wall
		{K::pi, Point3D(4.0F, 0.0F, 1.5F)},            // nothing behind: the full 4 units
		{K::pi_over_2, Point3D(0.0F, -4.0F, 1.5F)}
	};

	world->ToggleCamera();
	for (const Case& c : cases)
	{
		fighter->SetViewAngles(c.azimuth, 0.0F);
		RunFrames(1);
		const Transform4D& trailing = world->GetTrailingCamera()->GetWorldTransform();
		EXPECT_NEAR(Magnitude(trailing.GetTranslation() - c.position), 0.0F, 1.0e-4F) << c.azimuth;
		EXPECT_NEAR(Magnitude(trailing[2] - fighter->GetViewDirection()), 0.0F, 1.0e-5F) << c.azimuth;
	}

	// Without a target model the camera stays where it was.
	Point3D before = world->GetTrailingCamera()->GetWorldPosition();
	world->GetTrailingCamera()->SetTargetModel(nullptr);
	fighter->SetViewAngles(0.0F, 0.0F);
	world->GetTrailingCamera()->Move();
	EXPECT_EQ(world->GetTrailingCamera()->GetWorldPosition(), before);
}

TEST_F(ArenaWorldTest, ViewProbeMeasuresTheTargetDistance)
{
	Load("world/ArenaWall");
	FighterController *fighter = AddCharacter(Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F);

	struct Case
	{
		float azimuth;
		float altitude;
		float distance;
	};

	const Case cases[] =
	{
		{0.0F, 0.0F, 0.0F},                      // a portal 5 units ahead is looking at nothing
		{K::pi, 0.0F, 1.3F},                     // the wall
		{K::pi_over_2, 0.0F, 0.0F},              // open space
		{0.0F, -1.45F, 1.6F / std::sin(1.45F)}   // the floor under the eyes, as far down as the view goes
	};

	for (const Case& c : cases)
	{
		fighter->SetViewAngles(c.azimuth, c.altitude);
		RunFrames(1);
		EXPECT_NEAR(fighter->GetTargetDistance(), c.distance, 1.0e-4F) << c.azimuth << " " << c.altitude;

		const Interactor *interactor = fighter->GetFighterInteractor();
		EXPECT_NEAR(Magnitude(interactor->GetProbeStart() - Point3D(0.0F, 0.0F, 1.6F)), 0.0F, 1.0e-5F);
		EXPECT_NEAR(Magnitude(interactor->GetProbeEnd() - interactor->GetProbeStart() - fighter->GetViewDirection() * 2.0F), 0.0F, 1.0e-5F);
	}
}

TEST_F(ArenaWorldTest, CrosshairIsDrawnOnlyForACharacterWithACrosshair)
{
	Load("world/ArenaWall");

	int32 lists = TheGraphicsMgr->GetRenderListCount();
	RunFrames(1);
	EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), lists) << "no character";

	AddCharacter(Point3D(0.0F, 0.0F, 0.0F), K::pi_over_2, 0.0F);
	RunFrames(1);
	EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), lists + 1);
	EXPECT_EQ(TheGraphicsMgr->GetLastRenderList(), application->GetHudRenderList());
	EXPECT_EQ(application->GetHudRenderList()->First(), application->GetCrosshair());

	TheEngine->GetVariable("crossType")->SetValue("0");
	RunFrames(1);
	EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), lists + 1) << "crossType 0";
}

TEST_F(ArenaWorldTest, MovementKeysFlyTheSpectatorWhileThereIsNoCharacter)
{
	Load("world/ArenaWall");
	SpectatorCamera *spectator = world->GetSpectatorCamera();

	const Type keys[] = {'frwd', 'bkwd', 'left', 'rght', 'jump', 'down'};
	uint32 expected = 0;
	for (int32 k = 0; k < 6; k++)
	{
		ASSERT_TRUE(TheInputMgr->BeginAction(keys[k]));
		expected |= 1U << k;
		EXPECT_EQ(spectator->GetSpectatorFlags(), expected) << k;
	}

	for (int32 k = 0; k < 6; k++)
	{
		ASSERT_TRUE(TheInputMgr->EndAction(keys[k]));
		expected &= ~(1U << k);
		EXPECT_EQ(spectator->GetSpectatorFlags(), expected) << k;
	}

	// Forward alone moves the camera along its view.
	Point3D start = spectator->GetWorldPosition();
	TheInputMgr->BeginAction('frwd');
	RunFrames(10);
	TheInputMgr->EndAction('frwd');
	EXPECT_GT(spectator->GetWorldPosition().x, start.x);
	EXPECT_EQ(spectator->GetSpectatorFlags(), 0U);

	// With a character the keys leave the spectator alone (they become requests to the server).
	AddCharacter(Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F);
	TheInputMgr->BeginAction('frwd');
	EXPECT_EQ(spectator->GetSpectatorFlags(), 0U);
	TheInputMgr->EndAction('frwd');
}
