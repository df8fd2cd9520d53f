/*
 * Drives a fixed-capacity key table and a std::map through the same random operations and compares
 * them after each step, so a lost, stale or misplaced entry shows at the step that caused it. The
 * run is repeated for two hash functions and three fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/C4KeyTable.h"

using namespace C4;

namespace
{
	// Every key lands in one of two home slots, so runs form, wrap around the end and are shifted back on removal.
	struct CrowdingHash
	{
		uint32 operator ()(int32 key) const { return (static_cast<uint32>(key & 1)); }
	};

	struct PlainHash
	{
		uint32 operator ()(int32 key) const { return (static_cast<uint32>(key)); }
	};

	template <class Table> void ExpectSame(const Table& table, const std::map<int32, int32>& model, int32 keyRange)
	{
		// An ASSERT here leaves only this helper, so RunAgainstMap asks HasFailure afterwards to
		// stop its own loop.
		ASSERT_EQ(table.GetCount(), static_cast<int32>(model.size()));
		for (int32 key = 0; key < keyRange; key++)
		{
			const int32 *value = table.Find(key);
			auto i = model.find(key);
			if (i == model.end()) EXPECT_EQ(value, nullptr) << "key " << key;
			else if (!value) ADD_FAILURE() << "key " << key << " lost";
			else EXPECT_EQ(*value, i->second) << "key " << key;
		}
	}

	// Random inserts, replacements and removals agree with a map after every step.
	template <class Hash> void RunAgainstMap(uint32 seed)
	{
		constexpr int32 kCapacity = 16;
		constexpr int32 kKeyRange = 40;
		KeyTable<int32, int32, kCapacity, Hash> table;
		std::map<int32, int32> model;
		std::mt19937 random(seed);

		for (int32 step = 0; step < 4000; step++)
		{
			int32 key = static_cast<int32>(random() % kKeyRange);
			if (random() % 3 != 0)
			{
				int32 value = static_cast<int32>(random());
				// A new key fits only while fewer than 15 of the 16 slots are taken; replacing a
				// key already present succeeds even then.
				bool room = (model.count(key) != 0) || (static_cast<int32>(model.size()) < kCapacity - 1);
				ASSERT_EQ(table.Insert(key, value), room);
				if (room) model[key] = value;
			}
			else
			{
				// The key is often absent, so removing a missing key must change nothing.
				table.Remove(key);
				model.erase(key);
			}

			ExpectSame(table, model, kKeyRange);
			if (testing::Test::HasFailure()) return;
		}

		table.Clear();
		model.clear();
		ExpectSame(table, model, kKeyRange);
	}
}

TEST(KeyTable, AgreesWithAMapThroughInsertsAndRemovals)
{
	for (uint32 seed : {1U, 2U, 3U})
	{
		RunAgainstMap<CrowdingHash>(seed);
		RunAgainstMap<PlainHash>(seed);
	}
}
