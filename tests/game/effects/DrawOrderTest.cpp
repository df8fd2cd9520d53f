// Where one effect takes several random numbers at once, it takes them in a fixed order, so that a seeded run gives
// the same drops, gusts and fireballs whichever compiler built the game.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Time.h"
#include "effects/C4Emitter.h"
#include "support/ParticleTestSupport.h"
#include "game/weapons/MissileTestSupport.h"

#include "game/effects/DropletParticleSystem.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/scenery/WindController.h"
#include "world/C4Cloth.h"

using namespace C4;

namespace
{
	// The scripted draws count up from 1: the kth float draw of x gives x·(k mod 16)/16, the kth integer draw of n
	// gives k mod n.
	int32 drawCount = 0;

	int32 CountedDraw(int32 n) { return (++drawCount % n); }
	float CountedFloatDraw(float x) { return (x * static_cast<float>(++drawCount % 16) * 0.0625F); }
	float Drawn(float x, int32 k) { return (x * static_cast<float>(k) * 0.0625F); }

	class DrawOrderTest : public MissileTest::MissileWorldTest
	{
		protected:

			template <class T> T *AddNode(T *node, const Point3D& position)
			{
				node->SetNodePosition(position);
				world->GetRootNode()->AppendNewSubnode(node);
				return (node);
			}

			template <class T> T *AddSystem(T *system, const Point3D& emitterPosition, const Vector3D& emitterSize)
			{
				system->SetConnectedEmitter(AddNode(new BoxEmitter(emitterSize), emitterPosition));
				return (AddNode(system, emitterPosition));
			}

			WindController *FindWind() const
			{
				Zone *root = world->GetRootNode();
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if (WindController *wind = dynamic_cast<WindController *>(node->GetController())) return (wind);
				}

				return (nullptr);
			}
	};
}

TEST_F(DrawOrderTest, EachEffectTakesItsDrawsInOneOrder)
{
	TestSupport::ScriptedRandom script(&CountedDraw, &CountedFloatDraw);

	struct Row
	{
		const char *site;
		std::function<std::vector<float> ()> run;     // starts the count and returns what the draws made
		std::vector<float> expected;
	};

	const Row rows[] =
	{
		// Radius, colour and the top point (3/16 − 0.5, 4/16 − 0.5) come first, then y and x of the velocity.
		{"droplet velocity", [this]()
		{
			DropletParticleSystem *system = AddSystem(new DropletParticleSystem, Point3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 5.0F));
			TheTimeMgr->SetDeltaTime(2, 2.0F);
			drawCount = 0;
			system->AnimateParticles();
			const Particle *drop = system->GetFirstParticle();
			return ((drop) ? std::vector<float>{drop->velocity.x, drop->velocity.y, drop->velocity.z} : std::vector<float>{});
		}, {0.3125F * Drawn(0.001F, 6), 0.25F * Drawn(0.001F, 5), 0.0F}},

		// The colour and the top point first, then z, y and x of the velocity.
		{"rain drop velocity", [this]()
		{
			RainParticleSystem *system = AddSystem(new RainParticleSystem, Point3D(0.0F, 0.0F, 0.0F), Vector3D(4.0F, 4.0F, 1.0F));
			TheTimeMgr->SetDeltaTime(1, 1.0F);
			drawCount = 0;
			system->AnimateParticles();
			const Particle *drop = system->GetFirstParticle();
			return ((drop) ? std::vector<float>{drop->velocity.x, drop->velocity.y, drop->velocity.z} : std::vector<float>{});
		}, {Drawn(0.002F, 6) - 0.001F, Drawn(0.002F, 5) - 0.001F, -0.02F - Drawn(0.01F, 4)}},

		// y, then x.
		{"flame noise offset", [this]()
		{
			FlameParticleSystem *flames = AddNode(new FlameParticleSystem, Point3D(0.0F, 0.0F, 0.0F));
			drawCount = 0;
			flames->AddFlame(Point3D(6.0F, 0.0F, 0.0F));
			const FlameParticle *flame = static_cast<const FlameParticle *>(flames->GetFirstParticle());
			return ((flame) ? std::vector<float>{flame->noiseOffset.x, flame->noiseOffset.y} : std::vector<float>{});
		}, {Drawn(1.0F, 2), Drawn(1.0F, 1)}},

		// The interval takes no draw when its ends are equal; the top point, then y and x of the lean.
		{"fireball from the burning rain", [this]()
		{
			BurningRainParticleSystem *rain = AddSystem(new BurningRainParticleSystem, Point3D(6.0F, 0.0F, 1.5F), Vector3D(4.0F, 4.0F, 0.5F));
			EXPECT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMIN', "0.016"), kEngineOkay);
			EXPECT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMAX', "0.016"), kEngineOkay);
			rain->Preprocess();

			// The first move rains and leaves the unseen rain frozen; the second sends the fireball.
			TheTimeMgr->SetDeltaTime(16, 16.0F);
			rain->Move();
			drawCount = 0;
			rain->Move();
			int32 index = world->NewControllerIndex() - 1;
			RunFrames(1);
			const FireballController *fireball = dynamic_cast<FireballController *>(world->GetController(index));
			if (!fireball) return (std::vector<float>{});
			Vector3D lean = fireball->GetInitialVelocity() / -fireball->GetInitialVelocity().z;
			return (std::vector<float>{fireball->GetInitialPosition().x, fireball->GetInitialPosition().y, lean.x, lean.y});
		}, {4.0F + Drawn(4.0F, 1), -2.0F + Drawn(4.0F, 2), Drawn(1.0F, 4) - 0.5F, Drawn(1.0F, 3) - 0.5F}},

		// z, y, then x.
		{"wind gust", [this]()
		{
			WindController *wind = FindWind();
			if ((!wind) || (!wind->GetClothController())) return (std::vector<float>{});

			// Preprocessed again, it sends a gust in its next move.
			wind->Preprocess();
			TheTimeMgr->SetDeltaTime(16, 16.0F);
			drawCount = 0;
			wind->Move();
			RunFrames(1);
			Vector3D gust = wind->GetClothController()->GetWindVector();
			return (std::vector<float>{gust.x, gust.y, gust.z});
		}, {Drawn(0.008F, 3) + 0.004F, Drawn(0.004F, 2) + 0.001F, Drawn(0.014F, 1) - 0.007F}},

		// The puff's lifetime, then its place along the flight, then its orientation.
		{"fireball trail puff", [this]()
		{
			FireballController *fireball = LaunchFireball(Point3D(6.0F, 0.0F, 2.0F), Vector3D(0.03F, 0.0F, 0.0F));
			SmokeTrailParticleSystem *trail = (fireball) ? fireball->GetTrail() : nullptr;
			if ((!trail) || (trail->GetFirstParticle())) return (std::vector<float>{});
			TheTimeMgr->SetDeltaTime(16, 16.0F);
			drawCount = 0;
			fireball->UpdateTrail();
			const Particle *puff = trail->GetFirstParticle();
			if ((!puff) || (puff->Next())) return (std::vector<float>{});
			return (std::vector<float>{static_cast<float>(puff->lifeTime), static_cast<float>(puff->orientation >> 24)});
		}, {1501.0F, 3.0F}}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.site);
		std::vector<float> drawn = row.run();
		ASSERT_EQ(drawn.size(), row.expected.size());
		for (size_t i = 0; i < drawn.size(); i++) EXPECT_FLOAT_EQ(drawn[i], row.expected[i]) << "component " << i;
	}
}
