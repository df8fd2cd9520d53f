// The Kelvane module loaded with dlopen, as the host loads it: what it installs and what it leaves behind.

#include "core/C4Application.h"
#include "interface/C4Display.h"
#include "world/C4Entity.h"
#include "interface/C4Input.h"
#include "network/C4Messages.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "support/TestSupport.h"
#include "WalkAction.h"

using namespace C4;

namespace
{
	struct EscapeCount
	{
		int calls = 0;
	};

	void PreviousEscape(void *cookie)
	{
		static_cast<EscapeCount *>(cookie)->calls++;
	}

	using KelvaneLifecycleTest = TestSupport::EngineTest;
}

TEST_F(KelvaneLifecycleTest, ConstructionInstallsEverythingAndDestructionTakesItAllBack)
{
	EscapeCount escapes;
	TheInputMgr->SetEscapeProc(&PreviousEscape, &escapes);

	ASSERT_EQ(LoadModule("Kelvane"), kEngineOkay) << GetReports().GetLines().back();
	ASSERT_NE(TheApplication, nullptr);

	const Type types[6] = {'frwd', 'bkwd', 'left', 'rght', 'jump', 'down'};
	// The module's actions follow the engine's escape action.
	const Action *action = TheInputMgr->GetFirstAction()->Next();
	for (int i = 0; i < 6; i++)
	{
		ASSERT_NE(action, nullptr) << i;
		EXPECT_EQ(action->GetActionType(), types[i]);
		EXPECT_EQ(static_cast<const Kelvane::WalkAction *>(action)->GetMovementBit(), 1U << i);
		action = action->Next();
	}

	EXPECT_EQ(action, nullptr);
	EXPECT_EQ(TheInputMgr->GetEscapeCookie(), static_cast<void *>(TheApplication));
	EXPECT_NE(TheWorldMgr->GetWorldConstructor(), nullptr);
	EXPECT_EQ(TheDisplayMgr->GetHandlerList().GetElementCount(), 1);

	const EntityRegistration *soldier = EntityRegistration::Find('sold');
	ASSERT_NE(soldier, nullptr);
	EXPECT_STREQ(soldier->GetModelName(), "model/Soldier/Soldier");
	EXPECT_EQ(soldier->GetEntityFlags(), 1U);
	EXPECT_EQ(soldier->GetControllerType(), Type('sold'));
	EXPECT_FLOAT_EQ(soldier->GetEntityParameter(0), 0.35F);
	EXPECT_FLOAT_EQ(soldier->GetEntityParameter(1), 2.0F);
	EXPECT_FLOAT_EQ(soldier->GetEntityParameter(2), 0.0F);
	EXPECT_EQ(soldier->GetEntityColor(), ColorRGB(1.0F, 0.0F, 0.0F));
	const LocatorRegistration *spawn = LocatorRegistration::Find('spwn');
	ASSERT_NE(spawn, nullptr);
	EXPECT_STREQ(spawn->GetLocatorName(), "Spawn Location");

	// No game runs until a world with a soldier is loaded; the escape action does nothing meanwhile.
	EXPECT_FALSE(TheMessageMgr->Server());
	ASSERT_EQ(GetSession().LoadWorld("world/Kelvane"), kEngineOkay);
	EXPECT_TRUE(TheMessageMgr->Server());
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));
	RunFrames(5);
	EXPECT_EQ(escapes.calls, 0);

	// Destruction: the world, the game, the actions and the registrations go; the old escape procedure is back.
	GetSession().UnloadModule();
	EXPECT_EQ(TheApplication, nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorldConstructor(), nullptr);
	EXPECT_FALSE(TheMessageMgr->Server());
	EXPECT_EQ(TheInputMgr->GetFirstAction()->GetActionType(), kActionEscape);
	EXPECT_EQ(TheInputMgr->GetFirstAction()->Next(), nullptr);
	EXPECT_EQ(EntityRegistration::Find('sold'), nullptr);
	EXPECT_EQ(LocatorRegistration::Find('spwn'), nullptr);
	EXPECT_EQ(TheDisplayMgr->GetHandlerList().GetElementCount(), 0);
	EXPECT_EQ(TheInputMgr->GetEscapeProc(), &PreviousEscape);
	EXPECT_EQ(TheInputMgr->GetEscapeCookie(), static_cast<void *>(&escapes));
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));
	EXPECT_EQ(escapes.calls, 1);
}
