// The soldier's animation: the animation of each body state, the upper body's twist toward the view, and the foot
// and scale animators.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/C4Marker.h"
#include "animation/C4MergeAnimator.h"
#include "support/SoldierTestWorld.h"

#include "game/actors/FootAnimator.h"
#include "game/actors/ScaleAnimator.h"
#include "game/actors/SpineAnimator.h"

using namespace C4;

namespace
{
	class SoldierAnimationTest : public SoldierTest::SoldierWorldTest
	{
	};

	// The angle is in radians. The setter works in place on a local that is then returned by
	// value, so that expected rotations can be written directly inside the tables of the tests.
	Quaternion Rotation(float angle, const Vector3D& axis)
	{
		Quaternion q;
		return (q.SetRotationAboutAxis(angle, axis));
	}

	// How far apart two rotations are, whichever sign their quaternions have (about half the angle between them).
	float RotationDistance(const Quaternion& a, const Quaternion& b)
	{
		// A quaternion and its negation are the same rotation, so the four-component distance is
		// taken to b and to -b and the smaller one counts. For b equal to -a, minus is 2 and plus
		// is 0, which gives 0. Two rotations an angle t apart give 2 sin(t / 4).
		float minus = std::hypot(std::hypot(a.x - b.x, a.y - b.y), std::hypot(a.z - b.z, a.w - b.w));
		float plus = std::hypot(std::hypot(a.x + b.x, a.y + b.y), std::hypot(a.z + b.z, a.w + b.w));
		return (std::fmin(minus, plus));
	}

	// This is the inverse only of a unit quaternion, since nothing is divided by the length. The
	// spine test multiplies by it from the right to strip the frame pose off a node, which leaves
	// the twist.
	Quaternion Conjugated(const Quaternion& q)
	{
		return (Quaternion(-q.x, -q.y, -q.z, q.w));
	}

	// Bends a leg at the hip and the knee, laid under the animators that follow it.
	class KneeBender : public Animator
	{
		public:

			KneeBender(Entity *entity, Node *thigh, float hip, float knee) : Animator('bend', entity, thigh), hipAngle(hip), kneeAngle(knee) {}

			// Storage starts at the thigh's own node index and must hold the two entries that
			// Move() writes, the thigh and the node after it.
			void Configure() override { AllocateStorage(GetTargetIndex(), 2, 2); }

			void Move() override
			{
				// Only the rotations are replaced. The positions in the table stay as they are,
				// and the foot test reads them back when it rebuilds the pose of the leg.
				AnimatorTransform *table = GetTransformTable();
				// The knee's angle is relative to the thigh, so a hip of -0.3 with a knee of 0.6
				// leaves the lower leg tilted by 0.3. An angle of 0 writes the identity and not
				// the model's rest rotation.
				table[0].rotation = Rotation(hipAngle, Vector3D(0.0F, 1.0F, 0.0F));
				table[1].rotation = Rotation(kneeAngle, Vector3D(0.0F, 1.0F, 0.0F));
			}

		private:

			float hipAngle;
			float kneeAngle;
	};
}

TEST_F(SoldierAnimationTest, EachBodyStatePlaysItsAnimation)
{
	struct Row
	{
		int32 state;
		const char *animation;
		float rangeMin, rangeMax;
		// Where playback stands right after the state is set. Running backward uses the range of
		// the forward run but starts at its upper end, 944, because it plays downward.
		float value;
		uint32 mode;
	};

	// Full-length ranges are those of the animation files.
	const Row rows[] =
	{
		{kFighterStateStand, "model/Soldier/Stand", 0.0F, 2000.0F, 0.0F, kInterpolatorForward | kInterpolatorLoop},
		{kFighterStateRun, "model/Soldier/Run", 320.0F, 944.0F, 320.0F, kInterpolatorForward | kInterpolatorLoop},
		{kFighterStateRunBackward, "model/Soldier/Run", 320.0F, 944.0F, 944.0F, kInterpolatorBackward | kInterpolatorLoop},
		{kFighterStateTurnLeft, "model/Soldier/TurnLeft", 0.0F, 480.0F, 0.0F, kInterpolatorForward},
		{kFighterStateTurnRight, "model/Soldier/TurnRight", 0.0F, 480.0F, 0.0F, kInterpolatorForward},
		{kFighterStateJump, "model/Soldier/Jump1", 0.0F, 800.0F, 272.0F, kInterpolatorForward},
		{kFighterStateDeath, "model/Soldier/Death", 0.0F, 1200.0F, 0.0F, kInterpolatorForward}
	};

	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F));
	FrameAnimator *animator = soldier->GetFrameAnimator();
	ASSERT_NE(animator, nullptr);
	EXPECT_EQ(soldier->GetMergeAnimator()->GetFirstSubanimator(), animator);

	// One soldier goes through the rows in turn, so each state must also replace the range and
	// mode of the one before: the left turn has to widen the run's 320 to 944 back to start at 0.
	// The two run rows share name and range and differ in value and mode alone.
	for (const Row& row : rows)
	{
		soldier->SetCharacterState(row.state);
		const Interpolator *interpolator = animator->GetFrameInterpolator();
		EXPECT_EQ(soldier->GetCharacterState(), row.state);
		EXPECT_STREQ(animator->GetAnimationName(), row.animation) << row.state;
		EXPECT_EQ(interpolator->GetMinValue(), row.rangeMin) << row.state;
		EXPECT_EQ(interpolator->GetMaxValue(), row.rangeMax) << row.state;
		EXPECT_EQ(interpolator->GetValue(), row.value) << row.state;
		EXPECT_EQ(interpolator->GetMode(), row.mode) << row.state;
	}

	// A state without an animation leaves the one that plays.
	soldier->SetCharacterState(kFighterStateNone);
	// This relies on the death row being the last of the table, since its animation is the one
	// still set.
	EXPECT_STREQ(animator->GetAnimationName(), "model/Soldier/Death");

	// The end of a one-shot animation is what the body state machine waits for.
	soldier->SetCharacterState(kFighterStateJump);
	EXPECT_FALSE(soldier->GetAnimationDone());
	// The limit of 100 passes makes an animation that does not end fail the check below instead of
	// hanging the test.
	for (int frame = 0; (frame < 100) && (!soldier->GetAnimationDone()); frame++) static_cast<Entity *>(soldier->GetTargetNode())->Animate();
	EXPECT_TRUE(soldier->GetAnimationDone());
}

TEST_F(SoldierAnimationTest, SpineTakesAThirdOfTheViewPerNode)
{
	struct Row
	{
		const char *name;
		float azimuth;                 // from the body
		float altitude;
		Quaternion twist;              // what each of the three nodes gets
	};

	// A third of each angle goes to each node, and pitching up is a negative rotation about y: an
	// altitude of 0.9 gives -0.3, and -0.6 gives 0.2. In the combined row the turn about z stands
	// on the left of the product, so the pitch is applied first.
	const Row rows[] =
	{
		{"pitched 0.9 up", 0.0F, 0.9F, Rotation(-0.3F, Vector3D(0.0F, 1.0F, 0.0F))},
		{"60 degrees to the left", 60.0F * K::radians, 0.0F, Rotation(20.0F * K::radians, Vector3D(0.0F, 0.0F, 1.0F))},
		{"both, short of a turn", 40.0F * K::radians, -0.6F, Rotation(40.0F / 3.0F * K::radians, Vector3D(0.0F, 0.0F, 1.0F)) * Rotation(0.2F, Vector3D(0.0F, 1.0F, 0.0F))}
	};

	for (const Row& row : rows)
	{
		// The body faces 0.3 and the view is set relative to that, so a twist taken from the
		// absolute view azimuth would be 0.1 off at each node.
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.3F);
		RunFrames(1);
		soldier->SetViewAngles(0.3F + row.azimuth, row.altitude);
		RunFrames(1);

		SpineAnimator *spine = soldier->GetSpineAnimator();
		ASSERT_NE(spine, nullptr);
		EXPECT_LT(RotationDistance(spine->GetTargetRotation(), row.twist), 1.0e-5F) << row.name;

		// The spine's parents stand upright (a turn has not moved the root yet), so each node is its frame pose turned
		// by the twist.
		const Entity *entity = static_cast<const Entity *>(soldier->GetTargetNode());
		// The two tables are indexed differently: the frame animator's by node index in the whole
		// model, the spine's from 0 at its first node. Entry i of the output therefore belongs to
		// entry start + i of the frame table.
		const AnimatorTransform *frame = soldier->GetFrameAnimator()->GetTransformTable();
		const AnimatorTransform *output = spine->GetTransformTable();
		int32 start = spine->GetNodeStart();
		ASSERT_EQ(start, entity->GetModelNodeIndex(entity->FindNode("Soldier Bip01 Spine")));
		for (int32 i = 0; i < SpineAnimator::kSpineNodeCount; i++)
		{
			// The twist is multiplied on from the left, so output times the inverse of the frame
			// pose is the twist alone. The other order would give the twist as seen from the
			// node's own axes.
			EXPECT_LT(RotationDistance(output[i].rotation * Conjugated(frame[start + i].rotation), row.twist), 1.0e-5F) << row.name << " node " << i;
			EXPECT_EQ(output[i].position, frame[start + i].position);
			Quaternion shown;
			shown.SetRotationMatrix(entity->GetModelNode(start + i)->GetNodeTransform().GetMatrix3D());
			EXPECT_LT(RotationDistance(shown, output[i].rotation), 1.0e-5F) << "the node shows it";
		}

		// The next row places its soldier at the same point, so this one has to leave the world
		// first.
		delete soldier->GetTargetNode();
	}
}

TEST_F(SoldierAnimationTest, TwistFollowsTheRootDuringATurn)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F));
	RunFrames(1);
	soldier->SetViewAngles(60.0F * K::radians, 0.0F);
	RunFrames(10);
	ASSERT_EQ(soldier->GetCharacterState(), kFighterStateTurnLeft);

	// The turn animation has turned the model's root; the twist makes up only what is left of the view.
	const Entity *entity = static_cast<const Entity *>(soldier->GetTargetNode());
	const Matrix3D& root = entity->GetModelNode(0)->GetNodeTransform().GetMatrix3D();
	// The first column of the matrix is where the root's x axis points, and its angle in the xy
	// plane is the turn so far. It is copied to a float here because root is a reference that the
	// next frame can change.
	float turned = std::atan2(root(1, 0), root(0, 0));
	ASSERT_GT(turned, 0.1F);

	RunFrames(1);
	const Quaternion& twist = soldier->GetSpineAnimator()->GetTargetRotation();
	// The twist of a frame is worked out from the root as the frame before left it, hence the
	// angle measured before the last step. Had the root turned 0.3 of the 1.047 radians, each node
	// would get about 0.249.
	EXPECT_LT(RotationDistance(twist, Rotation((60.0F * K::radians - turned) / 3.0F, Vector3D(0.0F, 0.0F, 1.0F))), 1.0e-4F);
	EXPECT_EQ(soldier->GetModelAzimuth(), 0.0F) << "the body itself has not turned yet";
}

TEST_F(SoldierAnimationTest, ModelWithoutASpineGetsNoTwist)
{
	Entity *entity = Entity::New("model/Ball");
	ASSERT_NE(entity, nullptr);
	SoldierController *soldier = new SoldierController(Point3D(0.0F, -5.0F, 0.0F));
	soldier->SetControllerIndex(world->NewControllerIndex());
	entity->SetController(soldier);
	world->GetRootNode()->AppendNewSubnode(entity);

	EXPECT_EQ(soldier->GetSpineAnimator(), nullptr);
	EXPECT_NE(soldier->GetFrameAnimator(), nullptr);
	// The view is far enough off the body to start a turn, which shows that the body states go on
	// working with no spine animator to twist.
	soldier->SetViewAngles(1.0F, 0.5F);
	RunFrames(3);
	EXPECT_EQ(soldier->GetCharacterState(), kFighterStateTurnLeft);

	EXPECT_FALSE(SpineAnimator::ValidSpine(entity, nullptr));
	// This model is not put into the world, so the test has to delete it itself.
	Entity *soldierModel = Entity::Get(kControllerSoldier);
	EXPECT_TRUE(SpineAnimator::ValidSpine(soldierModel, soldierModel->FindNode("Soldier Bip01 Spine")));
	EXPECT_FALSE(SpineAnimator::ValidSpine(soldierModel, soldierModel->FindNode("Soldier Bip01"))) << "no grandparent";
	EXPECT_FALSE(SpineAnimator::ValidSpine(soldierModel, soldierModel->FindNode("Soldier Bip01 R Foot"))) << "no two nodes after it";
	delete soldierModel;
}

TEST_F(SoldierAnimationTest, FootStandsOnTheGroundBelowIt)
{
	struct Row
	{
		const char *name;
		float entityHeight;
		float groundHeight;        // under the left foot; the floor is at 0
		float hip, knee;           // the leg's pose before the foot animator
		Vector3D locator;          // in the foot's space
		// Rows with this set are compared for exact equality with the bent pose and skip the
		// ground checks, so their tolerance is not used.
		bool copies;               // the animator leaves the leg as it is
		float tolerance;
	};

	const Row rows[] =
	{
		{"on the floor", 0.0F, 0.0F, 0.0F, 0.0F, Vector3D(0.0F, 0.0F, -0.04F), false, 1.0e-4F},
		{"on the floor, bent knee", 0.0F, 0.0F, -0.3F, 0.6F, Vector3D(0.0F, 0.0F, 0.0F), false, 1.0e-3F},
		{"on a step, straight leg", 0.0F, 0.2F, 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 0.0F), false, 1.0e-4F},
		{"on a step, bent knee", 0.0F, 0.2F, -0.3F, 0.6F, Vector3D(0.0F, 0.0F, 0.0F), false, 1.0e-3F},
		{"nothing below", 5.0F, 0.0F, 0.0F, 0.0F, Vector3D(0.0F, 0.0F, -0.04F), true, 0.0F},
		{"locator at the knee", 0.0F, 0.2F, 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 0.42F), true, 0.0F}
	};

	for (const Row& row : rows)
	{
		RestartArena();
		// The entity stands at y = -5 and the step begins at y = -4.95, so it rises under the left
		// foot while the right one stays over the floor.
		if (row.groundHeight > 0.0F) AddBox(Point3D(-0.5F, -4.95F, 0.0F), Point3D(0.5F, -4.7F, row.groundHeight));

		Entity *entity = Entity::Get(kControllerSoldier);
		entity->SetNodePosition(Point3D(0.0F, -5.0F, row.entityHeight));
		world->FindZone(Point3D(0.0F, -5.0F, 0.0F))->AppendNewSubnode(entity);

		Node *thigh = entity->FindNode("Soldier Bip01 L Thigh");
		Node *foot = entity->FindNode("Soldier Bip01 L Foot");
		LocatorMarker *locator = new LocatorMarker(kLocatorFoot);
		locator->SetNodePosition(Point3D(row.locator));
		foot->AppendNewSubnode(locator);

		// Order matters here: the frame animator supplies the base pose, the bender overwrites hip
		// and knee, and the foot animator comes last so that it works on the bent leg.
		MergeAnimator *merge = new MergeAnimator(entity);
		merge->AppendSubanimator(new FrameAnimator(entity));
		KneeBender *bender = new KneeBender(entity, thigh, row.hip, row.knee);
		merge->AppendSubanimator(bender);
		FootAnimator *animator = new FootAnimator(entity, thigh);
		merge->AppendSubanimator(animator);
		entity->SetRootAnimator(merge);

		ASSERT_EQ(animator->GetFootLocator(), locator) << row.name;
		// The comparisons below pair table entries 0, 1 and 2 with thigh, lower leg and foot,
		// which holds only while the three nodes have consecutive indices.
		ASSERT_EQ(animator->GetLowerIndex(), animator->GetUpperIndex() + 1);
		ASSERT_EQ(animator->GetFootIndex(), animator->GetUpperIndex() + 2);

		entity->Animate();

		const AnimatorTransform *output = animator->GetTransformTable();
		const AnimatorTransform *bent = bender->GetTransformTable();
		for (int32 i = 0; i < FootAnimator::kLegNodeCount; i++)
		{
			// This runs for the copying rows too, whose own comparisons look at no more than the y
			// component of two rotations.
			EXPECT_TRUE(std::isfinite(output[i].rotation.w) && std::isfinite(output[i].rotation.x) && std::isfinite(output[i].position.z)) << row.name;
		}

		if (row.copies)
		{
			EXPECT_EQ(output[0].rotation.y, bent[0].rotation.y) << row.name;
			EXPECT_EQ(output[1].rotation.y, bent[1].rotation.y) << row.name;
			continue;
		}

		// The locator stands as high above the ground below it as the pose held it above the model's origin, and the
		// foot lies flat on the ground.
		const Model& tree = entity->GetModelTree();
		auto rest = [&](const char *name) -> Transform4D
		{
			const ModelNode& node = tree.GetNode(tree.FindNode(name));
			return (Transform4D(node.rotation.GetRotationMatrix(), node.position));
		};

		// The chain runs from the model's root down to the foot, with the bender's table in place
		// of the rest pose for the two leg nodes. The entity's own transform is left out, so the
		// height is measured from the model's origin; on the 0.2 step the locator must end at 0.2
		// plus that height.
		Transform4D pose = rest("Soldier Bip01") * rest("Soldier Bip01 Pelvis") * Transform4D(bent[0].rotation.GetRotationMatrix(), bent[0].position) * Transform4D(bent[1].rotation.GetRotationMatrix(), bent[1].position) * rest("Soldier Bip01 L Foot");
		float height = (pose * Point3D(row.locator)).z;

		Point3D reached = locator->GetWorldPosition();
		EXPECT_NEAR(reached.z, row.groundHeight + height, row.tolerance) << row.name;
		// Column 2 of the world transform is the locator's z axis. It equals the world's up
		// direction when the foot lies flat.
		EXPECT_NEAR(Magnitude(locator->GetWorldTransform()[2] - Vector3D(0.0F, 0.0F, 1.0F)), 0.0F, 1.0e-4F) << row.name;
	}
}

TEST_F(SoldierAnimationTest, ScaleAnimatorWeighsOneNode)
{
	Entity *entity = Entity::Get(kControllerSoldier);
	world->GetRootNode()->AppendNewSubnode(entity);

	Node *spine = entity->FindNode("Soldier Bip01 Spine");
	MergeAnimator *merge = new MergeAnimator(entity);
	FrameAnimator *frame = new FrameAnimator(entity);
	merge->AppendSubanimator(frame);
	ScaleAnimator *scale = new ScaleAnimator(entity, spine);
	merge->AppendSubanimator(scale);
	entity->SetRootAnimator(merge);
	ASSERT_EQ(frame->SetAnimation("model/Soldier/Run"), kEngineOkay);
	frame->GetFrameInterpolator()->SetValue(320.0F);

	EXPECT_EQ(scale->GetWeight(), 1.0F);
	EXPECT_EQ(scale->GetNodeCount(), 1);
	scale->SetWeight(0.5F);
	entity->Animate();

	int32 index = entity->GetModelNodeIndex(spine);
	const AnimatorTransform& in = frame->GetTransformTable()[index];
	const AnimatorTransform& out = scale->GetTransformTable()[0];
	// Exact comparison works because halving a float loses nothing here. The scaled quaternion is
	// not brought back to unit length, so its length carries the weight.
	EXPECT_EQ(out.rotation.x, in.rotation.x * 0.5F);
	EXPECT_EQ(out.rotation.y, in.rotation.y * 0.5F);
	EXPECT_EQ(out.rotation.z, in.rotation.z * 0.5F);
	EXPECT_EQ(out.rotation.w, in.rotation.w * 0.5F);
	EXPECT_EQ(out.position, in.position * 0.5F);
}

TEST(SoldierModelTest, ExclusionMaskReachesEveryGeometryButThoseKeptApart)
{
	Node model;
	Geometry *body = new Geometry(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	Node *hand = new Node;
	Node *kept = new Node;
	kept->SetNodeFlags(kNodeKeepExclusionMask | kNodeNonpersistent);
	Geometry *held = new Geometry(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	Geometry *glove = new Geometry(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	model.AppendSubnode(body);
	// The flagged node stands between the body and the hand. A walk that stopped there, instead of
	// skipping just what lies below it, would miss the glove.
	model.AppendSubnode(kept);
	kept->AppendSubnode(held);
	model.AppendSubnode(hand);
	hand->AppendSubnode(glove);

	SetModelExclusionMask(&model, 1);
	EXPECT_EQ(body->GetGeometryExclusionMask(), 1U);
	EXPECT_EQ(glove->GetGeometryExclusionMask(), 1U) << "deeper geometry too";
	EXPECT_EQ(held->GetGeometryExclusionMask(), 0U) << "below a node with flag 4";

	SetModelExclusionMask(&model, 0);
	EXPECT_EQ(body->GetGeometryExclusionMask(), 0U);
	// No expectation follows, because returning from a null model is the whole check.
	SetModelExclusionMask(nullptr, 1);
}
