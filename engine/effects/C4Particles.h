#pragma once

#include <cmath>
#include <type_traits>

#include "effects/C4Effect.h"

namespace C4
{
	class Camera;
	class Emitter;
	class Packer;
	class Setting;
	class Unpacker;
	class World;

	// One particle. Systems with more to keep derive their own record from it; a record is plain data (the pool
	// hands it out zeroed) and packs its own fields after the engine's.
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

		// The longest emit delay or lifetime, either way, that packed data may hold; far beyond any effect's, and
		// far enough from the ends of int32 that a frame's count up or down cannot overflow.
		static constexpr int32 kMaxPackedTime = 1 << 30;

		Particle *Previous() const { return (prevParticle); }
		Particle *Next() const { return (nextParticle); }

		// Emit delay, lifetime, radius, colour, orientation, position, velocity; the list links are not packed.
		void Pack(Packer& data) const;
		void Unpack(Unpacker& data);
	};

	// The record of particle style 4 (strands): the style-4 renderer joins each record to the next along its
	// direction until a record with the end flag.
	struct StrandParticle : Particle
	{
		Vector3D direction;      // the strand's tangent at the record
		float texcoord;          // along the strand's texture
		uint8 strandEnd;         // 1 on the last record of a strand
	};

	// The record of particle style 3 (flames): radius is the flame's half width, and the orientation word holds its
	// height as a float (read with Get/SetFlameHeight).
	struct FlameParticle : Particle
	{
		static constexpr int32 kNoiseVelocityCount = 4;

		float flameIntensity;
		Vector2D noiseOffset;
		Vector2D noiseVelocity[kNoiseVelocityCount];

		float GetFlameHeight() const;
		void SetFlameHeight(float height);
	};

	// Hands out the records of a fixed array that its system owns; nothing is allocated. A record handed out is zeroed,
	// so nothing of its last life is left in it.
	class ParticlePoolBase
	{
		public:

			ParticlePoolBase(int32 count, Particle *first, int32 stride) : particleCount(count), firstRecord(reinterpret_cast<char *>(first)), recordSize(stride) {}
			virtual ~ParticlePoolBase() = default;

			ParticlePoolBase(const ParticlePoolBase&) = delete;
			ParticlePoolBase& operator =(const ParticlePoolBase&) = delete;

			// How many records the pool holds, and how many of them are not handed out.
			int32 GetParticleCount() const { return (particleCount); }
			int32 GetFreeCount() const { return (particleCount - usedCount); }

			// A free, zeroed record, or null when every record is in use.
			Particle *NewParticle();

			// Gives a record back.
			void ReleaseParticle(Particle *particle);

			// A record's pack, as its own type writes and reads it.
			virtual void PackParticle(const Particle *particle, Packer& data) const = 0;
			virtual void UnpackParticle(Particle *particle, Unpacker& data) const = 0;

		private:

			int32 particleCount;
			char *firstRecord;
			int32 recordSize;
			int32 usedCount = 0;

			// Records never handed out are taken in order first, so the array needs no setup before use.
			int32 unusedIndex = 0;
			Particle *freeParticle = nullptr;
	};

	template <class T = Particle> class ParticlePool final : public ParticlePoolBase
	{
		static_assert(std::is_base_of_v<Particle, T> && std::is_trivially_copyable_v<T>, "a particle record is plain data derived from Particle");

		public:

			ParticlePool(int32 count, T *array) : ParticlePoolBase(count, array, static_cast<int32>(sizeof(T))) {}

			T *NewParticle() { return (static_cast<T *>(ParticlePoolBase::NewParticle())); }

			void PackParticle(const Particle *particle, Packer& data) const override { static_cast<const T *>(particle)->Pack(data); }
			void UnpackParticle(Particle *particle, Unpacker& data) const override { static_cast<T *>(particle)->Unpack(data); }
	};

	enum : uint32
	{
		kParticleSystemSelfDestruct = 1 << 0,     // the engine deletes the system once AnimateParticles returns false
		kParticleSystemSoftDepth = 1 << 1,        // rendering options: stored, the headless renderer draws nothing
		kParticleSystemPointSprite = 1 << 3,
		kParticleSystemNonpersistent = 1 << 4     // its particles are left out of packed data
	};

	// An effect made of particles drawn from a pool. Once preprocessed in a world it is moved every frame by the world
	// and rendered by the world's render pass.
	class ParticleSystem : public Effect, public ListElement<ParticleSystem>
	{
		friend class World;

		public:

			// The blend state a system's renderable starts with: additive.
			static constexpr uint32 kDefaultBlendState = kBlendAdd;

			ParticleSystem(Type type, ParticlePoolBase *pool, int32 style, const char *textureName = nullptr);
			~ParticleSystem() override;

			Type GetParticleSystemType() const { return (particleSystemType); }
			Type GetNodeSubtype() const override { return (particleSystemType); }
			int32 GetParticleStyle() const { return (particleStyle); }
			const char *GetTextureName() const { return (textureName); }
			ParticlePoolBase *GetParticlePool() const { return (particlePool); }

			uint32 GetParticleSystemFlags() const { return (particleSystemFlags); }
			void SetParticleSystemFlags(uint32 flags) { particleSystemFlags = flags; }

			// Whether the particle positions are in the node's own space, drawn with the node's world transform, rather
			// than in world space (the default). Set by a system before it emits.
			bool NodeSpaceParticles() const { return (nodeSpaceParticles); }
			void SetNodeSpaceParticles(bool nodeSpace) { nodeSpaceParticles = nodeSpace; }

			// The transform the renderer takes particle positions through: the node's world transform for node-space
			// particles, identity otherwise.
			Transform4D GetParticleTransform() const;

			// Milliseconds since the system was last rendered: 0 when it was rendered in the previous frame.
			int32 GetTimeSinceRender() const { return (timeSinceRender); }

			Particle *GetFirstParticle() const { return (firstParticle); }
			Particle *GetLastParticle() const { return (lastParticle); }
			int32 GetLiveParticleCount() const { return (liveParticleCount); }

			// Appends a particle from the pool at the tail (drawn last, in front). Nothing for null.
			void AddParticle(Particle *particle);

			// Puts a particle from the pool at the head (drawn first, behind every other). Nothing for null.
			void AddFarthestParticle(Particle *particle);

			// Unlinks a particle and gives it back to the pool.
			void FreeParticle(Particle *particle);

			void FreeAllParticles();

			// Whether a particle is still inside the world's range (a position, velocity or radius Unpack would take);
			// one carried past it is dead. The same test as InWorldRange (no number fails it), made without a branch
			// per value: every live particle of every system takes it every frame.
			static bool ParticleInWorldRange(const Particle *particle)
			{
				auto within = [](float v) { return (static_cast<int>(std::fabs(v) <= kMaxWorldValue)); };
				const Point3D& p = particle->position;
				const Vector3D& v = particle->velocity;
				return ((within(particle->radius) & within(p.x) & within(p.y) & within(p.z) & within(v.x) & within(v.y) & within(v.z)) != 0);
			}

			// Frees the particle when it has been carried past the world's range; true when it was.
			bool FreeParticleOutOfRange(Particle *particle)
			{
				if (ParticleInWorldRange(particle)) return (false);

				FreeParticle(particle);
				return (true);
			}

			// Once a frame: AnimateParticles, then a particle carried past the world's range is freed as dead (by
			// AnimateParticles itself for a system that says so, see SetRangeCheckedInAnimation), then the time since
			// render grows by the frame time. A system with kParticleSystemSelfDestruct whose AnimateParticles
			// returned false is marked, and the world deletes it once Move returns, so an override may still run
			// after calling this.
			virtual void Move();

			// Called by Move; false when the system has nothing left to show.
			virtual bool AnimateParticles();

			// Called by the world's render pass for an enabled system while the world has a camera: resets the time
			// since render and hands the system's renderable to the list. The headless list is only counted.
			virtual void Render(const Camera *camera, List<Renderable> *renderList);

			// The emitter connected to the system (the kConnectorEmitter link), or null when none is or the node
			// linked under that key is not an emitter.
			Emitter *GetConnectedEmitter() const;
			void SetConnectedEmitter(Emitter *emitter);

			// Editor settings in categories, as the world editor lists them under their titles. The engine's system
			// has no category of its own; a subclass adds its categories after its base's, answers for them and hands
			// every other category down. GetCategoryType gives 0 (and no title) for an index outside
			// 0 .. GetCategoryCount() − 1; GetCategorySetting gives a new setting (the caller deletes it) or null;
			// SetCategorySetting ignores a setting it does not know.
			virtual int32 GetCategoryCount() const;
			virtual Type GetCategoryType(int32 index, const char **title) const;
			virtual int32 GetCategorySettingCount(Type category) const;
			virtual Setting *GetCategorySetting(Type category, int32 index, uint32 flags) const;
			virtual void SetCategorySetting(Type category, const Setting *setting);

			// The bounds of the particles in the node's own space; false when there are none.
			virtual bool CalculateBoundingSphere(BoundingSphere *sphere) const;

			// The system's live records in list order, each through its record's pack, unless the system has
			// kParticleSystemNonpersistent; a record Unpack would refuse is left out. Unpack first frees every particle; it fails (false, the system left empty)
			// for a truncated or oversized chunk, more records than the pool holds, a float that is not finite, a
			// position, velocity or radius outside the world's range, or a time beyond Particle::kMaxPackedTime.
			virtual void Pack(Packer& data, uint32 packFlags) const;
			virtual bool Unpack(Unpacker& data, uint32 unpackFlags);

			void Preprocess() override;
			void Neutralize() override;

		protected:

			// For a system whose AnimateParticles hands every particle it keeps to FreeParticleOutOfRange once it has
			// moved it, and adds none after: Move then makes no walk of its own over the particles.
			void SetRangeCheckedInAnimation() { rangeCheckedInAnimation = true; }

		private:

			Type particleSystemType;
			ParticlePoolBase *particlePool;
			int32 particleStyle;
			const char *textureName;
			uint32 particleSystemFlags = 0;
			int32 timeSinceRender = 0;
			bool deletePending = false;
			bool nodeSpaceParticles = false;
			bool rangeCheckedInAnimation = false;

			Particle *firstParticle = nullptr;
			Particle *lastParticle = nullptr;
			int32 liveParticleCount = 0;

			World *particleWorld = nullptr;
	};

	// Gives the system's setting of the category and identifier a value typed as text, as ApplySettingText does for
	// other objects: 0, kSettingUnknown or kSettingRefused (the system unchanged in both cases).
	EngineResult ApplyCategorySettingText(ParticleSystem *system, Type category, Type identifier, const char *text);
}
