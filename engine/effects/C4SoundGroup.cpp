/*
 * Runs worldless sounds on a single timer that serves first for the delay and then for the sound's
 * length. A new Sound joins the manager's list and takes its current group; Load must succeed
 * before Play, which is a Delay of 0.
 */
#include "effects/C4SoundGroup.h"

#include "core/C4Math.h"
#include "core/C4Resource.h"
#include "effects/C4Sound.h"
#include "core/C4Time.h"

namespace C4
{
	SoundGroup::SoundGroup(Type type, const char *name) : groupType(type), groupName((name) ? name : "")
	{
	}

	SoundGroup::~SoundGroup() = default;

	void SoundGroup::SetVolume(float volume)
	{
		groupVolume = Math::Clamp(volume, 0.0F, 1.0F);
	}

	Sound::Sound() : soundTimer(0, &HandleTimer, this)
	{
		if (TheSoundMgr)
		{
			TheSoundMgr->AddSound(this);
			soundGroup = TheSoundMgr->GetSoundGroup();
		}
	}

	Sound::~Sound() = default;

	EngineResult Sound::Load(const char *name, bool)
	{
		if (!ResourceMgr::ValidResourceName(name))
		{
			loadedFlag = false;
			return (kSoundBadName);
		}

		soundName = name;
		loadedFlag = true;
		return (kSoundOkay);
	}

	void Sound::Start()
	{
		playingFlag = true;
		if (TheSoundMgr) TheSoundMgr->SoundPlayed(soundName.c_str(), Point3D(0.0F, 0.0F, 0.0F));
	}

	EngineResult Sound::Play()
	{
		return (Delay(0));
	}

	EngineResult Sound::Delay(int32 delayMs)
	{
		if (!loadedFlag)
		{
			delete this;
			return (kSoundNotLoaded);
		}

		if (!TheTimeMgr)
		{
			// Without a clock nothing can wait: the sound plays at once and is done.
			Start();
			delete this;
			return (kSoundOkay);
		}

		// Taken off first, so a second Delay times the sound afresh instead of adding its timer
		// twice.
		TheTimeMgr->RemoveTimer(&soundTimer);
		if (delayMs > 0)
		{
			soundTimer.SetTime(delayMs);
		}
		else
		{
			Start();
			soundTimer.SetTime(OmniSource::kSoundLength);
		}

		TheTimeMgr->AddTimer(&soundTimer);
		return (kSoundOkay);
	}

	void Sound::HandleTimer(DeferredEvent *, void *cookie)
	{
		Sound *sound = static_cast<Sound *>(cookie);
		// The flag tells the two expiries apart: Delay(500) fires after 500 ms to start the sound,
		// then 1000 ms later to delete it.
		if (!sound->playingFlag)
		{
			// The delay is over: the sound starts and ends one sound length later.
			sound->Start();
			sound->soundTimer.SetTime(OmniSource::kSoundLength);
			if (TheTimeMgr) TheTimeMgr->AddTimer(&sound->soundTimer);
			else delete sound;
			return;
		}

		delete sound;
	}
}
