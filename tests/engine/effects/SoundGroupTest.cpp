// Sound groups on the sound manager, and unplaced sounds that delete themselves once played.

#include <string>

#include "effects/C4Sound.h"
#include "effects/C4SoundGroup.h"
#include "core/C4Time.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	using SoundGroupTest = TestSupport::EngineTest;
}

TEST_F(SoundGroupTest, GroupListLinkAndVolume)
{
	SoundGroup *effects = new SoundGroup('efct', "Effects");
	SoundGroup music('musi', "Music");
	TheSoundMgr->AddSoundGroup(effects);
	TheSoundMgr->AddSoundGroup(&music);
	TheSoundMgr->SetSoundGroup(effects);

	ASSERT_EQ(TheSoundMgr->GetSoundGroupList().GetElementCount(), 2);
	EXPECT_EQ(TheSoundMgr->GetSoundGroupList().First(), effects);
	EXPECT_EQ(TheSoundMgr->GetSoundGroup(), effects);
	EXPECT_EQ(effects->GetVolume(), 1.0F);

	const float volumes[][2] = {{0.4F, 0.4F}, {0.0F, 0.0F}, {-0.5F, 0.0F}, {3.0F, 1.0F}};
	for (const auto& volume : volumes)
	{
		music.SetVolume(volume[0]);
		EXPECT_FLOAT_EQ(music.GetVolume(), volume[1]) << "set " << volume[0];
	}

	// A sound made now keeps the group only as long as the group lives.
	Sound *sound = new Sound;
	EXPECT_EQ(sound->GetSoundGroup(), effects);

	delete effects;
	EXPECT_EQ(TheSoundMgr->GetSoundGroup(), nullptr);
	EXPECT_EQ(sound->GetSoundGroup(), nullptr);
	EXPECT_EQ(TheSoundMgr->GetSoundGroupList().GetElementCount(), 1);

	// Never played: the manager deletes it when it goes (the sanitizer build sees a leak otherwise).
	EXPECT_EQ(TheSoundMgr->GetSoundCount(), 1);
}

TEST_F(SoundGroupTest, DelayedSoundPlaysThenDeletesItself)
{
	// 16 ms frames: a 50 ms delay ends in the fourth frame, the sound then lasts OmniSource::kSoundLength.
	Sound *sound = new Sound;
	ASSERT_EQ(sound->Load("sound/Hit", false), kSoundOkay);
	ASSERT_EQ(sound->Delay(50), kSoundOkay);

	int played = TheSoundMgr->GetPlayedSoundCount();
	RunFrames(3);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), played);
	RunFrames(1);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), played + 1);
	EXPECT_EQ(TheSoundMgr->GetSoundCount(), 1);

	RunFrames(OmniSource::kSoundLength / 16 + 1);
	EXPECT_EQ(TheSoundMgr->GetSoundCount(), 0);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), played + 1);
}

TEST_F(SoundGroupTest, SoundsThatCannotPlayAreDeletedAtOnce)
{
	Sound *unnamed = new Sound;
	EXPECT_EQ(unnamed->Play(), kSoundNotLoaded);

	Sound *escaping = new Sound;
	EXPECT_EQ(escaping->Load("../outside", false), kSoundBadName);
	EXPECT_EQ(escaping->Play(), kSoundNotLoaded);

	EXPECT_EQ(TheSoundMgr->GetSoundCount(), 0);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 0);
}

TEST_F(SoundGroupTest, ASourceKeepsItsSoundNameWhateverItsLength)
{
	// Short names live in the source, longer ones beside it; both read back whole.
	const std::string names[] = {"", "sound/Splat", std::string(47, 'a'), std::string(48, 'b'), "model/Weapon/" + std::string(200, 'c')};
	for (const std::string& name : names)
	{
		OmniSource source(name.c_str(), 10.0F);
		EXPECT_EQ(source.GetSoundName(), name);
	}

	OmniSource unnamed(nullptr, 10.0F);
	EXPECT_STREQ(unnamed.GetSoundName(), "");
}
