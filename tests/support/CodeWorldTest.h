#pragma once

#include "world/C4Geometry.h"
#include "world/C4World.h"
#include "world/C4Zone.h"
#include "support/TestSupport.h"

namespace TestSupport
{
	// A world whose root zone is made in code rather than read from a file.
	class CodeWorld : public C4::World
	{
		public:

			CodeWorld() : World("code") { SetRootNode(new C4::Zone); }
	};

	// A running engine with a world built in code: a root zone that a test fills and moves frame by frame.
	class CodeWorldTest : public EngineTest
	{
		protected:

			CodeWorld *world = nullptr;

			void SetUp() override
			{
				EngineTest::SetUp();
				world = new CodeWorld;
				ASSERT_EQ(world->Preprocess(), C4::kEngineOkay);
			}

			void TearDown() override
			{
				delete world;
				world = nullptr;
				EngineTest::TearDown();
			}

			C4::Zone *GetRoot() const { return (world->GetRootNode()); }

			// Puts a node into the running world at a position in the root zone.
			template <class T> T *AddNode(T *node, const C4::Point3D& position = C4::Point3D(0.0F, 0.0F, 0.0F))
			{
				node->SetNodePosition(position);
				GetRoot()->AppendNewSubnode(node);
				return (node);
			}

			C4::Geometry *AddBox(const C4::Vector3D& minimum, const C4::Vector3D& maximum, const C4::Point3D& position = C4::Point3D(0.0F, 0.0F, 0.0F))
			{
				return (AddNode(new C4::Geometry(minimum, maximum), position));
			}

			void Frames(int count)
			{
				for (int i = 0; i < count; i++) world->Move();
			}
	};

	// Where the tests of the world's edge start something: four units short of the edge on axis (side 1 or -1),
	// leaving at half a unit per ms while drifting slowly along the level axis along.
	struct EdgeApproach
	{
		int along;
		C4::Point3D start;
		C4::Vector3D velocity;
	};

	inline EdgeApproach ApproachWorldEdge(int axis, float side)
	{
		EdgeApproach approach {(axis == 0) ? 1 : 0, C4::Point3D(0.0F, 0.0F, 0.0F), C4::Vector3D(0.0F, 0.0F, 0.0F)};
		approach.start[axis] = side * (C4::kMaxWorldValue - 4.0F);
		approach.velocity[axis] = side * 0.5F;
		approach.velocity[approach.along] = 0.001F;
		return (approach);
	}
}
