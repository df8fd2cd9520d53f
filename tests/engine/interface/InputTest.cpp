// The input manager's actions, escape procedure and mouse motion; the time manager's step; the display handlers.

#include <string>
#include <vector>

#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "core/C4Math.h"
#include "core/C4Time.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Callbacks from the input and display managers are recorded in variables at file scope, which
	// the tests then compare with the calls they made. These variables outlive a single test, so
	// each test resets those it uses before it starts. Mouse motion and time need no callbacks;
	// they are read back from their managers after a frame or an input task.
	std::vector<std::string> actionLog;

	class LogAction : public Action
	{
		public:

			explicit LogAction(Type type) : Action(type) {}
			void Begin() override { actionLog.push_back("begin " + std::to_string(GetActionType())); }
			void End() override { actionLog.push_back("end " + std::to_string(GetActionType())); }
	};

	int escapeCalls = 0;
	void *escapeCookie = nullptr;

	void CountEscape(void *cookie)
	{
		escapeCalls++;
		escapeCookie = cookie;
	}

	int displayEvents = 0;

	// Only a display change with parameter 0 is counted; anything else passes without a trace.
	void CountDisplayEvent(DisplayEventType type, int32 param, void *)
	{
		if ((type == kEventDisplayChange) && (param == 0)) displayEvents++;
	}

	using InputTest = TestSupport::EngineTest;
}

TEST_F(InputTest, ActionsKeepTheirOrderAndLeaveWhenDestroyed)
{
	actionLog.clear();
	// The actions are made with new because the test deletes them one at a time to see the list
	// close up.
	LogAction *a = new LogAction(1);
	LogAction *b = new LogAction(2);
	LogAction *c = new LogAction(3);
	TheInputMgr->AddAction(a);
	TheInputMgr->AddAction(b);
	TheInputMgr->AddAction(c);
	// Adding null must leave the list alone: the count of 4 below is the escape action and the
	// three real ones.
	TheInputMgr->AddAction(nullptr);

	// The engine's escape action leads the list.
	EXPECT_EQ(TheInputMgr->GetActionList().GetElementCount(), 4);
	EXPECT_EQ(TheInputMgr->GetFirstAction()->GetActionType(), kActionEscape);
	EXPECT_EQ(TheInputMgr->GetFirstAction()->Next(), a);
	EXPECT_EQ(a->Next(), b);

	EXPECT_TRUE(TheInputMgr->BeginAction(2));
	EXPECT_TRUE(TheInputMgr->EndAction(2));
	// The result tells whether an action of that type is in the list. For 99 there is none, so the
	// log gets no entry either.
	EXPECT_FALSE(TheInputMgr->BeginAction(99));
	EXPECT_EQ(actionLog, std::vector<std::string>({"begin 2", "end 2"}));

	// Nobody removes the action from the list by hand; its destructor has to unlink it, leaving a
	// followed directly by c.
	delete b;
	EXPECT_EQ(TheInputMgr->GetActionList().GetElementCount(), 3);
	EXPECT_EQ(a->Next(), c);
	EXPECT_FALSE(TheInputMgr->BeginAction(2));

	delete a;
	delete c;
	EXPECT_EQ(TheInputMgr->GetActionList().GetElementCount(), 1);
}

TEST_F(InputTest, EscapeActionEndCallsTheEscapeProcedure)
{
	escapeCalls = 0;
	int cookie = 0;
	// The action is found, so the call returns true even though no procedure is set to be called.
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));
	EXPECT_EQ(escapeCalls, 0);

	TheInputMgr->SetEscapeProc(&CountEscape, &cookie);
	EXPECT_TRUE(TheInputMgr->BeginAction(kActionEscape));
	EXPECT_EQ(escapeCalls, 0);
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));
	EXPECT_EQ(escapeCalls, 1);
	EXPECT_EQ(escapeCookie, &cookie);
	EXPECT_EQ(TheInputMgr->GetEscapeProc(), &CountEscape);
}

TEST_F(InputTest, MouseMotionBelongsToOneFrame)
{
	// The scale acts on the motion, not on the deltas. Horizontally 4 + 2 = 6 and 6 * 0.5 = 3;
	// vertically 2 + 2 = 4 and 4 * -0.25 = -1.
	TheInputMgr->SetMouseScale(0.5F, -0.25F);
	TheInputMgr->MoveMouse(4.0F, 2.0F);
	TheInputMgr->MoveMouse(2.0F, 2.0F);
	// Movement is only gathered until InputTask runs, so a frame sees the same delta from start to
	// end.
	EXPECT_EQ(TheInputMgr->GetMouseDeltaX(), 0.0F);

	TheInputMgr->InputTask();
	EXPECT_FLOAT_EQ(TheInputMgr->GetMouseDeltaX(), 6.0F);
	EXPECT_FLOAT_EQ(TheInputMgr->GetHorizontalMouseMotion(), 3.0F);
	EXPECT_FLOAT_EQ(TheInputMgr->GetVerticalMouseMotion(), -1.0F);

	// A task without new movement gives zero, so motion already used cannot turn the view again in
	// the next frame.
	TheInputMgr->InputTask();
	EXPECT_EQ(TheInputMgr->GetMouseDeltaX(), 0.0F);
	EXPECT_EQ(TheInputMgr->GetMouseDeltaY(), 0.0F);
}

TEST_F(InputTest, TimeAdvancesByTheFrameStepAndTestsSetItPerFrame)
{
	StartEngine(20, 1);
	GetSession().RunFrame();
	GetSession().RunFrame();
	EXPECT_EQ(TheTimeMgr->GetDeltaTime(), 20);
	EXPECT_FLOAT_EQ(TheTimeMgr->GetFloatDeltaTime(), 20.0F);
	EXPECT_EQ(TheTimeMgr->GetAbsoluteTime(), 40);
	EXPECT_EQ(TheTimeMgr->GetFrameCount(), 2);

	// The whole and the fractional step are set apart and need not agree, here 3 and 2.5.
	TheTimeMgr->SetDeltaTime(3, 2.5F);
	EXPECT_EQ(TheTimeMgr->GetDeltaTime(), 3);
	EXPECT_FLOAT_EQ(TheTimeMgr->GetFloatDeltaTime(), 2.5F);
}

TEST_F(InputTest, SeedVariableRestartsTheGenerator)
{
	StartEngine(16, 7);
	int32 first = Math::Random(1000000);
	TheEngine->GetVariable("randomSeed")->SetValue("7");
	// Setting the seed that the engine was started with must give the first number of the sequence
	// again, not the second.
	EXPECT_EQ(Math::Random(1000000), first);
	EXPECT_EQ(Math::Random(0), 0);
	EXPECT_EQ(Math::Random(-5), 0);
}

TEST_F(InputTest, DisplayHandlersHearTheModeChangeUntilDestroyed)
{
	displayEvents = 0;
	{
		// The handler lives only in this inner block. Its destructor takes it out of the display's
		// list, which is why the second mode change leaves the count at 1.
		DisplayEventHandler handler(&CountDisplayEvent);
		TheDisplayMgr->InstallDisplayEventHandler(&handler);
		TheDisplayMgr->SetDisplayMode(800, 600);
		EXPECT_EQ(displayEvents, 1);
		EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 800);
	}

	EXPECT_TRUE(TheDisplayMgr->GetHandlerList().Empty());
	TheDisplayMgr->SetDisplayMode(640, 480);
	EXPECT_EQ(displayEvents, 1);
}
