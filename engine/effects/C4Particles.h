#pragma once

#include "effects/C4Effect.h"

namespace C4
{
	class World;

	// One particle. Systems with more to keep derive their own record from it.
	struct Particle
	{
		Particle *prevParticle;
		Particle *nextParticle;

		int32 emitTime;          // ms before it appears
		int32 lifeTime;          // ms left
		float radius;
		ColorRGBA color;
		uint32 orientation;      // 256ths of a turn in the top 8 bits
		Point3D position;        // world space
		Vector3D velocity;       // units per ms

		Particle *Previous() const { return (prevParticle); }
		Particle *Next() const { return (nextParticle); }
	};

	// Hands out the records of a fixed array that its system owns; nothing is allocated.
	class ParticlePoolBase
	{
		public:

			ParticlePoolBase(int32 count, Particle *first, int32 stride) : particleCount(count), firstRecord(reinterpret_cast<char *>(first)), recordSize(stride) {}

			ParticlePoolBase(const ParticlePoolBase&) = delete;
			ParticlePoolBase& operator =(const ParticlePoolBase&) = delete;

			int32 GetParticleCount() const { return (particleCount); }

			// A free record, or null when every record is in use.
			Particle *NewParticle();

			// Gives a record back.
			void ReleaseParticle(Particle *particle);

		private:

			int32 particleCount;
			char *firstRecord;
			int32 recordSize;

			// Records never handed out are taken in order first, so the array needs no setup before use.
			int32 unusedIndex = 0;
			Particle *freeParticle = nullptr;
	};

	template <class T = Particle> class ParticlePool : public ParticlePoolBase
	{
		public:

			ParticlePool(int32 count, T *array) : ParticlePoolBase(count, array, static_cast<int32>(sizeof(T))) {}

			T *NewParticle() { return (static_cast<T *>(ParticlePoolBase::NewParticle())); }
	};

	enum : uint32
	{
		kParticleSystemSelfDestruct = 1 << 0,     // the engine deletes the system once AnimateParticles returns false
		kParticleSystemNonpersistent = 1 << 4     // its particles are left out of packed data
	};

	// An effect made of particles drawn from a pool. Once preprocessed in a world it is animated every frame.
	class ParticleSystem : public Effect, public ListElement<ParticleSystem>
	{
		friend class World;

		public:

			ParticleSystem(Type type, ParticlePoolBase *pool, int32 style, const char *textureName = nullptr);
			~ParticleSystem() override;

			Type GetParticleSystemType() const { return (particleSystemType); }
			Type GetNodeSubtype() const override { return (particleSystemType); }
			int32 GetParticleStyle() const { return (particleStyle); }
			const char *GetTextureName() const { return (textureName); }

			uint32 GetParticleSystemFlags() const { return (particleSystemFlags); }
			void SetParticleSystemFlags(uint32 flags) { particleSystemFlags = flags; }

			Particle *GetFirstParticle() const { return (firstParticle); }
			Particle *GetLastParticle() const { return (lastParticle); }
			int32 GetLiveParticleCount() const { return (liveParticleCount); }

			// Appends a particle from the pool at the tail.
			void AddParticle(Particle *particle);

			// Unlinks a particle and gives it back to the pool.
			void FreeParticle(Particle *particle);

			void FreeAllParticles();

			// Called once a frame; false when the system has nothing left to show.
			virtual bool AnimateParticles();

			// The bounds of the particles; false when there are none.
			virtual bool CalculateBoundingSphere(BoundingSphere *sphere) const;

			void Preprocess() override;
			void Neutralize() override;

		private:

			Type particleSystemType;
			ParticlePoolBase *particlePool;
			int32 particleStyle;
			const char *textureName;
			uint32 particleSystemFlags = 0;

			Particle *firstParticle = nullptr;
			Particle *lastParticle = nullptr;
			int32 liveParticleCount = 0;

			World *particleWorld = nullptr;
	};
}
