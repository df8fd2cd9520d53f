#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/C4Interpolator.h"
#include "core/C4List.h"
#include "core/C4Math.h"
#include "world/C4WorldFile.h"

namespace C4
{
	class Entity;
	class Node;

	constexpr EngineResult kAnimationMalformed = 'ABAD';
	constexpr EngineResult kAnimationNoEntity = 'ANEN';       // the animator has no entity to load for

	// One key of a node's track: the node's transform in its parent's space at a time in ms.
	struct AnimationKey
	{
		float time = 0.0F;
		Quaternion rotation;
		Point3D position;
	};

	// The keys of one named node, in increasing time. A track without rotations or positions leaves that part at
	// the model's rest transform.
	struct AnimationTrack
	{
		std::string nodeName;
		bool hasRotation = false;
		bool hasPosition = false;
		std::vector<AnimationKey> keys;
	};

	// An animation resource: "model/Soldier/Run" is the file model/Soldier/Run.json,
	//
	//   {
	//     "format": "varnu-animation", "version": 1,
	//     "length": 1440,                           ms, 0 to 3600000
	//     "tracks": [                               optional
	//       { "node": "Soldier Bip01 Spine",
	//         "keys": [ { "time": 0, "rotation": { "axis": [0, 1, 0], "angle": 5 }, "position": [0, 0, 0.1] }, ... ] }
	//     ]
	//   }
	//
	// Key times lie in [0, length] and increase strictly; within a track either every key has a rotation or none
	// has, and the same for positions. Between keys rotations and positions are blended linearly.
	class Animation
	{
		public:

			static constexpr float kMaxLength = 3600000.0F;
			static constexpr int32 kMaxTrackCount = 256;
			static constexpr int32 kMaxKeyCount = 65536;          // over all tracks

			Animation() = default;

			float GetAnimationLength() const { return (animationLength); }
			int32 GetTrackCount() const { return (static_cast<int32>(trackTable.size())); }
			const AnimationTrack& GetTrack(int32 index) const { return (trackTable[index]); }

			// The track's transform at a time, clamped to the track's first and last keys; parts the track does not
			// have are left as they are in *rotation and *position. A caller that samples a track again and again
			// passes keyIndex, which keeps where the last search ended (any value to start with): a time near the
			// last one then finds its keys at once.
			static void SampleTrack(const AnimationTrack& track, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex = nullptr);

			// The same as SampleTrack(GetTrack(trackIndex), ...), with what each pair of keys needs to blend their
			// rotations worked out once, when the animation was read.
			void Sample(int32 trackIndex, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex = nullptr) const;

			// Reads an animation resource. On failure the animation is left as it was and the reason is reported:
			// kResourceBadName, kResourceMissing, kResourceTooLarge or kAnimationMalformed.
			static EngineResult Load(const char *name, Animation *animation);
			static EngineResult Parse(const char *name, const char *text, Animation *animation);

			// Reads an animation resource as Load does, sharing what it reads with every holder of the same name and
			// text, so that entities playing one animation read one copy of its keys. A resource whose text changed
			// is read afresh; one that fails is not kept.
			static EngineResult LoadShared(const char *name, std::shared_ptr<const Animation> *animation);

			// How the rotations of two keys blend: the sign that takes the shorter way round and, for keys far enough
			// apart to turn at a steady rate, the angle between them and 1 / its sine.
			struct RotationBlend
			{
				float sign = 1.0F;
				float angle = 0.0F;
				float scale = 0.0F;
				bool spherical = false;
			};

		private:

			float animationLength = 0.0F;
			std::vector<AnimationTrack> trackTable;

			// For each track with rotations, the blend of each key with the next.
			std::vector<std::vector<RotationBlend>> blendTable;

			static void SampleKeys(const AnimationTrack& track, const RotationBlend *blend, float time, Quaternion *rotation, Point3D *position, int32 *keyIndex);
	};

	// A node transform that an animator puts out.
	struct AnimatorTransform
	{
		Quaternion rotation;
		Point3D position;
	};

	// Computes transforms for a run of an entity's node table (its model's nodes, depth first) every frame. Animators
	// form a tree: a super animator owns its subanimators and runs them as it likes; a subanimator may read its
	// super animator's table. The entity owns its root animator and applies the root's table to its nodes.
	class Animator : public ListElement<Animator>, public LinkTarget
	{
		public:

			// The target node is the node the animator works on; null means the entity's whole model.
			Animator(Type type, Entity *entity, Node *target = nullptr);
			~Animator() override;

			Animator(const Animator&) = delete;
			Animator& operator =(const Animator&) = delete;

			Type GetAnimatorType() const { return (animatorType); }
			Entity *GetTargetEntity() const { return (targetEntity); }
			Node *GetTargetNode() const { return (targetNode); }

			// The target node's index in the entity's node table; −1 for none.
			int32 GetTargetIndex() const;

			// The tree. A subanimator belongs to its super animator and is deleted with it.
			Animator *GetSuperAnimator() const { return (superAnimator); }
			Animator *GetFirstSubanimator() const { return (subanimatorList.First()); }
			Animator *GetNextSubanimator() const { return (Next()); }
			void AppendSubanimator(Animator *animator);
			void RemoveSubanimator(Animator *animator);

			// The output: transforms of nodeCount nodes from nodeStart of the entity's node table.
			int32 GetNodeStart() const { return (nodeStart); }
			int32 GetNodeCount() const { return (nodeCount); }
			int32 GetTransformCount() const { return (static_cast<int32>(transformTable.size())); }

			// The nodes of the run that the table holds: the node count, cut to the table's size.
			int32 GetTableNodeCount() const { return ((nodeCount < GetTransformCount()) ? nodeCount : GetTransformCount()); }
			AnimatorTransform *GetTransformTable() { return (transformTable.data()); }
			const AnimatorTransform *GetTransformTable() const { return (transformTable.data()); }

			// How much the output counts when a BlendAnimator mixes it with its siblings: the interpolator's value,
			// 1 and stopped after construction. The blend animator advances it every frame.
			Interpolator *GetWeightInterpolator() { return (&weightInterpolator); }
			const Interpolator *GetWeightInterpolator() const { return (&weightInterpolator); }

			// Sizes the output once, filled with the model's rest transforms of its nodes; Configure calls it.
			// The run is cut to the entity's node table.
			void AllocateStorage(int32 start, int32 count, int32 transformCount);

			// Sizes the output (Configure) and preprocesses the subanimators. Called when the animator becomes the
			// entity's root or is added to a running tree.
			virtual void Preprocess();

			// The default output covers the target node and everything below it, or the whole table without one.
			virtual void Configure();

			// Computes the output of this frame. The default leaves it as it is.
			virtual void Move();

		private:

			Type animatorType;
			Entity *targetEntity;
			Node *targetNode;

			Animator *superAnimator = nullptr;
			List<Animator> subanimatorList;

			int32 nodeStart = 0;
			int32 nodeCount = 0;
			std::vector<AnimatorTransform> transformTable;
			Interpolator weightInterpolator;
	};

	enum : Type
	{
		kAnimatorFrame = 'FRAM'
	};

	// Plays an animation resource on the whole model: its interpolator's value is the animation time in ms.
	class FrameAnimator : public Animator
	{
		public:

			explicit FrameAnimator(Entity *entity);
			~FrameAnimator() override;

			Interpolator *GetFrameInterpolator() { return (&frameInterpolator); }
			const Interpolator *GetFrameInterpolator() const { return (&frameInterpolator); }

			// Starts an animation resource: the interpolator's range becomes 0 .. its length, value 0, rate 1,
			// stopped, so the caller sets the mode. Each animation is read once and kept. On failure the
			// animation that played goes on, the interpolator is untouched and the error is returned.
			EngineResult SetAnimation(const char *name);

			// The playing animation; null before one was set.
			const Animation *GetAnimation() const { return ((currentAnimation) ? currentAnimation->animation.get() : nullptr); }
			const char *GetAnimationName() const { return ((currentAnimation) ? currentAnimation->animationName.c_str() : ""); }

			void Configure() override;

			// Advances the interpolator by the frame time and samples the animation at its value.
			void Move() override;

		private:

			// An animation with its tracks matched to the entity's node table (−1 for a node it lacks), and where
			// each track's last key search ended.
			struct LoadedAnimation
			{
				std::string animationName;
				std::shared_ptr<const Animation> animation;
				std::vector<int32> trackNodeIndex;
				std::vector<int32> trackKeyIndex;
			};

			Interpolator frameInterpolator;
			std::vector<std::unique_ptr<LoadedAnimation>> animationCache;
			LoadedAnimation *currentAnimation = nullptr;

			// The model's rest transforms of the run. The output holds them wherever the posed animation has no
			// track, so a frame writes only its tracks' nodes, and a switch puts back those of the one before.
			std::vector<AnimatorTransform> restTable;
			const LoadedAnimation *posedAnimation = nullptr;

			// Puts the rest transforms back on the nodes that the posed animation's tracks wrote.
			void RestorePose();
	};
}
