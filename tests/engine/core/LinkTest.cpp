// Self-clearing links: a link, and every copy of it, is null once its target is gone.

#include <gtest/gtest.h>

#include "core/C4List.h"

using namespace C4;

namespace
{
	class Target : public LinkTarget
	{
	};
}

TEST(LinkTest, ACopyTakesTheTargetAsItIsNow)
{
	Target *target = new Target;
	Link<Target> source(target);
	Link<Target> copied(source);
	Link<Target> assigned;
	assigned = source;
	EXPECT_EQ(copied.GetTarget(), target);
	EXPECT_EQ(assigned.GetTarget(), target);

	// Copies made while the target lives clear with the source.
	delete target;
	EXPECT_EQ(source.GetTarget(), nullptr);
	EXPECT_EQ(copied.GetTarget(), nullptr);
	EXPECT_EQ(assigned.GetTarget(), nullptr);

	// Copies made after the target is gone link to nothing.
	Link<Target> late(source);
	Link<Target> lateAssigned(new Target);
	Target *other = lateAssigned.GetTarget();
	lateAssigned = source;
	EXPECT_EQ(late.GetTarget(), nullptr);
	EXPECT_EQ(lateAssigned.GetTarget(), nullptr);

	// The link left the other target's chain: deleting it touches no link.
	delete other;
	EXPECT_EQ(lateAssigned.GetTarget(), nullptr);
}
