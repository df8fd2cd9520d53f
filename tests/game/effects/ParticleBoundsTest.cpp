// Every live particle of a bounded effect stays inside the effect's bounding sphere for the whole of a run.

#include <functional>

#include "game/effects/BloodParticleSystem.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/HelixParticleSystem.h"
#include "game/effects/MaterializeParticleSystem.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using ParticleBoundsTest = TestSupport::ParticleWorldTest;
}

// Runs each effect for up to 300 frames, 30 rounds of 258 ms, or until it deletes itself, and
// measures its started particles after each frame. Only a particle's centre is held to the sphere;
// its radius is not added.
TEST_F(ParticleBoundsTest, LiveParticlesStayInsideTheBoundingSphere)
{
	struct Case
	{
		const char *name;
		std::function<ParticleSystem *()> make;
	};

	const Case cases[] =
	{
		{"fighter ring", [] { return (new MaterializeParticleSystem(ColorRGB(0.2F, 1.0F, 0.3F), 0.5F, 0.002F)); }},
		{"pickup ring", [] { return (new MaterializeParticleSystem(ColorRGB(1.0F, 0.9F, 0.2F), 1.7F, 1.7F * 0.002F)); }},
		{"helix", [] { return (new HelixParticleSystem(ColorRGB(1.0F, 0.875F, 0.25F), 0.2F, 0.001F)); }},
		{"explosion", [] { return (new RocketExplosionParticleSystem); }},
		{"blood", [] { return (new BloodParticleSystem(100)); }}
	};

	// Frame times from 1 to 100 ms, the same for every case.
	const int32 frameTimes[] = {16, 1, 33, 100, 7, 16, 50, 16, 16, 3};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Seeding again for each case keeps its random draws independent of the cases before it.
		Math::SetRandomSeed(11);
		ParticleSystem *system = AddNode(c.make(), Point3D(3.0F, -2.0F, 1.0F));
		Link<Node> link(system);

		int checked = 0;
		for (int frame = 0; (frame < 300) && (link.GetTarget()); frame++)
		{
			Frame(frameTimes[frame % 10]);
			// The system may have deleted itself during Frame, which leaves the plain pointer
			// dangling.
			if (!link.GetTarget()) break;

			BoundingSphere sphere;
			ASSERT_TRUE(system->CalculateBoundingSphere(&sphere));
			// The sphere is in the system's own space but particle positions are in world space.
			Point3D center = system->GetWorldTransform() * sphere.center;
			for (const Particle *p = system->GetFirstParticle(); p; p = p->Next())
			{
				if (p->emitTime > 0) continue;
				ASSERT_LE(Magnitude(p->position - center), sphere.radius) << "frame " << frame;
				checked++;
			}
		}

		// Without this, a run that measured no particles would pass.
		EXPECT_GT(checked, 1000);
		delete link.GetTarget();
	}
}
