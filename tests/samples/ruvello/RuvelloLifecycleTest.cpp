// The Ruvello module loaded with dlopen, as the host loads it: what it installs and what it leaves behind.

#include <dlfcn.h>

#include "interface/C4Display.h"
#include "world/C4Entity.h"
#include "core/C4Application.h"
#include "interface/C4Input.h"
#include "network/C4Messages.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "SpectatorAction.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	void PreviousEscape(void *)
	{
	}

	using RuvelloLifecycleTest = TestSupport::EngineTest;

	// The module-wide application pointer inside the loaded library.
	void *const *FindApplicationPointer()
	{
		void *handle = dlopen(TestSupport::GetModulePath("Ruvello").c_str(), RTLD_NOW | RTLD_NOLOAD);
		if (!handle) return (nullptr);

		void *symbol = dlsym(handle, "_ZN7Ruvello18TheBallApplicationE");
		dlclose(handle);
		return (static_cast<void *const *>(symbol));
	}
}

TEST_F(RuvelloLifecycleTest, ConstructionInstallsEverythingAndDestructionTakesItAllBack)
{
	int cookie = 0;
	TheInputMgr->SetEscapeProc(&PreviousEscape, &cookie);

	ASSERT_EQ(LoadModule("Ruvello"), kEngineOkay) << GetReports().GetLines().back();
	ASSERT_NE(TheApplication, nullptr);

	void *const *applicationPointer = FindApplicationPointer();
	ASSERT_NE(applicationPointer, nullptr);
	EXPECT_EQ(*applicationPointer, static_cast<void *>(TheApplication));

	// The six actions, in order, with their bits.
	const Type types[6] = {'frwd', 'bkwd', 'left', 'rght', 'jump', 'down'};
	// The module's actions follow the engine's escape action.
	const Action *action = TheInputMgr->GetFirstAction()->Next();
	for (int i = 0; i < 6; i++)
	{
		ASSERT_NE(action, nullptr) << i;
		EXPECT_EQ(action->GetActionType(), types[i]);
		EXPECT_EQ(static_cast<const Ruvello::SpectatorAction *>(action)->GetMovementBit(), 1U << i);
		action = action->Next();
	}

	EXPECT_EQ(action, nullptr);

	// The module's escape procedure with the application as cookie; a single-player game runs.
	EXPECT_NE(TheInputMgr->GetEscapeProc(), &PreviousEscape);
	EXPECT_NE(TheInputMgr->GetEscapeProc(), nullptr);
	EXPECT_EQ(TheInputMgr->GetEscapeCookie(), static_cast<void *>(TheApplication));
	EXPECT_TRUE(TheMessageMgr->Server());
	EXPECT_TRUE(TheMessageMgr->Synchronized());
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
	EXPECT_NE(TheWorldMgr->GetWorldConstructor(), nullptr);
	EXPECT_EQ(TheDisplayMgr->GetHandlerList().GetElementCount(), 1);

	// The registrations with the module's values.
	const EntityRegistration *entity = EntityRegistration::Find('ball');
	ASSERT_NE(entity, nullptr);
	EXPECT_STREQ(entity->GetModelName(), "model/Ball");
	EXPECT_EQ(entity->GetEntityFlags(), 1U);
	EXPECT_EQ(entity->GetControllerType(), Type('ball'));
	for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(entity->GetEntityParameter(i), 0.125F);
	EXPECT_EQ(entity->GetEntityColor(), ColorRGB(0.0F, 1.0F, 0.0F));

	const ControllerRegistration *controller = ControllerRegistration::Find('ball');
	ASSERT_NE(controller, nullptr);
	EXPECT_STREQ(controller->GetControllerName(), "Bouncing Ball");
	Node plainNode;
	EXPECT_FALSE(controller->ValidNode(&plainNode));
	Entity *ball = Entity::Get('ball');
	ASSERT_NE(ball, nullptr);
	EXPECT_TRUE(controller->ValidNode(ball));
	ASSERT_NE(ball->GetController(), nullptr);
	EXPECT_EQ(ball->GetController()->GetControllerType(), Type('ball'));
	delete ball;

	const ParticleSystemRegistration *sparks = ParticleSystemRegistration::Find('sprk');
	ASSERT_NE(sparks, nullptr);
	EXPECT_STREQ(sparks->GetParticleSystemName(), "Sparks");
	const LocatorRegistration *locator = LocatorRegistration::Find('spec');
	ASSERT_NE(locator, nullptr);
	EXPECT_STREQ(locator->GetLocatorName(), "Spectator Camera");

	// The escape key does nothing while the module runs.
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));

	ASSERT_EQ(GetSession().LoadWorld("world/Ruvello"), kEngineOkay);
	RunFrames(10);

	// Destroy the application but keep the library, so its pointer can still be read.
	GetSession().GetModule().DeleteApplication();

	EXPECT_EQ(TheApplication, nullptr);
	EXPECT_EQ(*applicationPointer, nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorldConstructor(), nullptr);
	EXPECT_EQ(TheInputMgr->GetFirstAction()->GetActionType(), kActionEscape);
	EXPECT_EQ(TheInputMgr->GetFirstAction()->Next(), nullptr);
	EXPECT_EQ(TheInputMgr->GetEscapeProc(), &PreviousEscape);
	EXPECT_EQ(TheInputMgr->GetEscapeCookie(), &cookie);
	EXPECT_EQ(TheMessageMgr->GetMessageFlags(), 0U);
	EXPECT_TRUE(TheDisplayMgr->GetHandlerList().Empty());
	EXPECT_EQ(EntityRegistration::Find('ball'), nullptr);
	EXPECT_EQ(ControllerRegistration::Find('ball'), nullptr);
	EXPECT_EQ(ParticleSystemRegistration::Find('sprk'), nullptr);
	EXPECT_EQ(LocatorRegistration::Find('spec'), nullptr);

	GetSession().UnloadModule();
}
