// Feeds arbitrary packed particles to each of the game's particle systems. The first byte picks the system, the
// second the frame time; the rest is the system's packed data. Data that is refused leaves the system empty; data
// that is taken packs again to bytes that come back the same. The system then runs a few frames in the arena, where
// every particle left must stay finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/C4Time.h"
#include "game/effects/BloodParticleSystem.h"
#include "effects/C4Emitter.h"
#include "game/effects/DropletParticleSystem.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/HelixParticleSystem.h"
#include "game/effects/MaterializeParticleSystem.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/SmokeParticleSystem.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/effects/WaterParticleSystem.h"
#include "world/C4Packing.h"
#include "world/C4World.h"

#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 4;
	constexpr int kSystemKindCount = 11;

	ParticleSystem *NewSystem(int kind)
	{
		switch (kind)
		{
			case 0: return (new RocketExplosionParticleSystem);
			case 1: return (new SmokeTrailParticleSystem(ColorRGBA(1.0F, 1.0F, 1.0F, 0.5F), "texture/Trail"));
			case 2: return (new BloodParticleSystem(20));
			case 3: return (new MaterializeParticleSystem(ColorRGB(0.2F, 1.0F, 0.3F), 0.5F, 0.002F));
			case 4: return (new HelixParticleSystem(ColorRGB(1.0F, 0.875F, 0.25F), 0.2F, 0.001F));
			case 5: return (new SmokeParticleSystem(0.5F, 3.0F));
			case 6: return (new DropletParticleSystem);
			case 7: return (new MistParticleSystem);
			case 8: return (new SplashParticleSystem);
			case 9: return (new RainParticleSystem);
			default: return (new BurningRainParticleSystem);
		}
	}

	std::vector<uint8> Pack(const ParticleSystem *system)
	{
		std::vector<uint8> bytes;
		Packer packer(&bytes);
		system->Pack(packer, 0);
		return (bytes);
	}

	bool Finite(const Particle *particle)
	{
		const Point3D& p = particle->position;
		const ColorRGBA& c = particle->color;
		return ((std::isfinite(p.x)) && (std::isfinite(p.y)) && (std::isfinite(p.z)) && (std::isfinite(particle->radius)) && (std::isfinite(c.red)) && (std::isfinite(c.green)) && (std::isfinite(c.blue)) && (std::isfinite(c.alpha)));
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) return (0);

	int kind = data[0] % kSystemKindCount;
	int32 frameTime = data[1];

	GameSession game;
	std::unique_ptr<ParticleSystem> system(NewSystem(kind));
	ParticlePoolBase *pool = system->GetParticlePool();

	Unpacker unpacker(data + 2, static_cast<uint32>(size - 2));
	if (!system->Unpack(unpacker, 0))
	{
		Require((system->GetFirstParticle() == nullptr) && (system->GetLiveParticleCount() == 0), "refused particles are left in the system");
		Require(pool->GetFreeCount() == pool->GetParticleCount(), "refused particles are not given back to the pool");
		return (0);
	}

	Require(system->GetLiveParticleCount() + pool->GetFreeCount() == pool->GetParticleCount(), "the pool and the list disagree");

	std::vector<uint8> packed = Pack(system.get());
	std::unique_ptr<ParticleSystem> copy(NewSystem(kind));
	Unpacker again(packed.data(), static_cast<uint32>(packed.size()));
	Require(copy->Unpack(again, 0), "particles a system took cannot be read back from its own pack");
	Require(again.GetRemaining() == 0, "a system's pack holds more than it reads");
	Require(Pack(copy.get()) == packed, "particles change between a pack and the next");
	copy.reset();

	if (TheWorldMgr->LoadWorld("world/Arena") != kEngineOkay) return (0);
	TheTimeMgr->SetFrameTime(frameTime);

	// The world owns the system from here; one that ends deletes itself. Systems that emit from a volume get one.
	Link<Node> link(system.get());
	Node *root = TheWorldMgr->GetWorld()->GetRootNode();
	if (kind >= 6)
	{
		Emitter *emitter = new BoxEmitter(Vector3D(2.0F, 2.0F, 2.0F));
		root->AppendNewSubnode(emitter);
		system->SetConnectedEmitter(emitter);
	}

	root->AppendNewSubnode(system.release());
	game.RunFrames(kFrameCount);

	const ParticleSystem *running = static_cast<const ParticleSystem *>(link.GetTarget());
	if (running)
	{
		for (const Particle *particle = running->GetFirstParticle(); particle; particle = particle->Next()) Require(Finite(particle), "a particle is not finite after a few frames");
	}

	return (0);
}
