#pragma once

#include <string>

#include "core/C4Resource.h"
#include "world/C4Node.h"
#include "effects/C4SoundGroup.h"

namespace C4
{
	class World;

	// Sound manager flags.
	enum : uint32
	{
		kSoundReverb = 1 << 0         // rooms echo
	};

	// The headless sound system: it plays nothing aloud but keeps count of what was played.
	class SoundMgr
	{
		public:

			SoundMgr();
			~SoundMgr();

			SoundMgr(const SoundMgr&) = delete;
			SoundMgr& operator =(const SoundMgr&) = delete;

			// Sounds started since the manager was created.
			int32 GetPlayedSoundCount() const { return (playedSoundCount); }

			// Sound flags (kSoundReverb); the engine's "soundReverb" variable sets the reverb flag.
			uint32 GetSoundFlags() const { return (soundFlags); }
			void SetSoundFlags(uint32 flags) { soundFlags = flags; }

			// A source started playing a sound resource at a world position.
			void SoundPlayed(const char *name, const Point3D& position);

			// The listener's velocity in units per ms, which the sounds it hears would be shifted by; whoever carries
			// the listener sets it each frame. Zero until set.
			const Vector3D& GetListenerVelocity() const { return (listenerVelocity); }
			void SetListenerVelocity(const Vector3D& velocity) { listenerVelocity = velocity; }

			// The groups of the game, in the order they were added; a group leaves the list when destroyed.
			void AddSoundGroup(SoundGroup *group) { if (group) soundGroupList.Append(group); }
			void RemoveSoundGroup(SoundGroup *group) { if (group) soundGroupList.Remove(group); }
			const List<SoundGroup>& GetSoundGroupList() const { return (soundGroupList); }

			// The group new sounds play in; null when none is set or the group is gone.
			SoundGroup *GetSoundGroup() const { return (soundGroupLink); }
			void SetSoundGroup(SoundGroup *group) { soundGroupLink = group; }

			// Every Sound is kept here until it deletes itself; those left when the manager goes are deleted with it.
			void AddSound(Sound *sound) { if (sound) soundList.Append(sound); }
			int32 GetSoundCount() const { return (soundList.GetElementCount()); }

		private:

			int32 playedSoundCount = 0;
			uint32 soundFlags = kSoundReverb;
			Vector3D listenerVelocity;
			List<SoundGroup> soundGroupList;
			Link<SoundGroup> soundGroupLink;
			List<Sound> soundList;
	};

	extern SoundMgr *TheSoundMgr;

	// The sound resources' kind, for resource settings and pickers.
	namespace SoundResource
	{
		inline constexpr ResourceDescriptor descriptor('SOND', ".wav");
	}

	// A sound source that plays a sound resource in every direction within a range. It starts playing when it joins
	// a world. A one-shot (non-persistent) source deletes its own node when its sound ends, so one-shot sounds do
	// not pile up; a persistent one keeps playing until it is stopped or deleted.
	class OmniSource : public Node, public ListElement<OmniSource>
	{
		friend class World;

		public:

			// The length of every sound, since the headless engine reads no sound files.
			static constexpr int32 kSoundLength = 1000;      // ms

			OmniSource(const char *soundName, float range, bool persistent = false);
			~OmniSource() override;

			const char *GetSoundName() const { return ((longSoundName.empty()) ? shortSoundName : longSoundName.c_str()); }
			float GetSourceRange() const { return (sourceRange); }
			bool Persistent() const { return (persistentFlag); }

			// The source has started its sound at least once, and whether it is playing now.
			bool Played() const { return (playedFlag); }
			bool Playing() const { return (playingFlag); }

			const Vector3D& GetSourceVelocity() const { return (sourceVelocity); }
			void SetSourceVelocity(const Vector3D& velocity) { sourceVelocity = velocity; }

			// The volumes of the sound's reflections, all frequencies and high frequencies ('REFL', 'REFH'), 0 to 1;
			// kept as set, the headless engine plays nothing. 1 by default.
			float GetReflectionVolume() const { return (reflectionVolume); }
			void SetReflectionVolume(float volume) { reflectionVolume = volume; }
			float GetReflectionHFVolume() const { return (reflectionHFVolume); }
			void SetReflectionHFVolume(float volume) { reflectionHFVolume = volume; }

			// The source object's flags: kept as set, the headless engine plays nothing. 0 by default.
			uint32 GetSourceFlags() const { return (sourceFlags); }
			void SetSourceFlags(uint32 flags) { sourceFlags = flags; }

			void Play();
			void Stop();

			void Preprocess() override;
			void Neutralize() override;

		private:

			// A name that fits is kept in the source itself, so a one-shot sound is made without the heap.
			static constexpr std::size_t kShortSoundNameSize = 48;
			char shortSoundName[kShortSoundNameSize];
			std::string longSoundName;
			float sourceRange;
			bool persistentFlag;
			bool playedFlag = false;
			bool playingFlag = false;
			int32 remainingTime = 0;
			Vector3D sourceVelocity;
			float reflectionVolume = 1.0F;
			float reflectionHFVolume = 1.0F;
			uint32 sourceFlags = 0;
			World *sourceWorld = nullptr;

			// Advances the sound by a frame; true when a one-shot sound has ended.
			bool Update(int32 dt);
	};
}
