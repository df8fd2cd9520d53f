// The saved bytes of each kind of node record a saved game holds, beyond the plain node, zone and trigger that the
// save tests pin: each kind's own chunks, a controller's and a property's envelope. A change of layout would leave
// every existing save unreadable, or read into the wrong fields.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/C4Emitter.h"
#include "effects/C4Light.h"
#include "effects/C4Particles.h"
#include "effects/C4Sound.h"
#include "physics/C4Projectile.h"
#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"
#include "support/UserFolder.h"
#include "world/C4Cloth.h"
#include "world/C4Entity.h"
#include "world/C4Fluid.h"
#include "world/C4Geometry.h"
#include "world/C4Marker.h"
#include "world/C4Portal.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// These four-character types name the particle system and the property in the expected bytes,
	// and the test registers a construct function under each. Changing one changes both the pinned
	// record and the registration, since both use the constant.
	constexpr Type kDustType = 'tdst';
	constexpr Type kTagPropertyType = 'tgpr';

	// A small concrete system that supplies its own storage of two records, so a test particle can
	// be taken from its pool without any effect code. The base class is constructed before the
	// members, so at that moment &pool is only an address and not yet a usable pool.
	class DustSystem : public ParticleSystem
	{
		public:

			DustSystem() : ParticleSystem(kDustType, &pool, 0), pool(2, records) {}

		private:

			ParticlePool<> pool;
			Particle records[2];
	};

	ParticleSystem *ConstructDust()
	{
		return (new DustSystem);
	}

	Property *ConstructTag()
	{
		return (new Property(kTagPropertyType));
	}

	// A quarter turn about z and a move, as a transform chunk holds it: the three columns, then the position.
	const Bytes kTurned = Floats({0.0F, 1.0F, 0.0F, -1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 5.0F, -6.0F, 7.0F});

	// One case of the test. RowWorld calls build to make the live node, Save wraps kind and chunks
	// in the shared record layout to get the expected file, and check examines the node restored
	// from those bytes. A new kind of record needs only a new row.
	struct Row
	{
		const char *name;
		std::function<Node *()> build;          // the one node under the root, named "N" at (1, 2, 3), preprocessed in the world
		Bytes kind;                              // the 'KIND' chunk's data
		Bytes chunks;                            // the record's chunks after its transform
		// Returns void because the ASSERT macros inside return from the function they stand in. A
		// failed ASSERT therefore ends this check only, and the loop goes on to the next row.
		std::function<void (const Node *)> check;
	};

	// The saved game of a root zone holding the one node.
	Bytes Save(const Row& row)
	{
		// The matrix part of a transform chunk, column by column. Joined with a position it gives
		// twelve floats, the same layout as kTurned.
		const Bytes identity = Floats({1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F});
		// Chunk order matters, because the test compares the whole file byte for byte: kind, name,
		// flags and transform first, then whatever the row adds. A marker row adds nothing, so its
		// transform is followed directly by the terminator.
		const Bytes node = Join({
			Chunk('KIND', row.kind),
			Chunk('NAME', String("N")),
			Chunk('FLAG', Word(0)),
			Chunk('XFRM', Join({identity, Floats({1.0F, 2.0F, 3.0F})})),
			row.chunks,
			Terminator()});

		// The zone's record has the same shape, with the node's complete record, terminator
		// included, as the data of SUBN. Each nested list thus ends with its own terminator, and a
		// change in the node's length also changes the sizes of SUBN and ROOT.
		const Bytes root = Join({
			Chunk('KIND', Words({'ZONE', 0})),
			Chunk('NAME', String("R")),
			Chunk('FLAG', Word(0)),
			Chunk('XFRM', Join({identity, Floats({0.0F, 0.0F, 0.0F})})),
			Chunk('SUBN', node),
			Terminator()});

		// The file starts with two bare words that have no chunk header, then holds a chunk list
		// of its own.
		return (Join({Words({'C4DW', 1}), Chunk('WNAM', String("golden")), Chunk('ROOT', root), Terminator()}));
	}

	// Values that sit side by side in a chunk differ where they can, so two swapped fields change
	// the bytes. In GMSK, for example, 0x3 before 0x5 pins the exclusion mask ahead of the object
	// flags.
	std::vector<Row> Rows()
	{
		return (std::vector<Row>
		{
			{"plane geometry: NORM, GMSK (exclusion mask, object flags)", []
				{
					// One vector makes a plane, recorded as GPLN with NORM. The box row below
					// passes two vectors and is recorded as GBOX with BBOX.
					Geometry *plane = new Geometry(Vector3D(0.0F, -1.0F, 0.0F));
					plane->SetGeometryExclusionMask(0x3);
					plane->SetGeometryObjectFlags(0x5);
					return (plane);
				}, Words({'GPLN', 0}), Join({Chunk('NORM', Floats({0.0F, -1.0F, 0.0F})), Chunk('GMSK', Words({0x3, 0x5}))}),
				[](const Node *n)
				{
					const Geometry *g = static_cast<const Geometry *>(n);
					EXPECT_EQ(g->GetPlaneNormal(), Vector3D(0.0F, -1.0F, 0.0F));
					EXPECT_EQ(g->GetGeometryExclusionMask(), 0x3U);
					EXPECT_EQ(g->GetGeometryObjectFlags(), 0x5U);
				}},

			{"box geometry: BBOX (min, max), GMSK", []
				{
					Geometry *box = new Geometry(Vector3D(-1.0F, -2.0F, -3.0F), Vector3D(4.0F, 5.0F, 6.0F));
					box->SetGeometryExclusionMask(0x6);
					box->SetGeometryObjectFlags(0x9);
					return (box);
				}, Words({'GBOX', 0}), Join({Chunk('BBOX', Floats({-1.0F, -2.0F, -3.0F, 4.0F, 5.0F, 6.0F})), Chunk('GMSK', Words({0x6, 0x9}))}),
				[](const Node *n)
				{
					const Geometry *g = static_cast<const Geometry *>(n);
					EXPECT_EQ(g->GetBoxMin(), Vector3D(-1.0F, -2.0F, -3.0F));
					EXPECT_EQ(g->GetBoxMax(), Vector3D(4.0F, 5.0F, 6.0F));
					EXPECT_EQ(g->GetGeometryExclusionMask(), 0x6U);
					EXPECT_EQ(g->GetGeometryObjectFlags(), 0x9U);
				}},

			{"cloth: BBOX, CLTH (wind, billow)", []
				{
					ClothGeometry *cloth = new ClothGeometry(Vector3D(-0.5F, -0.25F, 0.0F), Vector3D(0.5F, 0.25F, 2.0F));
					// Wind and billow are set on the controller, yet the expected record has no
					// CTRL chunk: the six floats lie in the geometry's own CLTH chunk, wind first.
					ClothController *controller = new ClothController;
					controller->SetWindVector(Vector3D(0.001F, -0.002F, 0.0005F));
					controller->SetBillow(Vector3D(0.1F, -0.2F, 0.05F));
					cloth->SetController(controller);
					return (cloth);
				}, Words({'GCLT', kPrimitiveCloth}), Join({Chunk('BBOX', Floats({-0.5F, -0.25F, 0.0F, 0.5F, 0.25F, 2.0F})), Chunk('CLTH', Floats({0.001F, -0.002F, 0.0005F, 0.1F, -0.2F, 0.05F}))}),
				[](const Node *n)
				{
					const ClothGeometry *cloth = static_cast<const ClothGeometry *>(n);
					EXPECT_EQ(cloth->GetBoxMin(), Vector3D(-0.5F, -0.25F, 0.0F));
					EXPECT_EQ(cloth->GetBoxMax(), Vector3D(0.5F, 0.25F, 2.0F));
					// The restored cloth must come with a controller although its record holds no
					// CTRL chunk. The ASSERT ends the check here when there is none, before the
					// pointer is used.
					ASSERT_NE(cloth->GetClothController(), nullptr);
					EXPECT_EQ(cloth->GetClothController()->GetWindVector(), Vector3D(0.001F, -0.002F, 0.0005F));
					EXPECT_EQ(cloth->GetClothController()->GetBillow(), Vector3D(0.1F, -0.2F, 0.05F));
				}},

			{"fluid: BBOX", [] { return (new FluidGeometry(Vector3D(-3.0F, -4.0F, -5.0F), Vector3D(6.0F, 7.0F, 0.5F))); },
				Words({'GFLD', kPrimitiveFluid}), Chunk('BBOX', Floats({-3.0F, -4.0F, -5.0F, 6.0F, 7.0F, 0.5F})),
				[](const Node *n)
				{
					EXPECT_EQ(static_cast<const Geometry *>(n)->GetBoxMin(), Vector3D(-3.0F, -4.0F, -5.0F));
					EXPECT_EQ(static_cast<const Geometry *>(n)->GetBoxMax(), Vector3D(6.0F, 7.0F, 0.5F));
				}},

			{"portal: PRTL (remote locator type, remote transform)", []
				{
					Portal *portal = new Portal('tpor');
					portal->SetRemoteLocatorType('dest');
					// This must be the same transform that kTurned spells out. The quarter turn
					// sends x to y and y to minus x, hence the columns (0, 1, 0) and (-1, 0, 0)
					// that the check reads back as m[0] and m[1].
					portal->SetRemoteTransform(QuarterTurnAndMove());
					return (portal);
				}, Words({'PORT', 'tpor'}), Chunk('PRTL', Join({Word('dest'), kTurned})),
				[](const Node *n)
				{
					const Portal *portal = static_cast<const Portal *>(n);
					EXPECT_EQ(portal->GetRemoteLocatorType(), Type('dest'));
					EXPECT_EQ(portal->GetRemoteTransform().t, Point3D(5.0F, -6.0F, 7.0F));
					EXPECT_EQ(portal->GetRemoteTransform().m[0], Vector3D(0.0F, 1.0F, 0.0F));
					EXPECT_EQ(portal->GetRemoteTransform().m[1], Vector3D(-1.0F, 0.0F, 0.0F));
				}},

			{"light: LITE (colour, range, flags, soft-shadow radius)", []
				{
					// The colour's three floats and the range are followed by the flags as a word,
					// then the radius as a float. LITE serves both as the node's type in KIND and
					// as the tag of this chunk.
					PointLight *light = new PointLight(ColorRGB(0.9F, 0.6F, 0.3F), 12.5F);
					light->SetLightFlags(kLightSoftShadow);
					light->SetSoftShadowRadius(0.75F);
					return (light);
				}, Words({'LITE', kLightPoint}), Chunk('LITE', Join({Floats({0.9F, 0.6F, 0.3F, 12.5F}), Word(kLightSoftShadow), Float(0.75F)})),
				[](const Node *n)
				{
					const PointLight *light = static_cast<const PointLight *>(n);
					EXPECT_EQ(light->GetLightColor(), ColorRGB(0.9F, 0.6F, 0.3F));
					EXPECT_EQ(light->GetLightRange(), 12.5F);
					EXPECT_EQ(light->GetLightFlags(), kLightSoftShadow);
					EXPECT_EQ(light->GetSoftShadowRadius(), 0.75F);
				}},

			{"sound source: SOND (name, range)", [] { return (new OmniSource("sound/Hum", 14.5F, true)); },
				Words({'SRCE', 0}), Chunk('SOND', Join({String("sound/Hum"), Float(14.5F)})),
				[](const Node *n)
				{
					// Only the name and the range are in the SOND chunk. The third constructor
					// argument, true, leaves no trace in the expected record.
					EXPECT_STREQ(static_cast<const OmniSource *>(n)->GetSoundName(), "sound/Hum");
					EXPECT_EQ(static_cast<const OmniSource *>(n)->GetSourceRange(), 14.5F);
				}},

			{"box emitter: ESIZ", [] { return (new BoxEmitter(Vector3D(2.0F, 3.0F, 4.5F))); },
				Words({'EMTR', kEmitterBox}), Chunk('ESIZ', Floats({2.0F, 3.0F, 4.5F})),
				[](const Node *n) { EXPECT_EQ(static_cast<const Emitter *>(n)->GetEmitterSize(), Vector3D(2.0F, 3.0F, 4.5F)); }},

			{"cylinder emitter: ESIZ (radius, height, 0)", [] { return (new CylinderEmitter(1.25F, 3.5F)); },
				Words({'EMTR', kEmitterCylinder}), Chunk('ESIZ', Floats({1.25F, 3.5F, 0.0F})),
				[](const Node *n)
				{
					// ESIZ has three floats whatever the shape. A cylinder fills two of them,
					// radius then height, and the third is written as 0.
					EXPECT_EQ(static_cast<const CylinderEmitter *>(n)->GetCylinderRadius(), 1.25F);
					EXPECT_EQ(static_cast<const CylinderEmitter *>(n)->GetCylinderHeight(), 3.5F);
				}},

			{"sphere emitter: ESIZ (radius, 0, 0)", [] { return (new SphereEmitter(2.75F)); },
				Words({'EMTR', kEmitterSphere}), Chunk('ESIZ', Floats({2.75F, 0.0F, 0.0F})),
				[](const Node *n) { EXPECT_EQ(static_cast<const Emitter *>(n)->GetEmitterSize(), Vector3D(2.75F, 0.0F, 0.0F)); }},

			{"particle system: PDAT (the system's own pack)", []
				{
					DustSystem *dust = new DustSystem;
					// The record comes from the system's own pool, is filled in, and joins the
					// live particles only with AddParticle. Each field set here appears in the
					// expected pack: after a leading 1 come emitTime 2 and lifeTime 900, then
					// radius, colour, orientation, position and velocity. The PRTL tag inside PDAT
					// is unrelated to the portal's chunk of that name, since a tag has meaning
					// only within its enclosing list.
					Particle *p = dust->GetParticlePool()->NewParticle();
					p->emitTime = 2;
					p->lifeTime = 900;
					p->radius = 0.5F;
					p->color.Set(0.1F, 0.2F, 0.3F, 0.4F);
					p->orientation = 0x40000000U;
					p->position.Set(1.0F, 1.5F, 2.0F);
					p->velocity.Set(0.0F, 0.25F, -0.5F);
					dust->AddParticle(p);
					return (dust);
				}, Words({'PART', kDustType}),
				Chunk('PDAT', Join({Chunk('PRTL', Join({Words({1, 2, 900}), Floats({0.5F, 0.1F, 0.2F, 0.3F, 0.4F}), Word(0x40000000U), Floats({1.0F, 1.5F, 2.0F, 0.0F, 0.25F, -0.5F})})), Terminator()})),
				[](const Node *n)
				{
					const ParticleSystem *dust = static_cast<const ParticleSystem *>(n);
					// An ASSERT, because the lines below dereference the first particle.
					ASSERT_EQ(dust->GetLiveParticleCount(), 1);
					EXPECT_EQ(dust->GetFirstParticle()->lifeTime, 900);
					EXPECT_EQ(dust->GetFirstParticle()->velocity, Vector3D(0.0F, 0.25F, -0.5F));
				}},

			{"declared entity: EDCL (model, flags, controller type)", [] { return (Entity::Get('tsbl')); },
				Words({'ENTY', 'tsbl'}), Chunk('EDCL', Join({String("model/Ball"), Words({0x3, 0})})),
				[](const Node *n) { EXPECT_EQ(static_cast<const Entity *>(n)->GetEntityType(), Type('tsbl')); }},

			{"node with a controller and a property: CTRL (type, data), PROP (type, data)", []
				{
					Node *node = new Node;
					// Radius, flags and mask are set here, while the drag is left alone and so
					// expected as the default coefficient. PATH starts with 1, 2, 3, the position
					// RowWorld gives the node after build returns, so changing that position
					// changes this row as well as the transform chunk.
					ProjectileController *sphere = new ProjectileController(kControllerRestingSphere, 1.5F, kProjectileNoMotion);
					sphere->SetExclusionMask(0x30);
					node->SetController(sphere);
					Property *tag = new Property(kTagPropertyType);
					tag->SetPropertyFlags(0x40);
					node->AddProperty(tag);
					return (node);
				}, Words({'NODE', 0}),
				Join({
					Chunk('CTRL', Join({Word(kControllerRestingSphere), EngineController(0, 1),
						Chunk('PRAD', Float(1.5F)), Chunk('PFLG', Word(kProjectileNoMotion)), Chunk('PMSK', Word(0x30)), Chunk('PDRG', Float(ProjectileController::kDefaultDragCoefficient)),
						Chunk('PATH', Floats({1.0F, 2.0F, 3.0F, 0.0F, 0.0F, 0.0F, 0.0F})), Terminator()})),
					Chunk('PROP', Join({Word(kTagPropertyType), EngineProperty(0x40)}))}),
				[](const Node *n)
				{
					// GetController gives the base type. The cast yields null both for a missing
					// controller and for one of another class, so the ASSERT below catches either.
					const ProjectileController *sphere = dynamic_cast<const ProjectileController *>(n->GetController());
					ASSERT_NE(sphere, nullptr);
					EXPECT_EQ(sphere->GetControllerIndex(), 1);
					EXPECT_EQ(sphere->GetColliderRadius(), 1.5F);
					EXPECT_EQ(sphere->GetExclusionMask(), 0x30U);
					ASSERT_NE(n->GetFirstProperty(), nullptr);
					EXPECT_EQ(n->GetFirstProperty()->GetPropertyType(), kTagPropertyType);
					EXPECT_EQ(n->GetFirstProperty()->GetPropertyFlags(), 0x40U);
				}},

			{"marker: the marker type in KIND", [] { return (new Marker('tmrk')); }, Words({'MARK', 'tmrk'}), {},
				[](const Node *n) { EXPECT_EQ(static_cast<const Marker *>(n)->GetMarkerType(), Type('tmrk')); }},

			{"locator: the locator type in KIND", [] { return (new LocatorMarker('tloc')); }, Words({'LOCA', 'tloc'}), {},
				[](const Node *n) { EXPECT_EQ(static_cast<const LocatorMarker *>(n)->GetLocatorType(), Type('tloc')); }}
		});
	}

	// A root zone and the row's node, built in code.
	class RowWorld : public World
	{
		public:

			// Name and position are set here rather than in each build, because Save writes the
			// same ones for every row. The root zone keeps its default transform, which Save
			// expects to be the identity. The row is used only during construction, and no pointer
			// to it is kept.
			explicit RowWorld(const Row *row) : World("golden")
			{
				Zone *root = new Zone;
				root->SetNodeName("R");
				Node *node = row->build();
				node->SetNodeName("N");
				node->SetNodePosition(Point3D(1.0F, 2.0F, 3.0F));
				root->AppendNewSubnode(node);
				SetRootNode(root);
			}
	};

	class NodeRecordBytesTest : public TestSupport::EngineTest
	{
		protected:

			// As a member of the fixture it exists before SetUp and is destroyed after TearDown,
			// so the folder outlasts the running engine.
			TestSupport::UserFolder userFolder;

			void SetUp() override
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				TheEngine->SetUserFolder(userFolder.GetPath().c_str());
			}

			void TearDown() override
			{
				// The cookie set in the loop points at a row that no longer exists once the test
				// body has ended, so the constructor is cleared before the engine stops. TearDown
				// also runs after a failed ASSERT.
				TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
				StopEngine();
			}

			std::filesystem::path SavePath(const char *name) const
			{
				return (std::filesystem::path(userFolder.GetPath()) / "Save" / (std::string(name) + ".sav"));
			}
	};
}

TEST_F(NodeRecordBytesTest, EveryKindOfRecordIsWrittenAndReadAsPinned)
{
	// The registrations precede the loop because the rows depend on them: Entity::Get looks up
	// 'tsbl', and records name their particle system and property by type alone. The model, 0x3
	// and 0 given for the entity are the values its EDCL chunk must hold.
	ParticleSystemRegistration dustRegistration(kDustType, "Dust", &ConstructDust);
	PropertyRegistration tagRegistration(kTagPropertyType, "Tag", &ConstructTag);
	EntityRegistration ballRegistration('tsbl', "model/Ball", 0x3, 0);
	ballRegistration.SetDeclared(true);

	for (const Row& row : Rows())
	{
		SCOPED_TRACE(row.name);
		// A lambda without captures converts to a plain function pointer, so the row has to travel
		// through the void cookie. The vector from Rows() lives until the loop ends, which keeps
		// that pointer valid for each load.
		TheWorldMgr->SetWorldConstructor([](const char *, void *cookie) -> World * { return (new RowWorld(static_cast<const Row *>(cookie))); }, const_cast<Row *>(&row));
		ASSERT_EQ(TheWorldMgr->LoadWorld("golden"), kEngineOkay);
		ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("golden"), kEngineOkay);

		std::ifstream saved(SavePath("golden"), std::ios::binary);
		const Bytes expected = Save(row);
		// Stream buffer iterators take each byte as it is, without skipping white space. A file
		// that can't be opened gives no bytes and so a mismatch. As an EXPECT, a mismatch still
		// lets the restore below run, which shows whether writing, reading or both have changed.
		EXPECT_EQ((Bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()}), expected);

		// The same bytes written by hand restore the same node.
		{
			// The inner scope closes the file, which flushes it, before the engine opens it. The
			// separate name makes the restore read these bytes and not the save the engine has
			// just written.
			std::ofstream file(SavePath("by-hand"), std::ios::binary | std::ios::trunc);
			file.write(reinterpret_cast<const char *>(expected.data()), static_cast<std::streamsize>(expected.size()));
		}

		ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("by-hand"), kEngineOkay);
		const Node *node = TheWorldMgr->GetWorld()->GetRootNode()->GetFirstSubnode();
		ASSERT_NE(node, nullptr);
		EXPECT_STREQ(node->GetNodeName(), "N");
		row.check(node);
	}
}
