#pragma once

#include <string>

#include "core/C4List.h"

// Base of the game's windows. The application keeps every open one in a list of its own so that its destructor can
// delete whatever is still open.
class ArenaWindow : public C4::ListElement<ArenaWindow>
{
	public:

		ArenaWindow(float width, float height, const char *title, C4::uint32 flags);
		~ArenaWindow() override;

		ArenaWindow(const ArenaWindow&) = delete;
		ArenaWindow& operator =(const ArenaWindow&) = delete;

		float GetWindowWidth() const { return (windowWidth); }
		float GetWindowHeight() const { return (windowHeight); }
		const char *GetWindowTitle() const { return (windowTitle.c_str()); }
		C4::uint32 GetWindowFlags() const { return (windowFlags); }

	private:

		float windowWidth;
		float windowHeight;
		std::string windowTitle;
		C4::uint32 windowFlags;
};
