/*
 * Runs the life of particles: pools hand out fixed-size records, and a particle system links them
 * into its own list, moves them, saves them and gives them back. A record is either in one
 * system's list or on the pool's free list, and nextParticle serves as the link in both. A system
 * registers with its world in Preprocess and leaves it in Neutralize or its destructor. Pack and
 * Unpack apply the same validity test, so what is written can be read back.
 */
#include "effects/C4Particles.h"

#include <cstring>
#include <memory>

#include "core/C4Time.h"
#include "effects/C4Emitter.h"
#include "world/C4Setting.h"
#include "world/C4Packing.h"
#include "world/C4World.h"

namespace C4
{
	namespace
	{
		// The chunk of a system's packed records: their count, then each record's pack.
		constexpr ChunkLayout kParticlesChunk = {'PRTL', kChunkSizeVariable};
		constexpr ChunkLayout kParticleSystemChunks[] = {kParticlesChunk};

		// The engine's fields of a record read from outside, held to what the systems' arithmetic can take.
		bool ValidPackedParticle(const Particle *particle)
		{
			// Both times may be negative, so each is bounded on either side of zero.
			constexpr int32 maxTime = Particle::kMaxPackedTime;
			if ((particle->emitTime < -maxTime) || (particle->emitTime > maxTime) || (particle->lifeTime < -maxTime) || (particle->lifeTime > maxTime)) return (false);
			return (ParticleSystem::ParticleInWorldRange(particle));
		}
	}

	void Particle::Pack(Packer& data) const
	{
		// Unpack must read these fields in exactly this order. The list links are left out, since
		// pointers mean nothing in a save; AddParticle rebuilds them.
		data << emitTime << lifeTime << radius << color << orientation << position << velocity;
	}

	void Particle::Unpack(Unpacker& data)
	{
		data >> emitTime >> lifeTime >> radius >> color >> orientation >> position >> velocity;
	}

	float FlameParticle::GetFlameHeight() const
	{
		float height;
		// The height lives in the bits of the orientation field, so Pack saves it without a field
		// of its own. Copying the bytes keeps the bit pattern, where a cast would convert the
		// number.
		std::memcpy(&height, &orientation, 4);
		return (height);
	}

	void FlameParticle::SetFlameHeight(float height)
	{
		std::memcpy(&orientation, &height, 4);
	}

	Particle *ParticlePoolBase::NewParticle()
	{
		// Released records are reused first, the latest one released before the others. Only when
		// there are none is a record taken that was never used, and null means that the pool is
		// exhausted.
		Particle *particle = freeParticle;
		if (particle)
		{
			freeParticle = particle->nextParticle;
		}
		else if (unusedIndex < particleCount)
		{
			// Steps in bytes of recordSize, because a pool's records may be larger than the base
			// Particle.
			particle = reinterpret_cast<Particle *>(firstRecord + static_cast<std::ptrdiff_t>(unusedIndex) * recordSize);
			unusedIndex++;
		}
		else
		{
			return (nullptr);
		}

		// Records are plain data (the pool template checks), so zero bytes are zero fields and null links.
		std::memset(static_cast<void *>(particle), 0, static_cast<std::size_t>(recordSize));
		usedCount++;
		return (particle);
	}

	void ParticlePoolBase::ReleaseParticle(Particle *particle)
	{
		particle->prevParticle = nullptr;
		// Overwrites the list link, so a record must be out of its system's list before it comes
		// here, and a loop must read its successor beforehand.
		particle->nextParticle = freeParticle;
		freeParticle = particle;
		usedCount--;
	}

	ParticleSystem::ParticleSystem(Type type, ParticlePoolBase *pool, int32 style, const char *texture) : Effect(kEffectParticleSystem), particleSystemType(type), particlePool(pool), particleStyle(style), textureName(texture)
	{
		GetEffectRenderable()->SetBlendState(kDefaultBlendState);
	}

	ParticleSystem::~ParticleSystem()
	{
		if (particleWorld) particleWorld->RemoveParticleSystem(this);
	}

	Transform4D ParticleSystem::GetParticleTransform() const
	{
		return ((nodeSpaceParticles) ? GetWorldTransform() : Transform4D());
	}

	void ParticleSystem::AddParticle(Particle *particle)
	{
		if (!particle) return;

		particle->prevParticle = lastParticle;
		particle->nextParticle = nullptr;
		if (lastParticle) lastParticle->nextParticle = particle;
		else firstParticle = particle;
		lastParticle = particle;
		liveParticleCount++;
	}

	void ParticleSystem::AddFarthestParticle(Particle *particle)
	{
		if (!particle) return;

		// The mirror of AddParticle: the particle goes in at the head of the list instead of the
		// tail.
		particle->prevParticle = nullptr;
		particle->nextParticle = firstParticle;
		if (firstParticle) firstParticle->prevParticle = particle;
		else lastParticle = particle;
		firstParticle = particle;
		liveParticleCount++;
	}

	void ParticleSystem::FreeParticle(Particle *particle)
	{
		if (!particle) return;

		// A missing neighbour means that the particle is an end of the list, so firstParticle or
		// lastParticle moves instead. For a sole particle both become null.
		if (particle->prevParticle) particle->prevParticle->nextParticle = particle->nextParticle;
		else firstParticle = particle->nextParticle;
		if (particle->nextParticle) particle->nextParticle->prevParticle = particle->prevParticle;
		else lastParticle = particle->prevParticle;
		liveParticleCount--;

		// Comes after the unlinking, which still needs the links that the pool overwrites.
		if (particlePool) particlePool->ReleaseParticle(particle);
	}

	void ParticleSystem::FreeAllParticles()
	{
		while (firstParticle) FreeParticle(firstParticle);
	}

	void ParticleSystem::Move()
	{
		// Taken before the range check below, so with the base AnimateParticles a system that
		// loses its last particle there counts as alive until the next Move.
		bool alive = AnimateParticles();

		// A particle carried past the world's range is dead: nothing could read it back from a save.
		if (!rangeCheckedInAnimation)
		{
			Particle *next = nullptr;
			for (Particle *particle = firstParticle; particle; particle = next)
			{
				// Read first, because freeing the particle turns nextParticle into a free list
				// link.
				next = particle->nextParticle;
				FreeParticleOutOfRange(particle);
			}
		}

		int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		// Held below overflow for a system that is never drawn.
		if (timeSinceRender <= 0x3FFFFFFF) timeSinceRender += dt;

		// Only sets a flag, so the system still exists when Move returns to its caller.
		if ((!alive) && (particleSystemFlags & kParticleSystemSelfDestruct)) deletePending = true;
	}

	bool ParticleSystem::AnimateParticles()
	{
		return (firstParticle != nullptr);
	}

	void ParticleSystem::Render(const Camera *, List<Renderable> *renderList)
	{
		// Starts the count of time undrawn afresh, even when there is no list to append to; Move
		// adds to it each frame.
		timeSinceRender = 0;
		if (renderList) renderList->Append(GetEffectRenderable());
	}

	Emitter *ParticleSystem::GetConnectedEmitter() const
	{
		Node *node = GetConnectedNode(kConnectorEmitter);
		// The connector can hold any node, so the type is checked before the cast.
		return (((node) && (node->GetNodeType() == kNodeEmitter)) ? static_cast<Emitter *>(node) : nullptr);
	}

	void ParticleSystem::SetConnectedEmitter(Emitter *emitter)
	{
		SetConnectedNode(kConnectorEmitter, emitter);
	}

	int32 ParticleSystem::GetCategoryCount() const
	{
		return (0);
	}

	Type ParticleSystem::GetCategoryType(int32, const char **title) const
	{
		if (title) *title = nullptr;
		return (0);
	}

	int32 ParticleSystem::GetCategorySettingCount(Type) const
	{
		return (0);
	}

	Setting *ParticleSystem::GetCategorySetting(Type, int32, uint32) const
	{
		return (nullptr);
	}

	void ParticleSystem::SetCategorySetting(Type, const Setting *)
	{
	}

	EngineResult ApplyCategorySettingText(ParticleSystem *system, Type category, Type identifier, const char *text)
	{
		if (!system) return (kSettingUnknown);

		int32 count = system->GetCategorySettingCount(category);
		for (int32 index = 0; index < count; index++)
		{
			// Each setting fetched is owned here and freed at the end of its pass, whether it
			// matched or not.
			std::unique_ptr<Setting> setting(system->GetCategorySetting(category, index, 0));
			if ((!setting) || (setting->GetSettingIdentifier() != identifier)) continue;

			// Text that cannot be read returns before SetCategorySetting, so the system keeps its
			// old value.
			if (!setting->ReadText(text)) return (kSettingRefused);
			system->SetCategorySetting(category, setting.get());
			return (kEngineOkay);
		}

		return (kSettingUnknown);
	}

	bool ParticleSystem::CalculateBoundingSphere(BoundingSphere *) const
	{
		return (false);
	}

	void ParticleSystem::Pack(Packer& data, uint32) const
	{
		// A nonpersistent or empty system writes no particle chunk, just the terminator.
		if ((particlePool) && (!(particleSystemFlags & kParticleSystemNonpersistent)) && (firstParticle))
		{
			// Only what Unpack accepts is written, so no stray record can make the whole save unreadable.
			int32 count = 0;
			// Each valid record adds 1. The count precedes the records, so it takes a pass of its
			// own, with the same test as the writing loop; if the two differed, Unpack would
			// refuse the chunk.
			for (const Particle *particle = firstParticle; particle; particle = particle->nextParticle) count += ValidPackedParticle(particle);

			uint32 chunk = data.BeginChunk(kParticlesChunk.type);
			data << count;
			for (const Particle *particle = firstParticle; particle; particle = particle->nextParticle)
			{
				if (ValidPackedParticle(particle)) particlePool->PackParticle(particle, data);
			}

			data.EndChunk(chunk);
		}

		data.WriteTerminator();
	}

	bool ParticleSystem::Unpack(Unpacker& data, uint32)
	{
		// Gives the system's own records back first, so that they count as free when the saved
		// count is checked against the pool.
		FreeAllParticles();

		bool okay = UnpackChunkList(data, kParticleSystemChunks, [this](const ChunkHeader&, Unpacker& chunk)
		{
			int32 count = 0;
			chunk >> count;
			// Checked before any record is taken, so a bad count cannot drain the pool or make
			// NewParticle return null in the loop.
			if ((chunk.Failed()) || (!particlePool) || (count < 0) || (count > particlePool->GetFreeCount())) return (false);

			// Taken as a baseline, so that only nonfinite values met while reading these records
			// cause a refusal.
			uint32 nonfinite = chunk.GetNonfiniteCount();
			for (int32 k = 0; k < count; k++)
			{
				Particle *particle = particlePool->NewParticle();
				particlePool->UnpackParticle(particle, chunk);
				// Linked before it is validated, so that after a refusal FreeAllParticles finds
				// this record too and returns it to the pool.
				AddParticle(particle);
				if (!ValidPackedParticle(particle)) return (false);
			}

			// The records fill the chunk exactly; anything else is a record of another layout.
			return ((!chunk.Failed()) && (chunk.GetRemaining() == 0) && (chunk.GetNonfiniteCount() == nonfinite));
		});

		if (okay) return (true);

		// Loading is all or nothing: records read before the failure are dropped as well.
		FreeAllParticles();
		return (false);
	}

	void ParticleSystem::Preprocess()
	{
		Effect::Preprocess();

		World *world = GetWorld();
		// Compared with the world joined earlier, so a repeated Preprocess in the same world does
		// not register twice, and a move to another world leaves the old one first.
		if (world != particleWorld)
		{
			if (particleWorld) particleWorld->RemoveParticleSystem(this);
			if (world) world->AddParticleSystem(this);
		}
	}

	void ParticleSystem::Neutralize()
	{
		if (particleWorld) particleWorld->RemoveParticleSystem(this);
		Effect::Neutralize();
	}
}
