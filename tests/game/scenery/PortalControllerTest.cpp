// The teleporter: what it needs beside its geometry to carry anyone, where it carries the centre of the disc, and
// how its wobble keeps to its period.

#include <cmath>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "world/C4Portal.h"
#include "support/UserFolder.h"

#include "game/scenery/PortalController.h"
#include "SceneryTestSupport.h"

using namespace C4;
using SceneryTest::Configure;

namespace
{
	class PortalTest : public SceneryTest::SceneryWorldTest
	{
		protected:

			Zone *destinationZone = nullptr;
			LocatorMarker *destination = nullptr;
			LocatorMarker *centreLocator = nullptr;

			void SetUp() override
			{
				SceneryWorldTest::SetUp();

				destinationZone = new Zone;
				destinationZone->SetNodePosition(Point3D(200.0F, 0.0F, 0.0F));
				destination = LocatorAt('trgt', Point3D(5.0F, 3.0F, 1.0F));
				destinationZone->AppendSubnode(destination);
				GetRoot()->AppendNewSubnode(destinationZone);
			}

			// A disc with its controller and, as asked, the centre locator and a remote portal to the destination zone
			// aimed at a locator type, all beside it under one node.
			PortalController *AddTeleporter(SceneryTest::Settings settings, bool centre, bool remote, Type locatorType = 'trgt')
			{
				Node *holder = NodeAt(Point3D(150.0F, 0.0F, 1.0F));
				PortalController *controller = new PortalController;
				Configure(controller, settings);

				Node *disc = AddControlled(new Geometry(Vector3D(-0.05F, -1.0F, -1.0F), Vector3D(0.05F, 1.0F, 1.0F)), controller, Point3D(0.0F, 0.0F, 0.0F));
				holder->AppendSubnode(disc);
				centreLocator = (centre) ? LocatorAt('cent', Point3D(0.0F, 0.0F, 0.2F)) : nullptr;
				if (centreLocator) holder->AppendSubnode(centreLocator);
				if (remote)
				{
					Portal *portal = new Portal(kPortalRemote);
					portal->SetConnectedZone(destinationZone);
					portal->SetRemoteLocatorType(locatorType);
					holder->AppendSubnode(portal);
				}

				GetRoot()->AppendNewSubnode(holder);
				return (controller);
			}

			// Where the portal carries the centre of the last disc made.
			Point3D CarriedCentre(const PortalController *controller) const
			{
				return ((*controller->GetTransitTransform()) * centreLocator->GetWorldPosition());
			}

			static bool Same(const Transform4D& a, const Transform4D& b)
			{
				for (int c = 0; c < 3; c++) for (int r = 0; r < 3; r++) if (a.m.n[c][r] != b.m.n[c][r]) return (false);
				return (a.t == b.t);
			}
	};
}

TEST_F(PortalTest, OnlyAPortalWithItsCentreAndADestinationCarriesAnyone)
{
	struct Case
	{
		const char *what;
		bool centre, remote;
		Type locatorType;
		bool remotePortal, carries;
	};

	const Case cases[] =
	{
		{"complete", true, true, 'trgt', true, true},
		{"no centre", false, true, 'trgt', true, false},
		{"no remote portal", true, false, 'trgt', false, false},
		{"no such locator where it leads", true, true, 'none', true, false}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		PortalController *controller = AddTeleporter({{'AMPL', "0"}}, c.centre, c.remote, c.locatorType);
		EXPECT_EQ(controller->GetRemotePortal() != nullptr, c.remotePortal);
		EXPECT_EQ(controller->GetTransitTransform(), nullptr) << "nobody before its first frame";

		RunFrames(2);
		ASSERT_EQ(controller->GetTransitTransform() != nullptr, c.carries);
		if (c.carries)
		{
			// Without a wobble the centre of the disc lands on the destination locator.
			EXPECT_NEAR(Magnitude(CarriedCentre(controller) - destination->GetWorldPosition()), 0.0F, 1.0e-4F);
			EXPECT_FALSE(Same(controller->GetRemotePortal()->GetRemoteTransform(), Transform4D()));
		}

		delete controller->GetTargetNode()->GetSuperNode();
	}

	// A portal that loses its destination keeps carrying where it last led.
	PortalController *controller = AddTeleporter({{'AMPL', "0"}}, true, true);
	RunFrames(1);
	Transform4D remote = controller->GetRemotePortal()->GetRemoteTransform();
	delete destination;
	RunFrames(1);
	EXPECT_TRUE(Same(controller->GetRemotePortal()->GetRemoteTransform(), remote));
	EXPECT_NE(controller->GetTransitTransform(), nullptr);
}

TEST_F(PortalTest, TheWobbleKeepsToItsPeriodAndAmplitude)
{
	struct Case
	{
		const char *time;
		float period;
	};

	// TIME is in seconds; a period of 0 or less is held at the shortest one.
	const Case cases[] = {{"6.25", 6250.0F}, {"0.1", 100.0F}, {"0", PortalController::kMinPeriod}, {"-3", PortalController::kMinPeriod}};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.time);
		PortalController *controller = AddTeleporter({{'AMPL', "0.5"}, {'TIME', c.time}}, true, true);
		EXPECT_EQ(controller->GetWobblePeriod(), c.period);

		float largest = 0.0F;
		for (int frame = 0; frame < 500; frame++)
		{
			RunFrames(1);
			float time = controller->GetWobbleTime();
			ASSERT_GE(time, 0.0F) << frame;
			ASSERT_LE(time, c.period) << frame;

			// The wobble moves the carried centre along the portal's own y axis by at most the amplitude.
			float offset = Magnitude(CarriedCentre(controller) - destination->GetWorldPosition());
			EXPECT_NEAR(offset, std::fabs(std::sin(time * K::two_pi / c.period) * 0.5F), 1.0e-3F) << frame;
			largest = std::fmax(largest, offset);
		}

		if (c.period > 1000.0F)
		{
			EXPECT_NEAR(largest, 0.5F, 1.0e-2F);
		}

		delete controller->GetTargetNode()->GetSuperNode();
	}

	// The time a message or a saved game gives folds into the period.
	PortalController *controller = AddTeleporter({{'TIME', "1"}}, true, true);
	PortalTimeMessage late(controller->GetControllerIndex(), 2500.0F);
	controller->ReceiveMessage(&late);
	EXPECT_EQ(controller->GetWobbleTime(), 500.0F);
}

TEST_F(PortalTest, AWobbleAsWideAsTheWorldLeavesARemoteTransformThatIsSaved)
{
	// A period of four frames: the wobble is at its widest on either side in every other frame.
	PortalController *controller = AddTeleporter({{'AMPL', "9999999"}, {'TIME', "0.064"}}, true, true);
	bool valid = true;
	for (int frame = 0; frame < 100; frame++)
	{
		RunFrames(1);
		valid = (valid) && (ValidRigidTransform(controller->GetRemotePortal()->GetRemoteTransform()));
	}

	EXPECT_TRUE(valid);
	TestSupport::UserFolder folder;
	TheEngine->SetUserFolder(folder.GetPath().c_str());
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("portal"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("portal"), kEngineOkay);
}

TEST_F(PortalTest, ATravellerComesOutTurnedAsTheDestinationFacesAndNotMirrored)
{
	// The destination faces along +y (turned a quarter about z): each of the portal's own axes comes out along its
	// own axis of the destination (portal x along −y', portal y along z', portal z along −x'), and a turn stays a
	// turn, never a mirror image.
	Matrix3D turn;
	turn.SetRotationAboutZ(K::pi_over_2);
	destination->SetNodeMatrix3D(turn);
	destination->Invalidate();
	PortalController *controller = AddTeleporter({{'AMPL', "0"}}, true, true);
	RunFrames(2);
	ASSERT_NE(controller->GetTransitTransform(), nullptr);
	const Transform4D& transit = *controller->GetTransitTransform();
	const Transform4D& portal = controller->GetRemotePortal()->GetWorldTransform();
	const Transform4D& there = destination->GetWorldTransform();

	const Vector3D in[3] = {portal[0], portal[1], portal[2]};
	const Vector3D out[3] = {-there[1], there[2], -there[0]};
	for (int axis = 0; axis < 3; axis++)
	{
		SCOPED_TRACE(axis);
		Point3D carried = transit * (centreLocator->GetWorldPosition() + in[axis]);
		EXPECT_NEAR(Magnitude(carried - (destination->GetWorldPosition() + out[axis])), 0.0F, 1.0e-4F);
	}

	EXPECT_GT((transit[0] % transit[1]) * transit[2], 0.0F) << "right-handed";
}
