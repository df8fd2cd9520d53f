#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace TestSupport
{
	// A second process of a network test: a built program of the bin folder whose stdout is read line by line.
	// Every wait is bounded in time, and the process is killed when the object goes.
	class PeerProcess
	{
		public:

			using Clock = std::chrono::steady_clock;

			std::vector<std::string> lines;

			PeerProcess(const char *program, const std::vector<std::string>& arguments, Clock::duration stepLimit = std::chrono::seconds(10)) : waitLimit(stepLimit)
			{
				int fds[2];
				if (pipe(fds) != 0) return;

				std::string path = std::string(VARNU_BIN_DIR) + "/" + program;
				std::vector<std::string> argumentCopy(arguments);
				processId = fork();
				if (processId == 0)
				{
					dup2(fds[1], STDOUT_FILENO);
					close(fds[0]);
					close(fds[1]);

					std::vector<char *> argv;
					argv.push_back(const_cast<char *>(path.c_str()));
					for (std::string& a : argumentCopy) argv.push_back(a.data());
					argv.push_back(nullptr);
					execv(path.c_str(), argv.data());
					_exit(127);
				}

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

			// Reads until a line starting with the text arrives (true), the time limit passes or the process ends.
			bool WaitFor(const std::string& start, std::string *line = nullptr)
			{
				auto deadline = Clock::now() + waitLimit;
				for (;;)
				{
					for (; checked < lines.size(); checked++)
					{
						if (lines[checked].compare(0, start.size(), start) == 0)
						{
							if (line) *line = lines[checked];
							checked++;
							return (true);
						}
					}

					if ((readEnd < 0) || (Clock::now() >= deadline)) return (false);
					ReadSome(deadline);
				}
			}

			// Reads everything until the process closes its output or the time limit passes.
			void ReadToEnd()
			{
				auto deadline = Clock::now() + waitLimit;
				while ((readEnd >= 0) && (Clock::now() < deadline)) ReadSome(deadline);
			}

			bool Saw(const std::string& line) const
			{
				return (std::find(lines.begin(), lines.end(), line) != lines.end());
			}

			bool SawStart(const std::string& start) const
			{
				return (std::any_of(lines.begin(), lines.end(), [&start](const std::string& line) { return (line.compare(0, start.size(), start) == 0); }));
			}

			std::string Text() const
			{
				std::string text;
				for (const std::string& line : lines) text += line + "\n";
				return (text);
			}

			void Kill()
			{
				if (processId > 0)
				{
					kill(processId, SIGKILL);
					waitpid(processId, nullptr, 0);
					processId = -1;
				}
			}

		private:

			Clock::duration waitLimit;
			pid_t processId = -1;
			int readEnd = -1;
			std::string partial;
			std::size_t checked = 0;

			void ReadSome(Clock::time_point deadline)
			{
				int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
				pollfd p = {readEnd, POLLIN, 0};
				if (poll(&p, 1, std::max(wait, 0)) <= 0) return;

				char buffer[512];
				ssize_t count = read(readEnd, buffer, sizeof(buffer));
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
}
