// Feeds arbitrary animation files to the game as every animation of the soldier: the file is read on its own and an
// animation it gives must keep what the reader promises (key times rising within the length, finite samples), then
// the soldier stands, runs, jumps and turns with it for a few frames.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/C4Animation.h"
#include "interface/C4Input.h"

#include "game/world/ArenaActions.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 4;
	constexpr const char *kAnimationFiles[] = {"Stand.json", "Run.json", "Jump1.json", "TurnLeft.json", "TurnRight.json", "Death.json"};

	void CheckAnimation(const Animation& animation)
	{
		float length = animation.GetAnimationLength();
		Require((length >= 0.0F) && (length <= Animation::kMaxLength), "an animation's length is out of range");
		Require(animation.GetTrackCount() <= Animation::kMaxTrackCount, "an animation has more tracks than it may");

		for (int32 index = 0; index < animation.GetTrackCount(); index++)
		{
			const AnimationTrack& track = animation.GetTrack(index);
			for (std::size_t k = 0; k < track.keys.size(); k++)
			{
				float time = track.keys[k].time;
				Require((time >= 0.0F) && (time <= length), "an animation key lies outside the animation");
				if (k > 0) Require(time > track.keys[k - 1].time, "an animation's key times do not rise");
			}

			// Before, at, between and after the keys.
			const float times[] = {-1.0F, 0.0F, length * 0.37F, length, length + 1.0F};
			for (float time : times)
			{
				Quaternion rotation;
				Point3D position;
				Animation::SampleTrack(track, time, &rotation, &position);
				Require((std::isfinite(rotation.x)) && (std::isfinite(rotation.y)) && (std::isfinite(rotation.z)) && (std::isfinite(rotation.w)), "an animation samples a rotation that is not finite");
				Require((std::isfinite(position.x)) && (std::isfinite(position.y)) && (std::isfinite(position.z)), "an animation samples a position that is not finite");
			}
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text = FuzzSupport::GetText(data, size);
	Animation animation;
	if (Animation::Parse("fuzz", text.c_str(), &animation) == kEngineOkay) CheckAnimation(animation);

	for (const char *name : kAnimationFiles) FuzzSupport::WriteFile(FuzzSupport::GetDataPath("model/Soldier", name), data, size);
	GameSession game("model/Soldier");
	if (game.GetApplication().StartSinglePlayer("world/Arena") != kEngineOkay) return (0);

	game.RunFrames(kFrameCount);
	TheInputMgr->BeginAction(kActionForward);
	TheInputMgr->MoveMouse(60.0F, 0.0F);
	game.RunFrames(kFrameCount);
	TheInputMgr->BeginAction(kActionJump);
	TheInputMgr->MoveMouse(-60.0F, 0.0F);
	game.RunFrames(kFrameCount);
	TheInputMgr->EndAction(kActionJump);
	TheInputMgr->EndAction(kActionForward);
	TheInputMgr->BeginAction(kActionBackward);
	game.RunFrames(kFrameCount);
	return (0);
}
