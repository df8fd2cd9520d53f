// World transforms are rebuilt when read rather than on every change. Whatever the order of changes, moves between
// parents and reads, each must be exactly what multiplying down from the root gives, and the inverse its inverse; a
// node's own transform reads what was set, also when it was set as a rotation whose matrix is made on reading.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "world/C4Node.h"

using namespace C4;

namespace
{
	Transform4D WorldFromRoot(const Node *node)
	{
		const Node *super = node->GetSuperNode();
		return ((super) ? WorldFromRoot(super) * node->GetNodeTransform() : node->GetNodeTransform());
	}

	bool SameBits(const Transform4D& a, const Transform4D& b)
	{
		return ((std::memcmp(&a.m, &b.m, sizeof(Matrix3D)) == 0) && (std::memcmp(&a.t, &b.t, sizeof(Point3D)) == 0));
	}
}

TEST(NodeTransform, ReadsMatchTheProductFromTheRootWhateverTheOrderOfChanges)
{
	std::mt19937 random(3);
	std::uniform_real_distribution<float> unit(-1.0F, 1.0F);

	// A tree of 40 nodes, each below one made before it.
	std::vector<Node *> nodes;
	Node *root = new Node;
	root->SetNodePosition(Point3D(0.5F, 0.0F, 0.0F));
	nodes.push_back(root);
	for (int32 k = 1; k < 40; k++)
	{
		Node *node = new Node;
		nodes[random() % nodes.size()]->AppendSubnode(node);
		nodes.push_back(node);
	}

	// What each node's own transform must read, set eagerly beside the node's.
	std::vector<Transform4D> local(nodes.size());
	for (std::size_t k = 0; k < nodes.size(); k++) local[k] = nodes[k]->GetNodeTransform();

	auto anyNode = [&]() { return (nodes[random() % nodes.size()]); };
	for (int32 step = 0; step < 3000; step++)
	{
		std::size_t index = random() % nodes.size();
		Node *node = nodes[index];
		switch (random() % 7)
		{
			case 0:
			{
				// Set over a rotation still pending from case 6, too: what was set is what reads back.
				Transform4D transform(Matrix3D::RotationAboutZ(unit(random) * 3.0F), Point3D(unit(random), unit(random), unit(random)) * 10.0F);
				node->SetNodeTransform(transform);
				local[index] = transform;
				break;
			}
			case 1:
			{
				Point3D position = Point3D(unit(random), unit(random), unit(random)) * 10.0F;
				node->SetNodePosition(position);
				local[index].SetTranslation(position);
				break;
			}
			case 2:
			{
				Matrix3D m;
				m.SetRotationAboutX(unit(random) * 3.0F);
				node->SetNodeMatrix3D(m);
				local[index].SetMatrix3D(m);
				break;
			}
			case 6:
			{
				// A rotation whose matrix is made only when read, as an animated bone's.
				Quaternion rotation(unit(random), unit(random), unit(random), unit(random));
				rotation.Normalize();
				Point3D position = Point3D(unit(random), unit(random), unit(random)) * 10.0F;
				node->SetNodeTransform(rotation, position);
				local[index] = Transform4D(rotation.GetRotationMatrix(), position);
				break;
			}
			case 3:
			{
				// A move below another node that is not in its own subtree, or out to the root.
				Node *parent = anyNode();
				bool inside = false;
				for (const Node *n = parent; n; n = n->GetSuperNode()) inside |= (n == node);
				if (node == root) break;
				if (inside) parent = root;
				if (random() % 2 == 0) parent->AppendSubnode(node);
				else parent->PrependSubnode(node);
				break;
			}
			case 4:
			{
				// Read before anything else reads the transforms above it, so those may still be pending.
				Transform4D inverse = node->GetInverseWorldTransform();
				EXPECT_TRUE(SameBits(inverse, WorldFromRoot(node).Inverse())) << "step " << step;
				break;
			}
			default:
			{
				Transform4D world = node->GetWorldTransform();
				EXPECT_TRUE(SameBits(world, WorldFromRoot(node))) << "step " << step;
				EXPECT_TRUE(SameBits(node->GetNodeTransform(), local[index])) << "step " << step;
				break;
			}
		}
	}

	for (std::size_t k = 0; k < nodes.size(); k++)
	{
		const Node *node = nodes[k];
		EXPECT_TRUE(SameBits(node->GetWorldTransform(), WorldFromRoot(node)));
		EXPECT_TRUE(SameBits(node->GetInverseWorldTransform(), WorldFromRoot(node).Inverse()));
		EXPECT_TRUE(SameBits(node->GetNodeTransform(), local[k]));
	}

	delete root;
}
