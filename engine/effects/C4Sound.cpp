/*
 * Records sounds in place of playing them and times sources by the frame. A source that joins a
 * world registers with it and starts its sound; Update counts the length down and tells its caller
 * when a one-shot sound has ended.
 */
#include "effects/C4Sound.h"

#include <cstring>

#include "core/C4Engine.h"
#include "world/C4World.h"

namespace C4
{
	SoundMgr *TheSoundMgr = nullptr;

	SoundMgr::SoundMgr() = default;

	SoundMgr::~SoundMgr()
	{
		// Sounds are deleted here; groups are just unlinked, as the manager does not own them.
		soundList.Purge();
		soundGroupList.RemoveAll();
	}

	void SoundMgr::SoundPlayed(const char *name, const Point3D& position)
	{
		playedSoundCount++;
		if (TheEngine) TheEngine->Reportf(kReportTrace, "sound played %s %.4f %.4f %.4f", name, position.x, position.y, position.z);
	}

	OmniSource::OmniSource(const char *name, float range, bool persistent) : Node(kNodeSource), sourceRange(range), persistentFlag(persistent)
	{
		if (!name) name = "";
		std::size_t length = std::strlen(name);
		shortSoundName[0] = 0;
		// A name of 47 characters still fits with its terminator; one of 48 goes to longSoundName.
		if (length < kShortSoundNameSize) std::memcpy(shortSoundName, name, length + 1);
		else longSoundName.assign(name, length);
	}

	OmniSource::~OmniSource()
	{
		if (sourceWorld) sourceWorld->RemoveSource(this);
	}

	void OmniSource::Play()
	{
		playedFlag = true;
		playingFlag = true;
		remainingTime = kSoundLength;
		if (TheSoundMgr) TheSoundMgr->SoundPlayed(GetSoundName(), GetWorldPosition());
	}

	void OmniSource::Stop()
	{
		playingFlag = false;
	}

	bool OmniSource::Update(int32 dt)
	{
		if ((!playingFlag) || (persistentFlag)) return (false);

		remainingTime -= dt;
		if (remainingTime > 0) return (false);

		playingFlag = false;
		return (true);
	}

	void OmniSource::Preprocess()
	{
		Node::Preprocess();

		World *world = GetWorld();
		if (world != sourceWorld)
		{
			if (sourceWorld) sourceWorld->RemoveSource(this);
			if (world)
			{
				world->AddSource(this);
				// A source moved to another world does not start its sound again.
				if (!playedFlag) Play();
			}
		}
	}

	void OmniSource::Neutralize()
	{
		if (sourceWorld) sourceWorld->RemoveSource(this);
		Node::Neutralize();
	}
}
