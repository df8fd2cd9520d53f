// Nodes and controllers come from the block pool, which hands a released block out again for the next request of its
// size rather than going to the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/C4BlockPool.h"
#include "world/C4Controller.h"
#include "world/C4Geometry.h"
#include "world/C4Node.h"

using namespace C4;

TEST(BlockPool, ReleasedBlocksServeTheNextRequestOfTheirSize)
{
	if (!BlockPool::Recycles()) GTEST_SKIP() << "every block comes from the heap under AddressSanitizer";

	// The heap takes the same sizes meanwhile; the pool's block stays the pool's.
	void *block = BlockPool::AllocateMemory(200);
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0U);
	BlockPool::ReleaseMemory(block);
	std::vector<void *> heap;
	for (int k = 0; k < 8; k++) heap.push_back(std::malloc(224));
	void *other = BlockPool::AllocateMemory(100);
	EXPECT_NE(other, block) << "another size has a list of its own";
	EXPECT_EQ(BlockPool::AllocateMemory(193), block) << "within the same step of 16 bytes";
	BlockPool::ReleaseMemory(block);
	BlockPool::ReleaseMemory(other);
	for (void *memory : heap) std::free(memory);

	// Past the largest size, blocks go back to the heap; nothing breaks.
	void *large = BlockPool::AllocateMemory(1 << 20);
	ASSERT_NE(large, nullptr);
	static_cast<char *>(large)[(1 << 20) - 1] = 1;
	BlockPool::ReleaseMemory(large);
	BlockPool::ReleaseMemory(nullptr);
}

TEST(BlockPool, NodesAndControllersComeFromIt)
{
	long long before = BlockPool::GetBlocksInUse();
	Node *node = new Node;
	Geometry *box = new Geometry(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	node->AppendSubnode(box);
	node->SetController(new Controller('test'));
	EXPECT_EQ(BlockPool::GetBlocksInUse(), before + 3);

	// The node takes its subnode and controller with it.
	delete node;
	EXPECT_EQ(BlockPool::GetBlocksInUse(), before);

	if (BlockPool::Recycles())
	{
		Node *first = new Node;
		delete first;
		std::vector<void *> heap;
		for (int k = 0; k < 8; k++) heap.push_back(std::malloc(sizeof(Node) + 16));
		Node *second = new Node;
		EXPECT_EQ(static_cast<void *>(second), static_cast<void *>(first));
		delete second;
		for (void *memory : heap) std::free(memory);
	}
}
