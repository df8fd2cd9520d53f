// Entities built from a model by name, and the merge and blend animators that combine their subanimators.

#include <cmath>
#include <memory>

#include "animation/C4BlendAnimator.h"
#include "physics/C4Collision.h"
#include "world/C4Entity.h"
#include "animation/C4MergeAnimator.h"
#include "animation/C4Model.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// Puts out one rotation and position for every node of its run, and notes what its super animator's table held
	// for one node when it ran.
	class ConstantAnimator : public Animator
	{
		public:

			Quaternion rotation;
			Point3D position;
			int32 watchedIndex = -1;
			Quaternion watchedRotation;

			ConstantAnimator(Entity *entity, const Quaternion& q, const Point3D& p = Point3D(0.0F, 0.0F, 0.0F), Node *target = nullptr) : Animator('cnst', entity, target), rotation(q), position(p) {}

			void Move() override
			{
				const Animator *super = GetSuperAnimator();
				if ((super) && (watchedIndex >= 0)) watchedRotation = super->GetTransformTable()[watchedIndex - super->GetNodeStart()].rotation;

				for (int32 i = 0; i < GetTransformCount(); i++)
				{
					GetTransformTable()[i].rotation = rotation;
					GetTransformTable()[i].position = position;
				}
			}
	};

	Quaternion AboutZ(float angle)
	{
		Quaternion q;
		return (q.SetRotationAboutAxis(angle, Vector3D(0.0F, 0.0F, 1.0F)));
	}

	// The heading of a node's rotation in its parent's space.
	float Heading(const Node *node)
	{
		Vector3D x = node->GetNodeTransform().GetMatrix3D()[0];
		return (std::atan2(x.y, x.x));
	}

	class AnimatorTreeTest : public TestSupport::CodeWorldTest
	{
		protected:

			std::unique_ptr<Entity> soldier;
			int32 spine = -1;

			void SetUp() override
			{
				CodeWorldTest::SetUp();
				soldier.reset(Entity::New("model/Soldier/Soldier"));
				ASSERT_NE(soldier, nullptr);
				spine = soldier->GetModelNodeIndex(soldier->FindNode("Soldier Bip01 Spine"));
				ASSERT_GT(spine, 0);
			}

			void TearDown() override
			{
				soldier.reset();
				CodeWorldTest::TearDown();
			}
	};
}

TEST_F(AnimatorTreeTest, EntityFromAModelNameHasItsNodesAndNoType)
{
	EXPECT_EQ(soldier->GetEntityType(), 0U);
	EXPECT_EQ(soldier->GetEntityFlags(), 0U);
	EXPECT_EQ(soldier->GetController(), nullptr);
	EXPECT_EQ(soldier->GetModelNodeCount(), soldier->GetModelTree().GetNodeCount());
	EXPECT_STREQ(soldier->GetModelNode(spine)->GetNodeName(), "Soldier Bip01 Spine");

	soldier->SetEntityFlags(1);
	EXPECT_EQ(soldier->GetEntityFlags(), 1U);

	EXPECT_EQ(Entity::New("model/Nothing/Here"), nullptr);
	EXPECT_EQ(Entity::New("../outside"), nullptr);
}

TEST_F(AnimatorTreeTest, ModelBoxesAreShapesThatNothingRunsInto)
{
	// The soldier's body is geometry directly under the entity, where shells and camera masks find it.
	Node *body = soldier->FindNode("Soldier Body");
	ASSERT_NE(body, nullptr);
	ASSERT_EQ(body->GetNodeType(), Type(kNodeGeometry));
	EXPECT_EQ(body->GetSuperNode(), soldier.get());
	EXPECT_TRUE(static_cast<Geometry *>(body)->GetGeometryObjectFlags() & kGeometryObjectModel);

	Entity *entity = soldier.release();
	AddNode(entity, Point3D(5.0F, 0.0F, 0.0F));
	EXPECT_EQ(world->GetGeometryList().GetElementCount(), 0);

	CollisionHit hit;
	EXPECT_FALSE(world->DetectCollision(Point3D(0.0F, 0.0F, 1.0F), Point3D(10.0F, 0.0F, 1.0F), 0.1F, &hit));

	// Boxes in a model file are checked like everything else in it.
	const char *bad[] =
	{
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "b", "box": {"min": [0, 0, 0], "max": [1, 0, 1]}}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "b", "box": {"min": [0, 0, 0]}}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "b", "box": [0, 0, 0]}]})"
	};

	for (const char *text : bad)
	{
		Model model;
		EXPECT_EQ(Model::Parse("box", text, &model), kModelMalformed) << text;
	}
}

TEST_F(AnimatorTreeTest, MergeLaysLaterSubanimatorsOverEarlierOnes)
{
	Entity *entity = soldier.get();
	MergeAnimator *merge = new MergeAnimator(entity);
	ConstantAnimator *body = new ConstantAnimator(entity, AboutZ(0.5F));
	ConstantAnimator *upper = new ConstantAnimator(entity, AboutZ(-0.25F), Point3D(0.0F, 0.0F, 0.0F), entity->FindNode("Soldier Bip01 Spine"));
	upper->watchedIndex = spine;
	merge->AppendSubanimator(body);
	merge->AppendSubanimator(upper);
	entity->SetRootAnimator(merge);
	entity->Animate();

	// The upper body's run is the spine and everything below it; the legs and the pelvis keep the body's output.
	ASSERT_GT(upper->GetNodeCount(), 3);
	EXPECT_EQ(upper->GetNodeStart(), spine);
	EXPECT_NEAR(Heading(entity->FindNode("Soldier Bip01 Spine")), -0.25F, 1.0e-5F);
	EXPECT_NEAR(Heading(entity->FindNode("Soldier Bip01 R Hand")), -0.25F, 1.0e-5F);
	EXPECT_NEAR(Heading(entity->FindNode("Soldier Bip01 Pelvis")), 0.5F, 1.0e-5F);
	EXPECT_NEAR(Heading(entity->FindNode("Soldier Bip01 L Foot")), 0.5F, 1.0e-5F);

	// The later subanimator read the earlier one's output of the same frame in its super animator's table.
	EXPECT_NEAR(upper->watchedRotation.z, AboutZ(0.5F).z, 1.0e-6F);
}

TEST_F(AnimatorTreeTest, BlendMixesByWeightsThatAdvanceEachFrame)
{
	Entity *entity = soldier.get();
	BlendAnimator *blend = new BlendAnimator(entity);
	ConstantAnimator *pose = new ConstantAnimator(entity, AboutZ(0.0F), Point3D(0.0F, 0.0F, 0.0F));
	ConstantAnimator *action = new ConstantAnimator(entity, AboutZ(K::pi_over_2), Point3D(2.0F, 0.0F, 0.0F));
	blend->AppendSubanimator(pose);
	blend->AppendSubanimator(action);
	entity->SetRootAnimator(blend);
	Node *pelvis = entity->FindNode("Soldier Bip01 Pelvis");

	struct Case
	{
		float poseWeight;
		float actionWeight;
		float heading;
		float x;
	};

	const Case cases[] =
	{
		{1.0F, 0.0F, 0.0F, 0.0F},
		{0.0F, 1.0F, K::pi_over_2, 2.0F},
		{0.5F, 0.5F, K::pi_over_2 * 0.5F, 1.0F},
		{0.25F, 0.25F, K::pi_over_2 * 0.5F, 1.0F}        // weights that do not add up to 1 are a mean all the same
	};

	for (const Case& c : cases)
	{
		pose->GetWeightInterpolator()->SetValue(c.poseWeight);
		action->GetWeightInterpolator()->SetValue(c.actionWeight);
		entity->Animate();
		EXPECT_NEAR(Heading(pelvis), c.heading, 1.0e-5F) << c.poseWeight << " " << c.actionWeight;
		EXPECT_NEAR(pelvis->GetNodePosition().x, c.x, 1.0e-5F);
	}

	// A weight rising at 1/160 per ms has gone from 0 to 0.1 in one 16 ms frame before the mix is taken.
	pose->GetWeightInterpolator()->Set(1.0F, 0.0F, kInterpolatorStop);
	action->GetWeightInterpolator()->Set(0.0F, 1.0F / 160.0F, kInterpolatorForward);
	entity->Animate();
	EXPECT_NEAR(action->GetWeightInterpolator()->GetValue(), 0.1F, 1.0e-6F);
	EXPECT_NEAR(pelvis->GetNodePosition().x, 0.2F / 1.1F, 1.0e-5F);

	// q and −q are one rotation: an even mix of them is that rotation, not nothing.
	pose->rotation = AboutZ(0.6F);
	action->rotation = Quaternion(-pose->rotation.x, -pose->rotation.y, -pose->rotation.z, -pose->rotation.w);
	action->GetWeightInterpolator()->Set(1.0F, 0.0F, kInterpolatorStop);
	entity->Animate();
	EXPECT_NEAR(Heading(pelvis), 0.6F, 1.0e-5F);

	// With no weight anywhere the model's rest transform stays.
	pose->GetWeightInterpolator()->SetValue(0.0F);
	action->GetWeightInterpolator()->SetValue(0.0F);
	entity->Animate();
	int32 index = entity->GetModelNodeIndex(pelvis);
	EXPECT_EQ(pelvis->GetNodePosition(), entity->GetModelTree().GetNode(index).position);
}
