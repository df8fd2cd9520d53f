#pragma once

#include "core/C4Types.h"

namespace C4
{
	// A fixed map from small keys to small values by open addressing, so a lookup reads a slot or two whatever
	// the count. Holds at most kCapacity − 1 entries (Insert says false beyond); allocates nothing. Hash gives a
	// uint32 for a key; keys compare with ==. Removal shifts the run back, so no slot is ever left as a marker.
	template <class K, class V, int32 kCapacity, class Hash> class KeyTable
	{
		static_assert((kCapacity > 1) && ((kCapacity & (kCapacity - 1)) == 0), "the capacity is a power of two");

		public:

			// Null when the key is absent. The pointer holds until the next Insert or Remove.
			const V *Find(const K& key) const
			{
				for (uint32 i = Home(key);; i = (i + 1) & kMask)
				{
					const Slot& slot = slots[i];
					if (!slot.used) return (nullptr);
					if (slot.key == key) return (&slot.value);
				}
			}

			// Sets the value of the key, adding the key when absent. False, and nothing changed, when full.
			bool Insert(const K& key, const V& value)
			{
				uint32 i = Home(key);
				for (;; i = (i + 1) & kMask)
				{
					Slot& slot = slots[i];
					if (!slot.used) break;
					if (slot.key == key)
					{
						slot.value = value;
						return (true);
					}
				}

				if (count == kCapacity - 1) return (false);

				slots[i] = Slot{key, value, true};
				count++;
				return (true);
			}

			void Remove(const K& key)
			{
				uint32 i = Home(key);
				for (;; i = (i + 1) & kMask)
				{
					if (!slots[i].used) return;
					if (slots[i].key == key) break;
				}

				// Each later entry of the run moves into the hole unless its home lies cyclically after the hole.
				uint32 hole = i;
				for (uint32 j = (i + 1) & kMask; slots[j].used; j = (j + 1) & kMask)
				{
					uint32 home = Home(slots[j].key);
					if (((j - home) & kMask) >= ((j - hole) & kMask))
					{
						slots[hole] = slots[j];
						hole = j;
					}
				}

				slots[hole].used = false;
				count--;
			}

			void Clear()
			{
				for (Slot& slot : slots) slot.used = false;
				count = 0;
			}

			int32 GetCount() const { return (count); }

		private:

			static constexpr uint32 kMask = static_cast<uint32>(kCapacity) - 1;

			struct Slot
			{
				K key;
				V value;
				bool used;
			};

			Slot slots[kCapacity] = {};
			int32 count = 0;

			static uint32 Home(const K& key)
			{
				// Fibonacci hashing spreads keys that differ only in their low bits, as ports and player keys do.
				uint32 h = Hash()(key) * 0x9E3779B1U;
				return ((h ^ (h >> 16)) & kMask);
			}
	};
}
