// World transforms are rebuilt when read rather than on every change. Whatever the order of changes, moves between
// parents and reads, each must be exactly what multiplying down from the root gives, and the inverse its inverse.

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

	auto anyNode = [&]() { return (nodes[random() % nodes.size()]); };
	for (int32 step = 0; step < 3000; step++)
	{
		Node *node = anyNode();
		switch (random() % 6)
		{
			case 0:
				node->SetNodeTransform(Transform4D(Matrix3D::RotationAboutZ(unit(random) * 3.0F), Point3D(unit(random), unit(random), unit(random)) * 10.0F));
				break;
			case 1:
				node->SetNodePosition(Point3D(unit(random), unit(random), unit(random)) * 10.0F);
				break;
			case 2:
				{ Matrix3D m; node->SetNodeMatrix3D(m.SetRotationAboutX(unit(random) * 3.0F)); }
				break;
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
				EXPECT_TRUE(SameBits(node->GetInverseWorldTransform(), WorldFromRoot(node).Inverse())) << "step " << step;
				break;
			default:
				EXPECT_TRUE(SameBits(node->GetWorldTransform(), WorldFromRoot(node))) << "step " << step;
				break;
		}
	}

	for (const Node *node : nodes)
	{
		EXPECT_TRUE(SameBits(node->GetWorldTransform(), WorldFromRoot(node)));
		EXPECT_TRUE(SameBits(node->GetInverseWorldTransform(), WorldFromRoot(node).Inverse()));
	}

	delete root;
}
