/*
 * Gives a host run a temporary folder that lives as long as its object.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace TestSupport
{
	// A configuration folder of its own for a host run, with an optional Engine/variables.cfg; removed afterwards.
	class UserFolder
	{
		public:

			explicit UserFolder(const char *variables = nullptr)
			{
				// The process id separates test programs running at once, the counter the objects
				// within one.
				path = std::filesystem::temp_directory_path() / ("varnu-host-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
				std::filesystem::create_directories(path / "Engine");
				if (variables) std::ofstream(path / "Engine" / "variables.cfg") << variables;
			}

			~UserFolder()
			{
				// With an error code, a failed removal doesn't throw out of the destructor.
				std::error_code error;
				std::filesystem::remove_all(path, error);
			}

			// A copy's destructor would delete the folder still in use.
			UserFolder(const UserFolder&) = delete;
			UserFolder& operator =(const UserFolder&) = delete;

			std::string GetPath() const { return (path.string()); }

		private:

			std::filesystem::path path;
			static inline int counter = 0;
	};
}
