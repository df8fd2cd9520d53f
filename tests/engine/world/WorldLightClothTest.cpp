// Lights, cloth and the entity types a world declares: what a world file builds, what a saved game brings back (a
// declared type too, in an engine that has not read the world), and the values either may not hold.

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "effects/C4Light.h"
#include "physics/C4Collision.h"
#include "world/C4Cloth.h"
#include "world/C4Entity.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "world/C4WorldFile.h"
#include "world/C4Zone.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Starts and stops the engine itself instead of leaving it to the base class, so that a test
	// can replace the engine halfway through and keep the files it wrote.
	class WorldLightClothTest : public TestSupport::EngineTest
	{
		protected:

			std::filesystem::path userFolder;

			void SetUp() override
			{
				// The process id keeps test processes running at the same time out of each other's
				// folders.
				userFolder = std::filesystem::temp_directory_path() / ("varnu-light-test-" + std::to_string(getpid()));
				// Clears what an earlier run with the same process id may have left; a folder that
				// does not exist is no error.
				std::filesystem::remove_all(userFolder);
				Start();
			}

			void TearDown() override
			{
				// The engine stops before the folder it uses is removed.
				StopEngine();
				std::filesystem::remove_all(userFolder);
			}

			// Also called in the middle of a test. It leaves the user folder's contents alone, so
			// a save made by one engine is there for the next, which has to be told the folder
			// again.
			void Start()
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				TheEngine->SetUserFolder(userFolder.c_str());
			}

			// Null means either that no node has the name or that the first one with it is not a
			// T; the search does not go on to a later node of the same name.
			template <class T> static T *Find(const char *name)
			{
				Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if (std::strcmp(node->GetNodeName(), name) == 0) return (dynamic_cast<T *>(node));
				}

				return (nullptr);
			}
	};
}

TEST_F(WorldLightClothTest, AWorldFileBuildsLightsClothAndItsDeclaredEntities)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/LightsAndCloth"), kEngineOkay);

	PointLight *lamp = Find<PointLight>("Lamp");
	ASSERT_NE(lamp, nullptr);
	EXPECT_EQ(lamp->GetLightColor(), ColorRGB(1.0F, 0.5F, 0.25F));
	EXPECT_EQ(lamp->GetLightRange(), 6.0F);
	EXPECT_EQ(lamp->GetLightFlags(), static_cast<uint32>(kLightSharpShadow | kLightSoftShadow));
	PointLight *white = Find<PointLight>("White");
	ASSERT_NE(white, nullptr);
	EXPECT_EQ(white->GetLightColor(), ColorRGB(1.0F, 1.0F, 1.0F));
	EXPECT_EQ(white->GetLightRange(), 10.0F);

	// The cloth moves with its own controller and is never run into.
	ClothGeometry *cloth = Find<ClothGeometry>("Flag");
	ASSERT_NE(cloth, nullptr);
	EXPECT_EQ(cloth->GetGeometryType(), static_cast<Type>(kGeometryPrimitive));
	// A cloth is one of the primitive geometries, so it takes both type codes to recognise it.
	EXPECT_EQ(cloth->GetPrimitiveType(), static_cast<Type>(kPrimitiveCloth));
	ASSERT_NE(GetClothController(cloth), nullptr);
	CollisionHit hit;
	EXPECT_FALSE(TheWorldMgr->GetWorld()->DetectCollision(Point3D(0.0F, 5.0F, -1.0F), Point3D(1.0F, 5.0F, -1.0F), 0.1F, &hit));

	// A declared type builds its entities; a declaration that cannot be used is reported and its entities skipped.
	Entity *declared = Find<Entity>("Declared");
	ASSERT_NE(declared, nullptr);
	EXPECT_EQ(declared->GetEntityFlags(), 1U);
	EXPECT_STREQ(declared->GetModelName(), "model/Ball");
	ASSERT_NE(EntityRegistration::Find('tdcl'), nullptr);
	// Distinguishes a type that came from a world's declaration from one registered by code.
	EXPECT_TRUE(EntityRegistration::Find('tdcl')->GetDeclared());
	EXPECT_EQ(Find<Entity>("Refused"), nullptr);
	EXPECT_EQ(EntityRegistration::Find('tflg'), nullptr);
	// The unusable declarations are not counted, and they did not make the load fail either.
	EXPECT_EQ(TheWorldMgr->GetDeclaredEntityTypeCount(), 1);
	// The index in the report counts from 0, so this is the second declaration in the file.
	EXPECT_TRUE(GetReports().Contains("entities[1]: expected a 'model' resource name"));
	EXPECT_TRUE(GetReports().Contains("entities[2]"));
	EXPECT_TRUE(GetReports().Contains("entities[3]"));

	EXPECT_FALSE(TheWorldMgr->DeclareEntityType('tabs', "/etc/passwd", 0, 0));
	EXPECT_TRUE(GetReports().Contains("names no model resource"));

	// A type code has registered already keeps its registration.
	EntityRegistration code('tcod', "model/Ball", 3);
	// Returns true although nothing is added, since the type is usable either way. The lookup
	// below still finds the object made by code, not one for "model/Other".
	EXPECT_TRUE(TheWorldMgr->DeclareEntityType('tcod', "model/Other", 0, 0));
	EXPECT_EQ(EntityRegistration::Find('tcod'), &code);
	EXPECT_TRUE(GetReports().Contains("is already registered"));
}

TEST_F(WorldLightClothTest, ASavedGameBringsBackLightsClothAndDeclaredTypes)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/LightsAndCloth"), kEngineOkay);
	PointLight *lamp = Find<PointLight>("Lamp");
	// These values differ from the file's, so finding them later proves that they came from the
	// save. The blue of 3 also shows that components above 1 are not cut off.
	lamp->SetLightColor(ColorRGB(0.2F, 0.4F, 3.0F));
	lamp->SetSoftShadowRadius(0.125F);
	ClothController *wind = GetClothController(Find<Node>("Flag"));
	ASSERT_TRUE(wind->SetWindVector(Vector3D(0.01F, 0.002F, -0.003F)));
	// Lets the cloth's controller run before its state is saved.
	RunFrames(10);
	// Read with no frame between it and the save, which allows an exact comparison after the
	// restore.
	Vector3D billow = wind->GetBillow();
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("lights"), kEngineOkay);

	// A new engine has never read the world, so only the save can tell it what 'tdcl' is.
	StopEngine();
	Start();
	// The declared registration went with the old engine. If it were still there, the restore
	// would prove nothing about the save.
	ASSERT_EQ(EntityRegistration::Find('tdcl'), nullptr);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("lights"), kEngineOkay);

	lamp = Find<PointLight>("Lamp");
	ASSERT_NE(lamp, nullptr);
	EXPECT_EQ(lamp->GetLightColor(), ColorRGB(0.2F, 0.4F, 3.0F));
	EXPECT_EQ(lamp->GetLightRange(), 6.0F);
	// The same two shadow flags the lamp had after loading, written as their combined number.
	EXPECT_EQ(lamp->GetLightFlags(), 65U);
	EXPECT_EQ(lamp->GetSoftShadowRadius(), 0.125F);

	ClothGeometry *cloth = Find<ClothGeometry>("Flag");
	ASSERT_NE(cloth, nullptr);
	EXPECT_EQ(cloth->GetBoxMax().x, 0.05F);
	ASSERT_NE(cloth->GetClothController(), nullptr);
	EXPECT_EQ(cloth->GetClothController()->GetWindVector(), Vector3D(0.01F, 0.002F, -0.003F));
	EXPECT_EQ(cloth->GetClothController()->GetBillow(), billow);
	// The controller's type must be known by the time the restore meets it, or the cloth would
	// come back without its wind and billow.
	EXPECT_FALSE(GetReports().Contains("'CLTH' is not registered"));

	Entity *declared = Find<Entity>("Declared");
	// The entity can exist only if the restore declared 'tdcl' before building the nodes.
	ASSERT_NE(declared, nullptr);
	EXPECT_STREQ(declared->GetModelName(), "model/Ball");
	EXPECT_EQ(declared->GetEntityFlags(), 1U);
}

TEST_F(WorldLightClothTest, LightAndClothValuesOutsideTheirRangesAreRefused)
{
	struct Case
	{
		const char *node;
		const char *message;
	};

	// The limits are strict where size matters: a range of exactly 0 is refused, and so is a cloth
	// whose min and max meet on a single axis, here x, though y and z are in order.
	const Case cases[] =
	{
		{R"({ "kind": "light", "color": [1, -0.5, 0] })", "a colour component is below 0"},
		{R"({ "kind": "light", "range": 0 })", "the range must be above 0"},
		{R"({ "kind": "light", "range": -3 })", "the range must be above 0"},
		{R"({ "kind": "light", "lightFlags": -1 })", "expected an unsigned 32-bit number"},
		{R"({ "kind": "light", "color": [1, 1] })", "expected an array of 3 numbers"},
		{R"({ "kind": "geometry", "shape": "cloth", "min": [0, 0, 0], "max": [0, 1, 1] })", "'min' must be below 'max'"}
	};

	for (const Case& c : cases)
	{
		std::string text = std::string(R"({ "format": "varnu-world", "version": 1, "zone": { "nodes": [ )") + c.node + " ] } }";
		// Null before the call and still null after it: a refused text leaves no zone behind for
		// the caller to delete.
		Zone *zone = nullptr;
		GetReports().Clear();
		EXPECT_EQ(ReadWorldText("world/Test", text.c_str(), &zone), kWorldMalformed) << c.node;
		EXPECT_EQ(zone, nullptr);
		EXPECT_TRUE(GetReports().Contains(c.message)) << c.node;
	}

	// A cloth takes no wind that is not finite.
	ClothController cloth;
	EXPECT_FALSE(cloth.SetWindVector(Vector3D(0.0F, 0.0F, std::numeric_limits<float>::quiet_NaN())));
	EXPECT_FALSE(cloth.SetBillow(Vector3D(std::numeric_limits<float>::infinity(), 0.0F, 0.0F)));
	// The refused vector has left the initial zero wind in place. A stored NaN would show up here,
	// since NaN compares unequal to everything.
	EXPECT_EQ(cloth.GetWindVector(), Vector3D(0.0F, 0.0F, 0.0F));
}
