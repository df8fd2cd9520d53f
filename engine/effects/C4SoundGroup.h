#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Timer.h"

namespace C4
{
	// A named class of sounds (effects, music) with one volume for all of them. Added to the sound manager it is in
	// the manager's group list; it leaves the list when destroyed, and every link to it becomes null.
	class SoundGroup : public LinkTarget, public ListElement<SoundGroup>
	{
		public:

			SoundGroup(Type type, const char *name);
			~SoundGroup() override;

			Type GetGroupType() const { return (groupType); }
			const char *GetGroupName() const { return (groupName.c_str()); }

			// 0 (silent) to 1 (full); a value outside is held at the nearer end.
			float GetVolume() const { return (groupVolume); }
			void SetVolume(float volume);

		private:

			Type groupType;
			std::string groupName;
			float groupVolume = 1.0F;
	};

	constexpr EngineResult kSoundOkay = 0;
	constexpr EngineResult kSoundBadName = 'SNAM';      // the name is not a resource name inside the data folder
	constexpr EngineResult kSoundNotLoaded = 'SNLD';    // Play or Delay before a successful Load

	// A sound that is not placed in a world (interface clicks, hit and message tones). It plays in the sound manager's
	// current group, and deletes itself once it has played: whoever makes one keeps no pointer to it after Play or
	// Delay. A sound that never plays belongs to the sound manager, which deletes it when it goes.
	class Sound : public ListElement<Sound>
	{
		public:

			Sound();
			~Sound() override;

			Sound(const Sound&) = delete;
			Sound& operator =(const Sound&) = delete;

			// Names the sound resource; the headless engine reads no sound files, so only the name is checked.
			// The stream flag is accepted for long sounds and changes nothing here.
			EngineResult Load(const char *name, bool stream = false);

			const char *GetSoundName() const { return (soundName.c_str()); }

			// The group it plays in; null once that group is destroyed.
			SoundGroup *GetSoundGroup() const { return (soundGroup); }

			// Starts it now, or after a delay in game milliseconds. Once it has played the sound deletes itself.
			// Without a successful Load the sound is deleted at once and kSoundNotLoaded returned.
			EngineResult Play();
			EngineResult Delay(int32 delayMs);

			bool Playing() const { return (playingFlag); }

		private:

			std::string soundName;
			bool loadedFlag = false;
			bool playingFlag = false;
			Link<SoundGroup> soundGroup;
			Timer soundTimer;

			void Start();
			static void HandleTimer(DeferredEvent *event, void *cookie);
	};
}
