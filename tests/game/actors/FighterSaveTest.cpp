// A saved fighter: a game saved in play, restored and saved again, writes the same bytes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/ArenaGameTest.h"
#include "game/actors/FighterController.h"

using namespace C4;
using ArenaTest::ArenaGameTest;

namespace
{
	class FighterSaveTest : public ArenaGameTest
	{
		protected:

			std::vector<char> ReadSave(const char *name) const
			{
				std::ifstream file(userFolder / "Save" / (std::string(name) + ".sav"), std::ios::binary);
				return (std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
			}

			static std::vector<char> ReadTestSave(const char *name)
			{
				std::ifstream file(std::filesystem::path(VARNU_TEST_DATA_DIR) / "save" / (std::string(name) + ".sav"), std::ios::binary);
				return (std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
			}

			void WriteSave(const char *name, const std::vector<char>& bytes) const
			{
				std::filesystem::create_directories(userFolder / "Save");
				std::ofstream(userFolder / "Save" / (std::string(name) + ".sav"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
			}
	};
}

// The live soldier has walked through its first Travel; the restored one is preprocessed again before it saves.
TEST_F(FighterSaveTest, AGameSavedInPlaySavesTheSameBytesAfterItsRestore)
{
	ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
	RunFrames(1);
	TheInputMgr->BeginAction('frwd');
	RunFrames(30);
	TheInputMgr->EndAction('frwd');
	RunFrames(30);

	ASSERT_EQ(application->SaveGame("played"), kEngineOkay);
	ASSERT_EQ(application->RestoreGame("played"), kEngineOkay);
	ASSERT_EQ(application->SaveGame("again"), kEngineOkay);
	std::vector<char> played = ReadSave("played"), again = ReadSave("again");
	ASSERT_FALSE(played.empty());
	EXPECT_TRUE(again == played) << "first difference at byte " << (std::mismatch(again.begin(), again.end(), played.begin(), played.end()).first - again.begin());
}

// Saved games that once came back changed: restored and saved at once, each is the same file, and the engine's own
// restore of that save and a save at once give the same bytes again.
TEST_F(FighterSaveTest, ASavedGameRestoredAndSavedAtOnceIsTheSameFile)
{
	for (const char *name : {"GroundedNearUnit"})
	{
		SCOPED_TRACE(name);
		std::vector<char> saved = ReadTestSave(name);
		ASSERT_FALSE(saved.empty());
		WriteSave("input", saved);

		ASSERT_EQ(application->RestoreGame("input"), kEngineOkay);
		ASSERT_NE(GetLocalPlayer()->GetPlayerController(), nullptr);
		ASSERT_EQ(application->SaveGame("again"), kEngineOkay);
		std::vector<char> again = ReadSave("again");
		EXPECT_TRUE(again == saved) << "first difference at byte " << (std::mismatch(again.begin(), again.end(), saved.begin(), saved.end()).first - again.begin());

		ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("again"), kEngineOkay);
		ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("third"), kEngineOkay);
		EXPECT_TRUE(ReadSave("third") == again);
	}
}

// Saved games that make the game's own state unusual (a zone stretched a little along z gives the ground a normal
// longer than unit; a soldier flung far too fast would leave the world's range; a door whose close countdown ran out
// just before the save; a rotor stopped partway to its limit): restored and played, the game saves
// what its check and its restore take, and restoring that and saving at once gives the same bytes.
TEST_F(FighterSaveTest, AGameRestoredAndPlayedSavesWhatItRestores)
{
	for (const char *name : {"StretchedZone", "Flung", "DoorRunOut", "RotorStoppedMidTurn"})
	{
		SCOPED_TRACE(name);
		std::vector<char> saved = ReadTestSave(name);
		ASSERT_FALSE(saved.empty());
		WriteSave("input", saved);

		ASSERT_EQ(application->RestoreGame("input"), kEngineOkay);
		RunFrames(3);
		ASSERT_EQ(application->SaveGame("again"), kEngineOkay);
		EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("again"), kEngineOkay);
		ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("again"), kEngineOkay);
		ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("third"), kEngineOkay);
		std::vector<char> again = ReadSave("again"), third = ReadSave("third");
		EXPECT_TRUE(third == again) << "first difference at byte " << (std::mismatch(third.begin(), third.end(), again.begin(), again.end()).first - third.begin());
	}
}
