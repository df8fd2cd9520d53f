// The kill script method: it kills the game's living characters, leaves every other target alone, and always
// completes.

#include <memory>
#include <vector>

#include "world/C4Method.h"
#include "world/C4Node.h"
#include "support/TestSupport.h"

#include "game/actors/ActorController.h"
#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/scenery/KillMethod.h"
#include "game/actors/SoldierController.h"

using namespace C4;

namespace
{
	// Records each Kill call instead of dying, so its collider kind stays as it is until the test
	// changes it by hand.
	class TestActor : public ActorController
	{
		public:

			std::vector<int32> kills;

			TestActor() : ActorController(kCharacterMonster, 'tact', 0.5F, 1.5F) {}

			void Kill(int32 attackerKey) override { kills.push_back(attackerKey); }
	};

	// A world controller that happens to have a Kill-free life: a door, a light.
	class TestDoor : public Controller
	{
		public:

			TestDoor() : Controller('tdor') {}
	};

	// Counts completion calls. Proc is static and finds its counter through the cookie, so the
	// counter must outlive every Execute that may report to it.
	struct Completion
	{
		int count = 0;

		static void Proc(Method *, void *cookie) { static_cast<Completion *>(cookie)->count++; }
	};

	// Runs the method once on a target and returns how often it completed during Execute. The
	// method keeps pointing at this function's local counter afterwards, so a later Execute needs
	// a newly set completion proc.
	int Completions(KillMethod *method, Node *target)
	{
		Completion completion;
		method->SetCompletionProc(&Completion::Proc, &completion);
		ScriptState state(target);
		method->Execute(&state);
		return (completion.count);
	}

	using KillMethodTest = TestSupport::EngineTest;
}

TEST_F(KillMethodTest, KillsOnlyALivingCharacterAndAlwaysCompletes)
{
	std::unique_ptr<KillMethod> method(new KillMethod);

	Node actorNode;
	TestActor *actor = new TestActor;
	actorNode.SetController(actor);
	EXPECT_EQ(Completions(method.get(), &actorNode), 1);
	// One call with attacker key 0; the braces build a one-element list, not an empty one.
	EXPECT_EQ(actor->kills, (std::vector<int32>{0}));

	// A body has left the character kind: killing it again does nothing.
	actor->SetColliderKind(kColliderDeadBody);
	EXPECT_EQ(Completions(method.get(), &actorNode), 1);
	EXPECT_EQ(actor->kills.size(), 1U);

	Node doorNode;
	doorNode.SetController(new TestDoor);
	Node bare;
	// Three ways to have no character: a controller of another type, no controller, and no node.
	EXPECT_EQ(Completions(method.get(), &doorNode), 1);
	EXPECT_EQ(Completions(method.get(), &bare), 1);
	EXPECT_EQ(Completions(method.get(), nullptr), 1);

	// A script whose target is gone by the time the method runs.
	Node *gone = new Node;
	// The state must take the node while it is alive; deleting the node afterwards is what leaves
	// the script without a target.
	ScriptState state(gone);
	delete gone;
	Completion completion;
	method->SetCompletionProc(&Completion::Proc, &completion);
	method->Execute(&state);
	method->Execute(nullptr);
	// One completion for the vanished target plus one for the null state.
	EXPECT_EQ(completion.count, 2);
}

TEST_F(KillMethodTest, CopiesComeFromTheScriptPool)
{
	// Counts are compared with this baseline, so blocks already live don't matter.
	int32 before = ScriptState::GetLiveBlockCount();
	std::unique_ptr<KillMethod> method(new KillMethod);
	Method *copy = method->Replicate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->GetMethodType(), Type('kill'));
	EXPECT_NE(dynamic_cast<KillMethod *>(copy), nullptr);
	// The method and its copy take one block each.
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), before + 2);

	delete copy;
	// Frees the original now; waiting for the end of scope would leave its block in the final
	// count.
	method.reset();
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), before);
}

TEST_F(KillMethodTest, KillsASoldierThroughItsPlayerRecordAndNobodyScores)
{
	ArenaApplication application;
	ASSERT_EQ(TheMessageMgr->BeginSinglePlayerGame(), kEngineOkay);
	ArenaPlayer *player = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
	ASSERT_NE(player, nullptr);

	Node soldierNode;
	SoldierController *soldier = new SoldierController(Point3D(0.0F, 0.0F, 0.0F));
	soldierNode.SetController(soldier);
	player->AttachController(soldier);
	player->SetProtectionTimer(-1);
	// Starting from full health shows that the later 0 comes from the kill.
	ASSERT_EQ(player->GetHealth(), kFullHealth);

	KillMethod method;
	EXPECT_EQ(Completions(&method, &soldierNode), 1);
	EXPECT_EQ(player->GetHealth(), 0);
	EXPECT_EQ(player->GetScore(), 0);
	EXPECT_EQ(player->GetRespawnTimer(), kRespawnDelay);

	// The game ends while the application and the soldier's node still exist; both are destroyed
	// at scope exit.
	TheMessageMgr->EndGame();
}
