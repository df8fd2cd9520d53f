// The search for geometry near a point steps over subtrees that hold none: it must still find every geometry of the
// tree, in tree order, however the tree has changed.

#include <vector>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "world/C4Node.h"

using namespace C4;

namespace
{
	// Every enabled geometry of the tree in the order of a full walk: what the search must give for a sphere that
	// touches them all.
	std::vector<Geometry *> WalkGeometries(Node *root)
	{
		std::vector<Geometry *> found;
		for (Node *node = root; node; node = node->GetNextNode(root))
		{
			if ((node->GetNodeType() == kNodeGeometry) && (node->Enabled())) found.push_back(static_cast<Geometry *>(node));
		}

		return (found);
	}

	std::vector<Geometry *> EnumeratedGeometries(Node *root)
	{
		std::vector<Geometry *> found;
		root->EnumerateGeometries(Point3D(0.0F, 0.0F, 0.0F), 1000.0F, [](Geometry *geometry, void *cookie) { static_cast<std::vector<Geometry *> *>(cookie)->push_back(geometry); }, &found);
		return (found);
	}

	// The geometries below each node of the tree, counted the long way.
	void ExpectCounts(Node *root)
	{
		for (Node *node = root; node; node = node->GetNextNode(root))
		{
			int32 count = 0;
			for (Node *below = node->GetFirstSubnode(); below; below = below->GetNextNode(node)) count += (below->GetNodeType() == kNodeGeometry) ? 1 : 0;
			EXPECT_EQ(node->GetGeometryCount(), count) << node->GetNodeName();
		}
	}

	Geometry *NewBox(const char *name)
	{
		Geometry *box = new Geometry(Vector3D(-1.0F, -1.0F, -1.0F), Vector3D(1.0F, 1.0F, 1.0F));
		box->SetNodeName(name);
		return (box);
	}

	Node *NewNode(const char *name)
	{
		Node *node = new Node;
		node->SetNodeName(name);
		return (node);
	}
}

TEST(NodeGeometryWalk, FindsEveryGeometryInTreeOrderAsTheTreeChanges)
{
	// A level's boxes among plain nodes (projectiles, sounds), and a character whose model carries boxes of its own
	// below a bone, one of them with a box below it.
	Node root;
	root.SetNodeName("Root");
	Geometry *floor = NewBox("Floor");
	root.AppendSubnode(floor);
	for (int k = 0; k < 5; k++) root.AppendSubnode(NewNode("Shot"));
	Node *character = NewNode("Character");
	Node *bone = NewNode("Bone");
	Geometry *body = NewBox("Body");
	Geometry *badge = NewBox("Badge");
	body->AppendSubnode(badge);
	bone->AppendSubnode(NewNode("Sound"));
	bone->AppendSubnode(body);
	character->AppendSubnode(bone);
	root.AppendSubnode(character);
	Geometry *wall = NewBox("Wall");
	root.AppendSubnode(wall);

	auto check = [&](const std::vector<Geometry *>& expected)
	{
		EXPECT_EQ(EnumeratedGeometries(&root), expected);
		EXPECT_EQ(WalkGeometries(&root), expected);
		ExpectCounts(&root);
	};

	check({floor, body, badge, wall});

	// The bone moves to the front and then under a shot; the character keeps nothing.
	root.PrependSubnode(bone);
	check({body, badge, floor, wall});
	Node *shot = floor->GetNextSubnode();
	shot->AppendSubnode(bone);
	check({floor, body, badge, wall});
	EXPECT_EQ(character->GetGeometryCount(), 0);

	// A box taken out, one disabled, one deleted with the subtree it heads, one added deep down.
	root.RemoveSubnode(floor);
	check({body, badge, wall});
	wall->SetNodeFlags(kNodeDisabled);
	check({body, badge});
	wall->SetNodeFlags(0);
	delete body;
	check({wall});
	Geometry *late = NewBox("Late");
	character->AppendSubnode(NewNode("Flash"));
	character->GetFirstSubnode()->AppendSubnode(late);
	check({late, wall});
	delete floor;

	// Searched from inside the tree, the search stays in that subtree.
	EXPECT_EQ(EnumeratedGeometries(character), std::vector<Geometry *>{late});
	EXPECT_EQ(EnumeratedGeometries(late), std::vector<Geometry *>{late});
}
