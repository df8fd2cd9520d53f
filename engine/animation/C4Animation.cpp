/*
 * Reads keyframe animations from JSON documents, shares them between users, and plays them into
 * tables of node transforms. LoadShared returns a stored animation or has Parse build one, along
 * with the constants for blending between neighbouring rotation keys. An Animator covers a range
 * of its entity's model nodes, and Configure sizes its table and fills it with the rest pose.
 * FrameAnimator binds tracks to nodes by name in SetAnimation, and its Move then samples each
 * bound track at the interpolator's time. Preprocess has to come before Move, because the table is
 * empty until then.
 */
#include "animation/C4Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "core/C4DocumentReader.h"
#include "core/C4Resource.h"
#include "world/C4Entity.h"

namespace C4
{
	namespace
	{
		using Json = DocumentReader::Json;

		// What turning from a to b needs that does not change along the way.
		Animation::RotationBlend PrepareBlend(const Quaternion& a, const Quaternion& b)
		{
			Animation::RotationBlend blend;
			// The dot product is the cosine of half the turn between unit quaternions. For a 90
			// degree turn d is 0.7071, the angle 0.7854 and the scale 1.4142.
			float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
			blend.sign = (d < 0.0F) ? -1.0F : 1.0F;
			d = std::fabs(d);

			// From 0.9995 up, a turn of under about 4 degrees, the sine is too close to zero to
			// divide by, and plain linear weights serve instead.
			if (d < 0.9995F)
			{
				blend.angle = std::acos(d);
				blend.scale = 1.0F / std::sin(blend.angle);
				blend.spherical = true;
			}

			return (blend);
		}

		// Turns at a steady rate from a to b, the shorter way round (q and −q are the same rotation).
		Quaternion BlendRotation(const Quaternion& a, const Quaternion& b, float t, const Animation::RotationBlend& blend)
		{
			float u = 1.0F - t, v = t;
			if (blend.spherical)
			{
				// Halfway through a 90 degree turn both weights are sin(0.3927) * 1.4142 = 0.5412.
				u = std::sin(u * blend.angle) * blend.scale;
				v = std::sin(v * blend.angle) * blend.scale;
			}

			// Flipping the weight of b picks whichever of its two equal forms lies nearer to a.
			v *= blend.sign;
			Quaternion q(a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v);
			// Linear weights give a quaternion slightly shorter than unit length, so the result is
			// scaled back.
			return (q.Normalize());
		}

		// Whether index is the first key after the time. The keys are in increasing time, so "at or before the
		// time" holds for a leading run of them and for none after (for none at all when the time is not a number),
		// and exactly one index ends that run.
		bool EndsKeysBefore(const std::vector<AnimationKey>& keys, float time, int32 index)
		{
			int32 size = static_cast<int32>(keys.size());
			// An index equal to the size is valid and means that the time is at or past the last
			// key. With keys at 0, 10 and 20, time 10 gives index 2.
			if ((index < 0) || (index > size)) return (false);
			return (((index == 0) || (keys[index - 1].time <= time)) && ((index == size) || (!(keys[index].time <= time))));
		}

		// The first key after the time: the hint or the key after it when either is the one, or else by halving.
		int32 FindNextKey(const std::vector<AnimationKey>& keys, float time, int32 hint)
		{
			// The hint may be stale or -1, since it is verified before use. In forward playback
			// the answer is usually the same key as last time or the next one.
			if (EndsKeysBefore(keys, time, hint)) return (hint);
			if (EndsKeysBefore(keys, time, hint + 1)) return (hint + 1);

			int32 low = 0, high = static_cast<int32>(keys.size());
			// Keys below low are at or before the time and keys from high on are after it, so the
			// two meet at the answer.
			while (low < high)
			{
				int32 middle = (low + high) / 2;
				if (keys[middle].time <= time) low = middle + 1;
				else high = middle;
			}

			return (low);
		}

		bool ReadTrack(DocumentReader& reader, const Json& object, const std::string& path, float length, int32 *keyTotal, AnimationTrack *track)
		{
			if (!object.is_object()) return (reader.Fail(path, "expected an object"));
			if (!reader.ReadName(object, "node", path, &track->nodeName, true, Model::kMaxNameLength)) return (false);

			auto keys = object.find("keys");
			if ((keys == object.end()) || (!keys->is_array()) || (keys->empty())) return (reader.Fail(path + ".keys", "expected an array of at least one key"));

			int32 index = 0;
			for (const Json& keyObject : *keys)
			{
				std::string keyPath = path + ".keys[" + std::to_string(index) + "]";
				if (!keyObject.is_object()) return (reader.Fail(keyPath, "expected an object"));
				// The total runs across all tracks of the document, so the limit holds for the
				// animation and not for one track.
				if (++*keyTotal > Animation::kMaxKeyCount) return (reader.Fail(keyPath, "more than " + std::to_string(Animation::kMaxKeyCount) + " keys"));

				AnimationKey key;
				Vector3D position(0.0F, 0.0F, 0.0F);
				if ((!reader.ReadNumber(keyObject, "time", keyPath, &key.time, true, 0.0F, length)) || (!reader.ReadRotation(keyObject, "rotation", keyPath, &key.rotation)) || (!reader.ReadVector(keyObject, "position", keyPath, &position, false)))
				{
					return (false);
				}

				key.position = Point3D(position);
				// Whether a part is present is asked separately, because a missing part leaves a
				// default in the key that looks like real data.
				bool hasRotation = keyObject.contains("rotation");
				bool hasPosition = keyObject.contains("position");
				// The first key decides which parts the track animates, and the later keys have to
				// match it.
				if (index == 0)
				{
					track->hasRotation = hasRotation;
					track->hasPosition = hasPosition;
				}
				else
				{
					if ((hasRotation != track->hasRotation) || (hasPosition != track->hasPosition)) return (reader.Fail(keyPath, "every key of a track has the same parts"));
					// Strictly increasing times keep the divisor in SampleKeys above zero and the
					// search for the next key valid.
					if (!(key.time > track->keys.back().time)) return (reader.Fail(keyPath + ".time", "key times must increase"));
				}

				track->keys.push_back(key);
				index++;
			}

			return (true);
		}
	}

	void Animation::SampleTrack(const AnimationTrack& track, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex)
	{
		// Without a prepared blend table, the blend for the pair of keys is worked out on each
		// call.
		SampleKeys(track, nullptr, time, rotation, position, keyIndex);
	}

	void Animation::Sample(int32 trackIndex, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex) const
	{
		// The index is not checked, so the caller keeps it within the track count. The blend list
		// is empty for a track without rotation or with a single key.
		const std::vector<RotationBlend>& blend = blendTable[trackIndex];
		SampleKeys(trackTable[trackIndex], (blend.empty()) ? nullptr : blend.data(), time, rotation, position, keyIndex);
	}

	void Animation::SampleKeys(const AnimationTrack& track, const RotationBlend *blend, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex)
	{
		const std::vector<AnimationKey>& keys = track.keys;
		// An empty track leaves both outputs as they were.
		if (keys.empty()) return;

		// Without a stored index the hint is -1, so index 0 is tried first and then the halving
		// search runs.
		int32 low = FindNextKey(keys, time, (keyIndex) ? *keyIndex : -1);
		if (keyIndex) *keyIndex = low;

		const AnimationKey *a, *b;
		float t = 0.0F;
		// Before the first key and after the last one the end key is held; with a and b equal,
		// nothing is blended below.
		if (low == 0)
		{
			a = b = &keys.front();
		}
		else if (low == static_cast<int32>(keys.size()))
		{
			a = b = &keys.back();
		}
		else
		{
			a = &keys[low - 1];
			b = &keys[low];
			// Keys at 10 and 20 with time 12.5 give t = 0.25. The divisor is nonzero because low
			// is strictly between 0 and the number of keys.
			t = (time - a->time) / (b->time - a->time);
		}

		// Entry low - 1 belongs to the pair of keys low - 1 and low. A part the track lacks is not
		// written, so the caller's value, such as the rest pose, stays.
		if (track.hasRotation) *rotation = (a == b) ? a->rotation : BlendRotation(a->rotation, b->rotation, t, (blend) ? blend[low - 1] : PrepareBlend(a->rotation, b->rotation));
		if (track.hasPosition) *position = (a == b) ? a->position : a->position + (b->position - a->position) * t;
	}

	EngineResult Animation::Parse(const char *name, const char *text, Animation *animation)
	{
		DocumentReader reader(name);
		Json document;
		// Everything is built here and moved out at the end, so a malformed document leaves the
		// caller's animation untouched.
		Animation result;

		if ((reader.Parse(text, "varnu-animation", &document)) && (reader.ReadNumber(document, "length", "animation", &result.animationLength, true, 0.0F, kMaxLength)))
		{
			auto tracks = document.find("tracks");
			if (tracks != document.end())
			{
				if (!tracks->is_array()) reader.Fail("animation.tracks", "expected an array");
				else if (static_cast<int32>(tracks->size()) > kMaxTrackCount) reader.Fail("animation.tracks", "more than " + std::to_string(kMaxTrackCount) + " tracks");
				else
				{
					int32 keyTotal = 0;
					int32 index = 0;
					result.trackTable.reserve(tracks->size());
					for (const Json& object : *tracks)
					{
						AnimationTrack track;
						// The reader remembers the failure, so leaving the loop is enough; the
						// check below rejects the whole animation.
						if (!ReadTrack(reader, object, "animation.tracks[" + std::to_string(index++) + "]", result.animationLength, &keyTotal, &track)) break;
						result.trackTable.push_back(std::move(track));
					}
				}
			}
		}

		if (reader.Failed())
		{
			reader.ReportError("Animation");
			return (kAnimationMalformed);
		}

		// The table has one entry per track, empty ones included, so that both tables share an
		// index. A track of n rotation keys gets n - 1 blends.
		result.blendTable.resize(result.trackTable.size());
		for (std::size_t k = 0; k < result.trackTable.size(); k++)
		{
			const std::vector<AnimationKey>& keys = result.trackTable[k].keys;
			if ((!result.trackTable[k].hasRotation) || (keys.size() < 2)) continue;

			std::vector<RotationBlend>& blend = result.blendTable[k];
			blend.reserve(keys.size() - 1);
			for (std::size_t i = 0; i + 1 < keys.size(); i++) blend.push_back(PrepareBlend(keys[i].rotation, keys[i + 1].rotation));
		}

		*animation = std::move(result);
		return (kEngineOkay);
	}

	EngineResult Animation::Load(const char *name, Animation *animation)
	{
		return (DocumentReader::LoadDocument(name, animation, &Parse));
	}

	namespace
	{
		// The animations read so far, by name, file and text. They are kept, the oldest going first past
		// kMaxSharedAnimations, so a soldier's states come back without a file read.
		struct SharedAnimation
		{
			std::string name;
			std::string path;
			FileStamp stamp;
			std::string text;
			std::shared_ptr<const Animation> animation;
		};

		constexpr std::size_t kMaxSharedAnimations = 128;

		std::mutex sharedAnimationMutex;
		std::deque<SharedAnimation> sharedAnimationTable;
	}

	EngineResult Animation::LoadShared(const char *name, std::shared_ptr<const Animation> *animation)
	{
		// A file that has not changed since it was read is not read again.
		std::string path;
		FileStamp stamp;
		// The stamp is taken before the text is read. If the file changes in between, the older
		// stamp is stored and the next call compares against that one.
		bool known = (TheResourceMgr) && (TheResourceMgr->GetResourcePath(name, ".json", &path) == kResourceOkay) && (FileStamp::Read(path, &stamp));
		if (known)
		{
			std::lock_guard<std::mutex> lock(sharedAnimationMutex);
			for (const SharedAnimation& shared : sharedAnimationTable)
			{
				if ((shared.name == name) && (shared.path == path) && (FileStamp::Unchanged(shared.stamp, stamp)))
				{
					*animation = shared.animation;
					return (kEngineOkay);
				}
			}
		}

		std::string text;
		EngineResult result = DocumentReader::ReadDocument(name, &text);
		if (result != kResourceOkay) return (result);

		// The lock was free during the file read, so another thread may have added the same
		// animation meanwhile. It is now held through parsing, which keeps two threads from both
		// adding it.
		std::lock_guard<std::mutex> lock(sharedAnimationMutex);
		for (SharedAnimation& shared : sharedAnimationTable)
		{
			// A file that was touched or moved but has the same text reuses the parsed animation
			// and only gets its path and stamp renewed.
			if ((shared.name == name) && (shared.text == text))
			{
				shared.path = path;
				shared.stamp = (known) ? stamp : FileStamp();
				*animation = shared.animation;
				return (kEngineOkay);
			}
		}

		std::shared_ptr<Animation> loaded(new (std::nothrow) Animation);
		if (!loaded) return (kAnimationMalformed);

		// A failed parse returns before anything is stored, so the next request tries again.
		result = Parse(name, text.c_str(), loaded.get());
		if (result != kEngineOkay) return (result);

		// Dropping an entry releases only the table's reference; animators still holding the
		// animation keep it alive.
		if (sharedAnimationTable.size() == kMaxSharedAnimations) sharedAnimationTable.pop_front();
		sharedAnimationTable.push_back(SharedAnimation{name, path, (known) ? stamp : FileStamp(), std::move(text), loaded});
		*animation = std::move(loaded);
		return (kEngineOkay);
	}

	Animator::Animator(Type type, Entity *entity, Node *target) : animatorType(type), targetEntity(entity), targetNode(target), weightInterpolator(1.0F, 1.0F, kInterpolatorStop)
	{
	}

	Animator::~Animator()
	{
		subanimatorList.Purge();
		if (superAnimator) superAnimator->subanimatorList.Remove(this);
	}

	int32 Animator::GetTargetIndex() const
	{
		return (((targetEntity) && (targetNode)) ? targetEntity->GetModelNodeIndex(targetNode) : -1);
	}

	void Animator::AppendSubanimator(Animator *animator)
	{
		if ((!animator) || (animator == this)) return;

		// An animator is in one parent's list at a time, so it leaves the old list before joining
		// this one.
		if (animator->superAnimator) animator->superAnimator->subanimatorList.Remove(animator);
		subanimatorList.Append(animator);
		animator->superAnimator = this;
	}

	void Animator::RemoveSubanimator(Animator *animator)
	{
		if ((!animator) || (animator->superAnimator != this)) return;

		subanimatorList.Remove(animator);
		animator->superAnimator = nullptr;
	}

	void Animator::AllocateStorage(int32 start, int32 count, int32 transformCount)
	{
		int32 tableSize = (targetEntity) ? targetEntity->GetModelNodeCount() : 0;
		// The start is clamped before the count, which depends on it. In a model of 10 nodes,
		// start 8 with count 5 becomes count 2.
		if (start < 0) start = 0;
		if (start > tableSize) start = tableSize;
		if (count < 0) count = 0;
		if (count > tableSize - start) count = tableSize - start;
		if (transformCount < 0) transformCount = 0;

		nodeStart = start;
		nodeCount = count;
		transformTable.assign(transformCount, AnimatorTransform());

		// Start from the rest pose, so nodes that nothing animates stay as the model has them.
		for (int32 i = 0; (i < count) && (i < transformCount); i++)
		{
			const ModelNode& node = targetEntity->GetModelTree().GetNode(start + i);
			transformTable[i].rotation = node.rotation;
			transformTable[i].position = node.position;
		}
	}

	void Animator::Preprocess()
	{
		// Storage is set up from the top down, each animator before its subanimators.
		Configure();

		for (Animator *animator = subanimatorList.First(); animator; animator = animator->Next())
		{
			animator->Preprocess();
		}
	}

	void Animator::Configure()
	{
		int32 tableSize = (targetEntity) ? targetEntity->GetModelNodeCount() : 0;
		// No target node means the whole model; a target that is not in the model gets an empty
		// table.
		if (!targetNode)
		{
			AllocateStorage(0, tableSize, tableSize);
			return;
		}

		int32 start = GetTargetIndex();
		if (start < 0)
		{
			AllocateStorage(0, 0, 0);
			return;
		}

		// A node's subtree follows it in the table up to the next node that is not below it.
		const Model& model = targetEntity->GetModelTree();
		// Each candidate climbs its parents until the index is no longer above start, and it
		// belongs to the subtree if it lands on start. With parents -1, 0, 1, 1, 0 and start 1,
		// nodes 2 and 3 are inside and node 4 ends the range, giving 3 nodes.
		int32 end = start + 1;
		while (end < tableSize)
		{
			int32 parent = model.GetNode(end).parentIndex;
			while ((parent > start) && (parent >= 0)) parent = model.GetNode(parent).parentIndex;
			if (parent != start) break;
			end++;
		}

		AllocateStorage(start, end - start, end - start);
	}

	void Animator::Move()
	{
	}

	FrameAnimator::FrameAnimator(Entity *entity) : Animator(kAnimatorFrame, entity)
	{
	}

	FrameAnimator::~FrameAnimator() = default;

	EngineResult FrameAnimator::SetAnimation(const char *name)
	{
		Entity *entity = GetTargetEntity();
		if (!entity) return (kAnimationNoEntity);

		LoadedAnimation *loaded = nullptr;
		for (const std::unique_ptr<LoadedAnimation>& cached : animationCache)
		{
			// A cached animation is matched by name alone, so this animator does not look at its
			// file again.
			if ((name) && (cached->animationName == name))
			{
				loaded = cached.get();
				break;
			}
		}

		if (!loaded)
		{
			std::unique_ptr<LoadedAnimation> animation(new (std::nothrow) LoadedAnimation);
			if (!animation) return (kAnimationMalformed);

			// A failed load returns before the current animation changes, so the old one keeps
			// playing.
			EngineResult result = Animation::LoadShared(name, &animation->animation);
			if (result != kEngineOkay) return (result);

			animation->animationName = name;
			int32 trackCount = animation->animation->GetTrackCount();
			animation->trackNodeIndex.resize(trackCount);
			animation->trackKeyIndex.assign(trackCount, 0);
			for (int32 k = 0; k < trackCount; k++)
			{
				// Names are resolved once here instead of every frame; Move skips a track whose
				// index lies outside the table.
				animation->trackNodeIndex[k] = entity->GetModelTree().FindNode(animation->animation->GetTrack(k).nodeName.c_str());
			}

			// The raw pointer stays valid when the cache grows, since only the owning unique_ptr
			// moves.
			loaded = animation.get();
			animationCache.push_back(std::move(animation));
		}

		currentAnimation = loaded;
		frameInterpolator.SetRange(0.0F, loaded->animation->GetAnimationLength());
		// Playback is rewound but stopped, also when the same animation is set again, so the
		// caller has to start it.
		frameInterpolator.Set(0.0F, 1.0F, kInterpolatorStop);
		return (kEngineOkay);
	}

	void FrameAnimator::Configure()
	{
		int32 tableSize = (GetTargetEntity()) ? GetTargetEntity()->GetModelNodeCount() : 0;
		AllocateStorage(0, tableSize, tableSize);

		// The storage starts out as the rest pose.
		const AnimatorTransform *table = GetTransformTable();
		restTable.assign(table, table + GetTableNodeCount());
		// The table was just reset to the rest pose, so there is nothing left to restore.
		posedAnimation = nullptr;
	}

	void FrameAnimator::RestorePose()
	{
		if (!posedAnimation) return;

		AnimatorTransform *table = GetTransformTable();
		int32 count = GetNodeCount();
		int32 restCount = static_cast<int32>(restTable.size());
		// Only nodes that the previous animation had tracks for can differ from the rest pose, so
		// the others are not copied.
		for (int32 index : posedAnimation->trackNodeIndex)
		{
			if ((index >= 0) && (index < count) && (index < restCount)) table[index] = restTable[index];
		}

		posedAnimation = nullptr;
	}

	void FrameAnimator::Move()
	{
		frameInterpolator.UpdateValue();
		if (!currentAnimation) return;

		// Every part that the tracks write this frame they write in the same order as ever, over the rest pose
		// or over what they wrote before, so the result is the same as starting each frame from the rest pose.
		if (posedAnimation != currentAnimation)
		{
			// Without this, nodes or parts that only the old animation moved would stay frozen in
			// their last pose.
			RestorePose();
			posedAnimation = currentAnimation;
		}

		AnimatorTransform *table = GetTransformTable();
		int32 count = GetNodeCount();

		float time = frameInterpolator.GetValue();
		const Animation& animation = *currentAnimation->animation;
		int32 trackCount = animation.GetTrackCount();
		for (int32 k = 0; k < trackCount; k++)
		{
			int32 index = currentAnimation->trackNodeIndex[k];
			// The key index found for a track is kept as the hint for its next sample. If two
			// tracks name the same node, the later one overwrites the parts they share.
			if ((index >= 0) && (index < count)) animation.Sample(k, time, &table[index].rotation, &table[index].position, &currentAnimation->trackKeyIndex[k]);
		}
	}
}
