// The application base's default event handlers: what they write when a module passes its events on to them.

#include <gtest/gtest.h>

#include <string>

#include "support/MessageTestSession.h"
#include "support/TestSupport.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	// Records every event, as a module would, then hands it to the base as the game does.
	class PassingApplication : public RecordingApplication
	{
		public:

			void HandleConnectionEvent(ConnectionEvent event, const NetworkAddress& address, const void *param) override
			{
				RecordingApplication::HandleConnectionEvent(event, address, param);
				Application::HandleConnectionEvent(event, address, param);
			}

			void HandlePlayerEvent(PlayerEvent event, Player *player, const void *param) override
			{
				RecordingApplication::HandlePlayerEvent(event, player, param);
				Application::HandlePlayerEvent(event, player, param);
			}
	};
}

// Each query, chat line or acceptance that a peer causes raises an event; a line for every one would let any peer fill
// the log, so they are trace lines, printed only while the engine traces.
TEST(ApplicationTest, DefaultEventHandlersWriteOnlyTraceLines)
{
	constexpr int kCount = 20;
	Session session;
	PassingApplication application;
	TestSupport::ReportCollector reports;
	TheEngine->AddReportObserver(&reports);
	ASSERT_EQ(session.messages->BeginMultiplayerGame(true), kEngineOkay);
	PlayerKey key = session.Join(Session::ClientAddress(1), "alice");
	ASSERT_NE(key, kPlayerNone);

	struct Case
	{
		const char *line;
		bool tracing;
		int expected;
	};

	const Case cases[] = {{"connection event 0", false, 0}, {"player event 4", false, 0}, {"connection event 0", true, kCount}, {"player event 4", true, kCount}};
	for (const Case& c : cases)
	{
		TheEngine->SetTraceEnabled(c.tracing);
		reports.Clear();
		application.events.clear();
		Bytes query = Packet(ServerQueryMessage(Session::kProtocol));
		for (int i = 0; i < kCount; i++)
		{
			session.transport.InjectConnectionless(Session::ClientAddress(2), query.data(), static_cast<uint32>(query.size()));
			session.Inject(Session::ClientAddress(1), Packet(PlayerTextMessage(kMessageChat, key, "hello")));
			session.Frame();
		}

		ASSERT_EQ(application.events.size(), 2U * kCount) << c.line;
		EXPECT_EQ(reports.CountContaining(c.line), c.expected) << c.line << (c.tracing ? " traced" : "");
	}

	// A client's own events likewise: its acceptance.
	for (bool tracing : {false, true})
	{
		TheEngine->SetTraceEnabled(tracing);
		session.messages->EndGame();
		reports.Clear();
		session.Accept(2);
		EXPECT_EQ(reports.CountContaining("connection event 3"), (tracing) ? 1 : 0);
	}

	TheEngine->SetTraceEnabled(false);
	reports.Detach();
}
