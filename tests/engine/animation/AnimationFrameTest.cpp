// Animation resources, the frame animator on an entity's model, and the entity's root animator.

#include <cmath>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "animation/C4Animation.h"
#include "world/C4Entity.h"
#include "world/C4Registration.h"
#include "core/C4Resource.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Checks animations from JSON text to posed model nodes: parsing, sampling tracks between
	// keys, sharing loaded keys, and writing the sampled transforms to an entity's nodes. The
	// fixture registers the 'tsol' type around each test, and NewAnimated gives a test an entity
	// with its own frame animator. A test that plays an animation then follows one path:
	// SetAnimation, set up the frame interpolator, call Animate on the entity, and compare nodes
	// or the animator's transform table. The tests of parsing and sampling use Animation directly
	// and need no entity.
	float RotationAngle(const Quaternion& q)
	{
		// The vector part's length is the sine of half the angle and w its cosine, so the doubled
		// arctangent gives the full angle in radians. Taking |w| makes q and -q, which are the
		// same rotation, give the same angle. For 90° about z, z and w are both about 0.707, the
		// arctangent is 45° and the result is 90°.
		return (2.0F * std::atan2(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::fabs(q.w)));
	}

	class AnimationFrameTest : public TestSupport::EngineTest
	{
		protected:

			// Owned by the fixture and held for the length of one test, because
			// Entity::Get('tsol') finds the type through it.
			EntityRegistration *registration = nullptr;

			void SetUp() override
			{
				// The base fixture goes first here and last in TearDown, so the registration lives
				// entirely inside the engine's own set-up.
				EngineTest::SetUp();
				registration = new EntityRegistration('tsol', "model/Soldier/Soldier");
			}

			void TearDown() override
			{
				// Tests delete their entities before they end, so no entity of the type is left
				// when its registration goes.
				delete registration;
				EngineTest::TearDown();
			}

			// A new entity of the type with a frame animator as its root animator, which it returns; null without
			// an entity.
			static FrameAnimator *NewAnimated(Type type, Entity **entity)
			{
				*entity = Entity::Get(type);
				// The caller's pointer is null in this case too, so a test asserts on the returned
				// animator before it touches either.
				if (!*entity) return (nullptr);

				// The entity takes the animator over through SetRootAnimator, so callers delete
				// the entity and not the animator.
				FrameAnimator *animator = new FrameAnimator(*entity);
				(*entity)->SetRootAnimator(animator);
				return (animator);
			}
	};
}

TEST_F(AnimationFrameTest, TracksBlendBetweenKeysAndHoldOutsideThem)
{
	// Track "a" starts at 20 and ends at 60, inside the length of 100, which leaves time on both
	// sides to test holding. Track "b" has one key and no rotation.
	const char *text = R"({"format": "varnu-animation", "version": 1, "length": 100, "tracks": [
		{"node": "a", "keys": [
			{"time": 20, "position": [0, 0, 0], "rotation": {"axis": [0, 0, 1], "angle": 0}},
			{"time": 60, "position": [4, 0, 0], "rotation": {"axis": [0, 0, 1], "angle": 90}}]},
		{"node": "b", "keys": [{"time": 0, "position": [1, 2, 3]}]}]})";

	Animation animation;
	ASSERT_EQ(Animation::Parse("anim", text, &animation), kEngineOkay);
	EXPECT_FLOAT_EQ(animation.GetAnimationLength(), 100.0F);
	ASSERT_EQ(animation.GetTrackCount(), 2);

	const AnimationTrack& track = animation.GetTrack(0);
	// Time 0 lies before the first key and holds it; 100 lies after the last and holds that. Time
	// 30 is (30 - 20) / (60 - 20) = 0.25 of the way, which gives x = 1 and 22.5°; time 40 is
	// halfway, which gives x = 2 and 45°.
	const float times[4] = {0.0F, 30.0F, 40.0F, 100.0F};
	const float x[4] = {0.0F, 1.0F, 2.0F, 4.0F};
	const float degrees[4] = {0.0F, 22.5F, 45.0F, 90.0F};
	for (int i = 0; i < 4; i++)
	{
		Quaternion q;
		Point3D p;
		Animation::SampleTrack(track, times[i], &q, &p);
		EXPECT_NEAR(p.x, x[i], 1.0e-5F) << times[i];
		EXPECT_NEAR(RotationAngle(q) * K::degrees, degrees[i], 0.5F) << times[i];
	}

	// A track without rotations leaves the rotation it is given alone.
	Quaternion q(0.0F, 0.0F, 1.0F, 0.0F);
	Point3D p;
	// The single key at time 0 also serves time 50, since a track holds its last key. The rotation
	// passed in is a half turn about z, so an identity written over it would show in q.z.
	Animation::SampleTrack(animation.GetTrack(1), 50.0F, &q, &p);
	EXPECT_EQ(p, Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(q.z, 1.0F);
}

// Compares three ways of sampling a track, with the plain search as the reference. The two faster
// ways carry a key index from one call to the next, so the order of the times matters as much as
// the times themselves.
TEST_F(AnimationFrameTest, SamplingFromTheLastKeyWithBlendsWorkedOutAheadGivesThePlainResult)
{
	// Frames played forward and backward across a loop's ends, jumps, times outside the keys and no number at all.
	std::vector<float> times;
	// Steps of 16 and 23 mostly fall between keys and move the carried index a little at a time,
	// first upward and then downward.
	for (float t = 300.0F; t < 1000.0F; t += 16.0F) times.push_back(t);
	for (float t = 1000.0F; t > 250.0F; t -= 23.0F) times.push_back(t);
	// The jumps force the carried index to move far in one call. Not-a-number compares false with
	// every key time, so a search must still end on a valid key; the repeated 700 asks for the
	// same time twice running.
	const float jumps[] = {0.0F, 1440.0F, 5.0F, 1439.0F, -10.0F, 2000.0F, std::nanf(""), 700.0F, 700.0F, 320.0F, 944.0F};
	times.insert(times.end(), std::begin(jumps), std::end(jumps));

	for (const char *name : {"model/Soldier/Run", "model/Soldier/Stand", "model/Soldier/TurnLeft", "model/Soldier/Jump1", "model/Soldier/Death"})
	{
		Animation animation;
		ASSERT_EQ(Animation::Load(name, &animation), kEngineOkay) << name;
		// Without tracks the loops below would pass without comparing anything.
		ASSERT_GT(animation.GetTrackCount(), 0) << name;

		for (int32 k = 0; k < animation.GetTrackCount(); k++)
		{
			const AnimationTrack& track = animation.GetTrack(k);
			std::vector<float> trackTimes = times;
			// The exact key times are added because two neighbouring intervals meet there, and a
			// search from either side must settle on the same result.
			for (const AnimationKey& key : track.keys) trackTimes.push_back(key.time);
			// A carried index is a hint and not a promise: -5 and 1000 can lie outside the track's
			// keys and must still lead to the right interval.
			for (int32 start : {0, -5, 3, 1000})
			{
				// Each of the two ways has its own index, kept across all the times of the track,
				// so neither can profit from the other's search.
				int32 keyIndex = start;
				int32 sampleIndex = start;
				for (float time : trackTimes)
				{
					// The plain search, the search from the last key, and the animation's own blends worked out ahead.
					Quaternion plainRotation, rotation, sampleRotation;
					Point3D plainPosition, position, samplePosition;
					Animation::SampleTrack(track, time, &plainRotation, &plainPosition);
					Animation::SampleTrack(track, time, &rotation, &position, &keyIndex);
					animation.Sample(k, time, &sampleRotation, &samplePosition, &sampleIndex);
					SCOPED_TRACE(std::string(name) + " " + track.nodeName + " at " + std::to_string(time));
					// Bytes are compared instead of values, so even the sign of a zero must agree,
					// and a not-a-number result with the same bits would count as equal.
					EXPECT_EQ(std::memcmp(&rotation, &plainRotation, sizeof(Quaternion)), 0);
					EXPECT_EQ(std::memcmp(&position, &plainPosition, sizeof(Point3D)), 0);
					EXPECT_EQ(std::memcmp(&sampleRotation, &plainRotation, sizeof(Quaternion)), 0);
					EXPECT_EQ(std::memcmp(&samplePosition, &plainPosition, sizeof(Point3D)), 0);
				}
			}
		}
	}
}

TEST_F(AnimationFrameTest, MalformedAnimationsAreRefusedAndLeaveTheAnimationAlone)
{
	// The head stops after a comma, so each case supplies the remaining members and the closing
	// brace.
	const std::string head = R"({"format": "varnu-animation", "version": 1, )";
	// Each text breaks one rule: among others the wrong format, a missing or negative length, a
	// track without a name or keys, a key past the length, key times that do not rise, a position
	// on just some of a track's keys, and a rotation about a zero axis.
	const std::string cases[] =
	{
		"{",
		R"({"format": "varnu-model", "version": 1, "length": 10})",
		head + R"("tracks": []})",
		head + R"("length": -1})",
		head + R"("length": 1e9})",
		head + R"("length": 10, "tracks": {}})",
		head + R"("length": 10, "tracks": [{"keys": [{"time": 0}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a"}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": []}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 11}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"position": [0, 0, 0]}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 5}, {"time": 5}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 5}, {"time": 2}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 1, "position": [0, 0, 0]}, {"time": 2}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 1, "rotation": {"axis": [0, 0, 0], "angle": 3}}]}]})",
		head + R"("length": 10, "tracks": [{"node": "a", "keys": [{"time": 1, "position": [0, "x", 0]}]}]})",
		head + R"("length": 10, "tracks": [7]})"
	};

	for (const std::string& text : cases)
	{
		SCOPED_TRACE(text);
		// Clearing here ties the report found below to this case and not to an earlier one.
		GetReports().Clear();

		Animation animation;
		// The animation first gets a good state with length 7 and no tracks. A parser that wrote
		// into its target before it had accepted the whole text would change one of the two.
		ASSERT_EQ(Animation::Parse("model/Keep", (head + R"("length": 7})").c_str(), &animation), kEngineOkay);
		EXPECT_EQ(Animation::Parse("model/Broken", text.c_str(), &animation), kAnimationMalformed);
		EXPECT_TRUE(GetReports().Contains("Animation \"model/Broken\" is malformed"));
		EXPECT_FLOAT_EQ(animation.GetAnimationLength(), 7.0F);
		EXPECT_EQ(animation.GetTrackCount(), 0);
	}

	// More keys than an animation may have, over its tracks together.
	std::string many = head + R"("length": 100000, "tracks": [)";
	// Each track holds half the limit plus one key, so the tracks exceed it only when added
	// together. With a limit of 7 that would be 7 / 2 + 1 = 4 keys each, 8 in all.
	for (int track = 0; track < 2; track++)
	{
		many += std::string((track != 0) ? "," : "") + R"({"node": "a", "keys": [)";
		// Key times count up from 0, so the rule that times must rise is kept and is not what
		// refuses the text.
		for (int key = 0; key < Animation::kMaxKeyCount / 2 + 1; key++) many += std::string((key != 0) ? "," : "") + R"({"time": )" + std::to_string(key) + "}";
		many += "]}";
	}

	Animation animation;
	EXPECT_EQ(Animation::Parse("many", (many + "]}").c_str(), &animation), kAnimationMalformed);

	// More tracks than an animation may have.
	std::string tracks = head + R"("length": 10, "tracks": [)";
	// The loop includes the limit itself and so writes one track too many, each with a single
	// valid key.
	for (int track = 0; track <= Animation::kMaxTrackCount; track++) tracks += std::string((track != 0) ? "," : "") + R"({"node": "a", "keys": [{"time": 0}]})";
	EXPECT_EQ(Animation::Parse("tracks", (tracks + "]}").c_str(), &animation), kAnimationMalformed);
}

TEST_F(AnimationFrameTest, EntityBuildsItsModelNodesInTableOrder)
{
	Entity *entity = Entity::Get('tsol');
	ASSERT_NE(entity, nullptr);

	const Model& model = entity->GetModelTree();
	ASSERT_EQ(entity->GetModelNodeCount(), model.GetNodeCount());
	// Guards the loop below against passing on an almost empty tree.
	ASSERT_GT(model.GetNodeCount(), 5);
	for (int32 i = 0; i < model.GetNodeCount(); i++)
	{
		Node *node = entity->GetModelNode(i);
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(node->GetNodeName(), model.GetNode(i).nodeName);
		// Looks the node up in the other direction as well, from pointer back to table index.
		EXPECT_EQ(entity->GetModelNodeIndex(node), i);

		int32 parent = model.GetNode(i).parentIndex;
		// A parent index of -1 stands for the entity itself, so the model's top nodes hang
		// directly under it.
		EXPECT_EQ(node->GetSuperNode(), (parent < 0) ? static_cast<Node *>(entity) : entity->GetModelNode(parent));
		EXPECT_EQ(node->GetNodePosition(), model.GetNode(i).position);
	}

	EXPECT_EQ(entity->GetFirstSubnode(), entity->GetModelNode(0));
	EXPECT_EQ(entity->FindNode("Soldier Bip01 Spine"), entity->GetModelNode(model.FindNode("Soldier Bip01 Spine")));
	EXPECT_EQ(entity->FindNode("no such node"), nullptr);
	// The entity is the root of the tree but no entry of its own table.
	EXPECT_EQ(entity->GetModelNodeIndex(entity), -1);
	EXPECT_FLOAT_EQ(entity->GetModel().radius, 1.0F);
	delete entity;
}

TEST_F(AnimationFrameTest, FrameAnimatorPlaysTheRunOnTheModel)
{
	Entity *entity;
	FrameAnimator *animator = NewAnimated('tsol', &entity);
	ASSERT_NE(animator, nullptr);
	// An animator made without a target node covers the whole node table.
	EXPECT_EQ(animator->GetNodeCount(), entity->GetModelNodeCount());

	ASSERT_EQ(animator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	Interpolator *interpolator = animator->GetFrameInterpolator();
	// Setting an animation gives the interpolator the range from 0 to the animation's length, puts
	// it at the start and leaves it stopped. Nothing plays until a mode is set.
	EXPECT_FLOAT_EQ(interpolator->GetMinValue(), 0.0F);
	EXPECT_FLOAT_EQ(interpolator->GetMaxValue(), 1440.0F);
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 0.0F);
	EXPECT_EQ(interpolator->GetMode(), kInterpolatorStop);

	// At 632 ms the left thigh has swung 30° about its y axis; nodes without a track keep the model's rest transform.
	interpolator->SetRange(320.0F, 944.0F);
	// One frame of 16 ms at rate 1 takes 616 to 632, which is still below 944, so the loop does
	// not wrap.
	interpolator->Set(616.0F, 1.0F, kInterpolatorForward | kInterpolatorLoop);
	entity->Animate();
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 632.0F);

	Node *thigh = entity->FindNode("Soldier Bip01 L Thigh");
	Node *head = entity->FindNode("Soldier Bip01 Head");
	ASSERT_NE(thigh, nullptr);
	ASSERT_NE(head, nullptr);
	// The vector points straight down the leg in the thigh's own space. A turn by θ about y takes
	// it to (-sin θ, 0, -cos θ), so negating both parts in the arctangent gives θ back.
	Vector3D leg = thigh->GetNodeTransform().GetMatrix3D() * Vector3D(0.0F, 0.0F, -1.0F);
	EXPECT_NEAR(std::atan2(-leg.x, -leg.z) * K::degrees, 30.0F, 0.01F);
	// The thigh has turned but not moved, so its position is still exactly the model's.
	EXPECT_EQ(thigh->GetNodePosition(), entity->GetModelTree().GetNode(entity->GetModelNodeIndex(thigh)).position);
	EXPECT_EQ(head->GetNodeTransform().GetMatrix3D()(0, 0), 1.0F);

	// The world transforms below follow the animated ones.
	Node *calf = entity->FindNode("Soldier Bip01 L Calf");
	// The calf's world position must equal its local position carried through the thigh's world
	// transform; a world transform left from before the frame would put the knee elsewhere.
	Point3D knee = thigh->GetWorldTransform() * calf->GetNodePosition();
	EXPECT_NEAR(Magnitude(calf->GetWorldPosition() - knee), 0.0F, 1.0e-5F);

	// A missing animation changes nothing; an animation asked for again is not read again.
	GetReports().Clear();
	EXPECT_EQ(animator->SetAnimation("model/Soldier/Fly"), kResourceMissing);
	// A failed SetAnimation keeps the old animation's name, and its time as well, so playing could
	// go on from 632.
	EXPECT_STREQ(animator->GetAnimationName(), "model/Soldier/Run");
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 632.0F);
	ASSERT_EQ(animator->SetAnimation("model/Soldier/Stand"), kEngineOkay);
	ASSERT_EQ(animator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	// The reports were cleared after Run was first loaded, so a line naming it could come only
	// from the later calls.
	EXPECT_FALSE(GetReports().Contains("model/Soldier/Run"));

	// A new root animator replaces (and deletes) the old; the entity deletes the last with itself.
	Animator *plain = new Animator('none', entity);
	// From here on the old animator and its interpolator are deleted, and the pointers to them
	// must not be used again.
	entity->SetRootAnimator(plain);
	EXPECT_EQ(entity->GetRootAnimator(), plain);
	delete entity;
}

TEST_F(AnimationFrameTest, EntitiesPlayingOneAnimationShareItsKeysUntilItsTextChanges)
{
	Entity *first, *second;
	FrameAnimator *firstAnimator = NewAnimated('tsol', &first);
	FrameAnimator *secondAnimator = NewAnimated('tsol', &second);
	ASSERT_NE(firstAnimator, nullptr);
	ASSERT_NE(secondAnimator, nullptr);
	ASSERT_EQ(firstAnimator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	ASSERT_EQ(secondAnimator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	// Equal pointers show that both animators read one set of keys, not two equal copies.
	EXPECT_EQ(firstAnimator->GetAnimation(), secondAnimator->GetAnimation());

	// One soldier gone, the other plays on from the same keys.
	const Animation *run = secondAnimator->GetAnimation();
	delete first;
	// The time is set by hand in stop mode, so Animate poses the soldier at 632 without moving the
	// time on.
	secondAnimator->GetFrameInterpolator()->Set(632.0F, 1.0F, kInterpolatorStop);
	second->Animate();
	EXPECT_EQ(secondAnimator->GetAnimation(), run);
	EXPECT_EQ(secondAnimator->GetAnimation()->GetAnimationLength(), 1440.0F);
	delete second;

	// In a data folder of the test's own: the same text under the same name is shared, a text that changed is read
	// afresh, and a text that fails leaves the animation alone and is not kept.
	std::filesystem::path folder = std::filesystem::temp_directory_path() / ("varnu-animation-test-" + std::to_string(getpid()));
	// The process number in the folder's name keeps test runs at the same moment out of each
	// other's files.
	std::filesystem::create_directories(folder / "anim");
	TheResourceMgr->SetDataFolder(folder.c_str());
	// The stream is a temporary that closes at the end of the statement, so the whole text is on
	// disk before the next load.
	auto write = [&](const char *text) { std::ofstream(folder / "anim" / "Wave.json", std::ios::binary | std::ios::trunc) << text; };
	// The two waves differ in one digit of the length, 100 against 200, and have the same size, so
	// size alone cannot tell them apart.
	const char *shortWave = R"({"format": "varnu-animation", "version": 1, "length": 100, "tracks": [{"node": "a", "keys": [{"time": 0, "position": [0, 0, 0]}]}]})";
	const char *longWave = R"({"format": "varnu-animation", "version": 1, "length": 200, "tracks": [{"node": "a", "keys": [{"time": 0, "position": [0, 0, 0]}]}]})";

	write(shortWave);
	std::shared_ptr<const Animation> one, two, three;
	ASSERT_EQ(Animation::LoadShared("anim/Wave", &one), kEngineOkay);
	ASSERT_EQ(Animation::LoadShared("anim/Wave", &two), kEngineOkay);
	EXPECT_EQ(one, two);

	write(longWave);
	ASSERT_EQ(Animation::LoadShared("anim/Wave", &three), kEngineOkay);
	EXPECT_NE(three, one);
	EXPECT_EQ(three->GetAnimationLength(), 200.0F);
	// The earlier pointer keeps its own keys alive and unchanged, so an entity still playing them
	// is not disturbed by the new text.
	EXPECT_EQ(one->GetAnimationLength(), 100.0F);

	write(R"({"format": "varnu-animation", "version": 1, "length": -5, "tracks": []})");
	EXPECT_EQ(Animation::LoadShared("anim/Wave", &three), kAnimationMalformed);
	EXPECT_EQ(three->GetAnimationLength(), 200.0F);
	// Asking a second time fails again, which shows that the refused text was not kept as a result
	// to hand out.
	EXPECT_EQ(Animation::LoadShared("anim/Wave", &two), kAnimationMalformed);

	// A settled file is not read again while its size and time stay: a soldier's states come back without a read.
	const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
	write(shortWave);
	std::filesystem::last_write_time(folder / "anim" / "Wave.json", past);
	ASSERT_EQ(Animation::LoadShared("anim/Wave", &one), kEngineOkay);
	std::string sameSize(shortWave);
	// Only the length's digits change, from 100 to 300, so the file keeps its size. With the time
	// set back as well, nothing but reading it could reveal the change.
	sameSize.replace(sameSize.find("100"), 3, "300");
	write(sameSize.c_str());
	std::filesystem::last_write_time(folder / "anim" / "Wave.json", past);
	ASSERT_EQ(Animation::LoadShared("anim/Wave", &two), kEngineOkay);
	EXPECT_EQ(two, one);
	// The file now says 300, so the 100 proves that it was not opened.
	EXPECT_EQ(two->GetAnimationLength(), 100.0F);

	// The resource manager is shared by the whole program, so it goes back to the regular data
	// folder before this one is removed.
	TheResourceMgr->SetDataFolder(VARNU_DATA_DIR);
	std::filesystem::remove_all(folder);
}

// Relies on the node table being depth first: a subtree is then one unbroken run of indices, and a
// start and a count describe it fully.
TEST_F(AnimationFrameTest, AnimatorsCoverTheirTargetsSubtree)
{
	Entity *entity = Entity::Get('tsol');
	ASSERT_NE(entity, nullptr);

	Node *spine = entity->FindNode("Soldier Bip01 Spine");
	Animator *root = new Animator('root', entity);
	// The third argument limits this animator to the spine and what hangs below it; the root
	// animator has no target and covers everything.
	Animator *upper = new Animator('uppr', entity, spine);
	root->AppendSubanimator(upper);
	entity->SetRootAnimator(root);

	// The spine's subtree: everything up to the first node that is not below it (the left thigh).
	int32 start = entity->GetModelNodeIndex(spine);
	EXPECT_EQ(upper->GetSuperAnimator(), root);
	EXPECT_EQ(upper->GetTargetIndex(), start);
	EXPECT_EQ(upper->GetNodeStart(), start);
	EXPECT_EQ(start + upper->GetNodeCount(), entity->GetModelNodeIndex(entity->FindNode("Soldier Bip01 L Thigh")));
	EXPECT_EQ(root->GetNodeCount(), entity->GetModelNodeCount());

	// Storage is cut to the node table; the rest pose fills it.
	upper->AllocateStorage(entity->GetModelNodeCount() - 2, 10, 3);
	// Ten nodes were asked for from two before the table's end, so two remain. The transform count
	// is separate and stays at the 3 requested.
	EXPECT_EQ(upper->GetNodeCount(), 2);
	EXPECT_EQ(upper->GetTransformCount(), 3);
	// Entry 1 belongs to node (count - 2) + 1, the last one of the model.
	EXPECT_EQ(upper->GetTransformTable()[1].position, entity->GetModelTree().GetNode(entity->GetModelNodeCount() - 1).position);

	delete entity;
}

TEST_F(AnimationFrameTest, EntityWithoutModelNodesAnimatesNothing)
{
	// A local registration outlives both entities below, since they are deleted before the scope
	// ends.
	EntityRegistration ball('tbal', "model/Ball");
	Entity *entity;
	FrameAnimator *animator = NewAnimated('tbal', &entity);
	ASSERT_NE(animator, nullptr);
	EXPECT_EQ(entity->GetModelNodeCount(), 0);

	ASSERT_EQ(animator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	animator->GetFrameInterpolator()->SetMode(kInterpolatorForward);
	// The animation has tracks but there are no nodes to match them, so the frame must neither
	// write a transform nor create a node.
	entity->Animate();
	EXPECT_EQ(entity->GetSubnodeCount(), 0);
	delete entity;

	// Without a root animator Animate does nothing.
	Entity *bare = Entity::Get('tbal');
	bare->Animate();
	delete bare;
}

TEST_F(AnimationFrameTest, DestroyedModelNodesLeaveTheNodeTable)
{
	Entity *entity;
	FrameAnimator *animator = NewAnimated('tsol', &entity);
	ASSERT_NE(animator, nullptr);
	ASSERT_EQ(animator->SetAnimation("model/Soldier/Run"), kEngineOkay);
	animator->GetFrameInterpolator()->SetMode(kInterpolatorForward);
	entity->Animate();

	// Deleting the left thigh takes its calf and foot with it; the rest of the table stays as it was.
	int32 count = entity->GetModelNodeCount();
	int32 thigh = entity->GetModelNodeIndex(entity->FindNode("Soldier Bip01 L Thigh"));
	int32 foot = entity->GetModelNodeIndex(entity->FindNode("Soldier Bip01 L Foot"));
	ASSERT_GE(thigh, 0);
	// Thigh, calf and foot follow one another in the depth-first table, so the deleted nodes are
	// exactly the indices from thigh to foot.
	ASSERT_EQ(foot, thigh + 2);
	std::vector<Node *> before;
	// The saved pointers from thigh to foot dangle once the thigh is deleted; the checks below use
	// only those outside that run.
	for (int32 i = 0; i < count; i++) before.push_back(entity->GetModelNode(i));
	delete entity->GetModelNode(thigh);

	for (int32 i = 0; i < count; i++)
	{
		if ((i >= thigh) && (i <= foot)) EXPECT_EQ(entity->GetModelNode(i), nullptr) << i;
		else EXPECT_EQ(entity->GetModelNode(i), before[i]) << i;
	}

	EXPECT_EQ(entity->FindNode("Soldier Bip01 L Calf"), nullptr);
	EXPECT_EQ(entity->GetModelNodeIndex(before[foot + 1]), foot + 1);

	// The animation goes on for the nodes that are left.
	Node *right = entity->FindNode("Soldier Bip01 R Thigh");
	int32 rightIndex = entity->GetModelNodeIndex(right);
	// The animator still holds tracks for the deleted leg and must step over its null entries on
	// this frame.
	animator->GetFrameInterpolator()->SetValue(300.0F);
	entity->Animate();
	EXPECT_EQ(right->GetNodePosition(), animator->GetTransformTable()[rightIndex].position);

	// A model node taken out of the tree outlives its entity without reporting back to it.
	Node *hand = entity->FindNode("Soldier Bip01 R Hand");
	// Once detached, the hand is no longer deleted with the entity, so the test owns it and
	// deletes it last, when there is no entity left to tell.
	hand->Detach();
	EXPECT_EQ(entity->GetModelNode(entity->GetModelNodeCount() - 1), before[count - 1]);
	delete entity;
	delete hand;
}

TEST_F(AnimationFrameTest, SwitchedAnimationPosesAsIfPlayedFromTheRestPose)
{
	// One animator goes through several animations; a fresh one plays only the last. Their outputs agree bit for bit,
	// so nothing of an earlier animation is left on the nodes the later one has no track for.
	struct Case
	{
		// Names in playing order; the last is the one the fresh animator plays alone.
		std::vector<const char *> sequence;
	};

	const Case cases[] = {
		{{"model/Soldier/Run", "model/Soldier/Stand"}},
		{{"model/Soldier/Death", "model/Soldier/TurnLeft"}},
		{{"model/Soldier/Run", "model/Soldier/Jump1", "model/Soldier/Run"}},
		{{"model/Soldier/Stand", "model/Soldier/Run", "model/Soldier/Death"}}
	};

	for (const Case& test : cases)
	{
		Entity *played, *fresh;
		FrameAnimator *playedAnimator = NewAnimated('tsol', &played);
		FrameAnimator *freshAnimator = NewAnimated('tsol', &fresh);
		ASSERT_NE(playedAnimator, nullptr);
		ASSERT_NE(freshAnimator, nullptr);

		for (const char *name : test.sequence)
		{
			ASSERT_EQ(playedAnimator->SetAnimation(name), kEngineOkay);
			// The mode is set after each SetAnimation, because a newly set animation stands still
			// at its start.
			playedAnimator->GetFrameInterpolator()->SetMode(kInterpolatorForward);
			// Twenty frames leave clear poses behind for the next animation to get rid of. The
			// last animation gets as many frames as the fresh one, so both end at the same time.
			for (int frame = 0; frame < 20; frame++) played->Animate();
		}

		ASSERT_EQ(freshAnimator->SetAnimation(test.sequence.back()), kEngineOkay);
		freshAnimator->GetFrameInterpolator()->SetMode(kInterpolatorForward);
		for (int frame = 0; frame < 20; frame++) fresh->Animate();

		int32 count = played->GetModelNodeCount();
		ASSERT_EQ(playedAnimator->GetTableNodeCount(), count);
		const AnimatorTransform *a = playedAnimator->GetTransformTable();
		const AnimatorTransform *b = freshAnimator->GetTransformTable();
		for (int32 i = 0; i < count; i++)
		{
			// Compares the animators' output first and then the transforms that reached the nodes,
			// so a failure shows on which side of the copy the two differ.
			EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(AnimatorTransform)), 0) << test.sequence.front() << " node " << i;
			EXPECT_EQ(std::memcmp(&played->GetModelNode(i)->GetNodeTransform(), &fresh->GetModelNode(i)->GetNodeTransform(), sizeof(Transform4D)), 0) << i;
		}

		delete played;
		delete fresh;
	}
}
