/*
 * Runs real peer processes and checks the text they print. PeerProcess starts one with its output
 * on a pipe and collects complete lines; WaitFor advances through them in order, while Saw
 * searches everything collected so far. Output is read only inside WaitFor and ReadToEnd, so a
 * test has to wait for a late line before it uses Saw on earlier ones. The tests cover a normal
 * join and leave, a killed client and a server query.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Two engine processes on the loopback address: varnu_netpeer hosts, joins or asks for servers and prints what
// happens. The host binds a port the system picks, so parallel runs never meet.

namespace
{
	using Clock = std::chrono::steady_clock;

	// Applies to each wait separately, not to a whole test.
	constexpr auto kStepLimit = std::chrono::seconds(8);

	class PeerProcess
	{
		public:

			std::vector<std::string> lines;

			explicit PeerProcess(const std::vector<std::string>& arguments)
			{
				int fds[2];
				// Without a pipe, readEnd stays -1 and every WaitFor fails at once instead of
				// waiting for the limit.
				if (pipe(fds) != 0) return;

				processId = fork();
				if (processId == 0)
				{
					dup2(fds[1], STDOUT_FILENO);
					close(fds[0]);
					close(fds[1]);

					std::string path = std::string(VARNU_BIN_DIR) + "/varnu_netpeer";
					std::vector<char *> argv;
					argv.push_back(const_cast<char *>(path.c_str()));
					for (const std::string& a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
					argv.push_back(nullptr);
					execv(path.c_str(), argv.data());
					// Reached only when execv fails. _exit ends the child without running the test
					// program's exit handlers or flushing its copied buffers.
					_exit(127);
				}

				// The parent must drop its copy of the write end, or the pipe would never report
				// end of file after the child exits.
				close(fds[1]);
				readEnd = fds[0];
			}

			~PeerProcess()
			{
				Kill();
				if (readEnd >= 0) close(readEnd);
			}

			PeerProcess(const PeerProcess&) = delete;
			PeerProcess& operator =(const PeerProcess&) = delete;

			// Reads until a line starting with the text arrives (true) or the time limit passes or the process ends.
			bool WaitFor(const std::string& start, std::string *line = nullptr)
			{
				auto deadline = Clock::now() + kStepLimit;
				for (;;)
				{
					// The position survives between calls, so a line that was passed over or
					// matched is not matched again by a later WaitFor; Saw still finds it.
					for (; checked < lines.size(); checked++)
					{
						if (lines[checked].compare(0, start.size(), start) == 0)
						{
							if (line) *line = lines[checked];
							checked++;
							return (true);
						}
					}

					// Tested after the scan, so lines already collected are still matched when the
					// process has ended.
					if ((readEnd < 0) || (Clock::now() >= deadline)) return (false);
					ReadSome(deadline);
				}
			}

			// Reads everything until the process closes its output or the time limit passes.
			void ReadToEnd()
			{
				auto deadline = Clock::now() + kStepLimit;
				while ((readEnd >= 0) && (Clock::now() < deadline)) ReadSome(deadline);
			}

			bool Saw(const std::string& line) const
			{
				// Compares whole lines, unlike WaitFor, which matches only the beginning.
				return (std::find(lines.begin(), lines.end(), line) != lines.end());
			}

			void Kill()
			{
				if (processId > 0)
				{
					kill(processId, SIGKILL);
					// Reaps the child so that it does not remain as a zombie.
					waitpid(processId, nullptr, 0);
					// Makes a second call do nothing, as when the destructor follows an explicit
					// Kill, so a process id that may have been reused is not signalled.
					processId = -1;
				}
			}

		private:

			pid_t processId = -1;
			int readEnd = -1;
			// The start of a line whose newline has not arrived yet; one read may end in the
			// middle of a line.
			std::string partial;
			std::size_t checked = 0;

			void ReadSome(Clock::time_point deadline)
			{
				int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
				pollfd p = {readEnd, POLLIN, 0};
				// A negative timeout would make poll wait without limit, so a deadline already
				// passed counts as 0.
				if (poll(&p, 1, std::max(wait, 0)) <= 0) return;

				char buffer[512];
				ssize_t count = read(readEnd, buffer, sizeof(buffer));
				// Zero means that the write end is closed and negative is an error; both end the
				// reading for good.
				if (count <= 0)
				{
					close(readEnd);
					readEnd = -1;
					return;
				}

				for (ssize_t i = 0; i < count; i++)
				{
					if (buffer[i] == '\n')
					{
						lines.push_back(partial);
						partial.clear();
					}
					else
					{
						partial.push_back(buffer[i]);
					}
				}
			}
	};

	// Starts a host and returns its port, or an empty text when it did not start.
	std::string StartHost(PeerProcess& host)
	{
		std::string line;
		if (!host.WaitFor("port ", &line)) return (std::string());
		// Drops the five characters of "port ", so "port 4000" gives "4000".
		return (line.substr(5));
	}

	std::string Lines(const PeerProcess& p)
	{
		std::string text;
		for (const std::string& line : p.lines) text += line + "\n";
		return (text);
	}
}

TEST(NetworkPeers, HostAndJoinExchangeEveryKindOfMessage)
{
	// Declared before the client, so the client is destroyed first and the host outlives it.
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess client({"join", port, "leave"});
	std::string accepted;
	ASSERT_TRUE(client.WaitFor("accepted ", &accepted)) << Lines(client);
	// The text after "accepted " is the client's player key, which the host prints in its own
	// lines about that player.
	std::string key = accepted.substr(9);
	EXPECT_NE(key, "-1");

	ASSERT_TRUE(client.WaitFor("leaving")) << Lines(client);
	client.ReadToEnd();
	// This wait also collects the host's earlier lines, which the Saw checks below depend on.
	ASSERT_TRUE(host.WaitFor("player 1 " + key)) << Lines(host);

	// The client: accepted, learns of the host's player, synchronized; everything the host sent arrived.
	EXPECT_TRUE(client.Saw("connection 3"));
	EXPECT_TRUE(client.Saw("player 0 -1"));
	EXPECT_TRUE(client.Saw("game 0"));
	EXPECT_TRUE(client.Saw("burst -1 complete")) << Lines(client);
	EXPECT_TRUE(client.Saw("unreliable -1"));
	EXPECT_TRUE(client.Saw("player 4 -1 hello from host"));
	EXPECT_TRUE(client.Saw("player 4 " + key + " hello from client"));
	EXPECT_TRUE(client.Saw("done"));

	// The host: the connection, the player joined and initialized, the client's messages, then its leaving.
	EXPECT_TRUE(host.Saw("connection 2"));
	EXPECT_TRUE(host.Saw("player 0 " + key));
	EXPECT_TRUE(host.Saw("player 3 " + key));
	EXPECT_TRUE(host.Saw("burst " + key + " complete")) << Lines(host);
	EXPECT_TRUE(host.Saw("unreliable " + key));
	EXPECT_TRUE(host.Saw("player 4 " + key + " hello from client"));
	EXPECT_TRUE(host.Saw("player 4 -1 hello from host"));
	EXPECT_TRUE(host.Saw("connection 5"));
	EXPECT_FALSE(host.Saw("burst out of order"));
	EXPECT_FALSE(client.Saw("burst out of order"));
}

TEST(NetworkPeers, KilledClientTimesOut)
{
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess client({"join", port, "stay"});
	std::string accepted;
	ASSERT_TRUE(client.WaitFor("accepted ", &accepted)) << Lines(client);
	std::string key = accepted.substr(9);
	ASSERT_TRUE(client.WaitFor("game 0")) << Lines(client);
	// Both sides must have finished joining before the kill, so that the test covers the loss of
	// an established player.
	ASSERT_TRUE(host.WaitFor("player 3 " + key)) << Lines(host);

	// SIGKILL cannot be caught, so the client has no chance to announce that it is leaving.
	client.Kill();
	ASSERT_TRUE(host.WaitFor("connection 7")) << Lines(host);
	EXPECT_TRUE(host.WaitFor("player 2 " + key)) << Lines(host);
	// "player 1" is what the host prints for the orderly leave in the first test; a timeout must
	// give "player 2" instead.
	EXPECT_FALSE(host.Saw("player 1 " + key));
}

TEST(NetworkPeers, ServerQueryIsAnsweredWithoutAConnection)
{
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess query({"query", port});
	std::string answer;
	ASSERT_TRUE(query.WaitFor("answer ", &answer)) << Lines(query);
	EXPECT_EQ(answer, "answer varnu test from 127.0.0.1:" + port);
	EXPECT_TRUE(host.WaitFor("connection 0")) << Lines(host);
	EXPECT_TRUE(host.Saw("query answered"));
	// The joining client in the first test produces "connection 2" on the host; a query must not.
	EXPECT_FALSE(host.Saw("connection 2"));
}
