// Feeds arbitrary configurations and player input to the game's settings windows. The input up to its first zero
// byte is the configuration the game starts with; the rest is a run of events, three bytes each, a kind and two
// values, for the window open at the time:
//   kind 0: a key pressed and released (the first value its code: typed text, Tab, arrows, Enter, Escape);
//   kind 1, 2: a click or double-click, the values the point across and down the window, in 255ths of its size;
//   kind 3, 4: the button pressed, or moved to the point and released, so that 3 then 4 drags;
//   kind 5: OK on this window, and the next one opens.
// The configuration is read as variables before the game starts and as bindings after. The player, graphics, sound
// and control windows open in turn, each OK'd at the end. Whatever they saved must read back as what the game held
// when it was saved, and write the same bytes again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/C4Engine.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ControlSettingsWindow.h"
#include "game/interface/GraphicsSettingsWindow.h"
#include "game/interface/PlayerSettingsWindow.h"
#include "game/interface/SoundSettingsWindow.h"
#include "ConfigSupport.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;
using namespace ConfigSupport;

namespace
{
	constexpr int kMaxEventCount = 256;
	constexpr std::ptrdiff_t kEventSize = 3;
	constexpr int kMaxCloseCount = 4;

	enum
	{
		kEventKey,
		kEventClick,
		kEventDoubleClick,
		kEventPress,
		kEventRelease,
		kEventNextWindow,
		kEventKindCount
	};

	void PressKey(uint32 key)
	{
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, key, 0);
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, key, 0);
	}

	// A point of the active window, in 255ths of its width and height; the window's origin without one.
	Point3D GetPoint(const uint8 *value)
	{
		const Window *window = TheInterfaceMgr->GetActiveWindow();
		if (!window) return (Point3D(0.0F, 0.0F, 0.0F));

		Point3D p = window->GetGlobalPosition();
		p.x += window->GetElementWidth() * static_cast<float>(value[0]) / 255.0F;
		p.y += window->GetElementHeight() * static_cast<float>(value[1]) / 255.0F;
		return (p);
	}

	void Handle(uint8 kind, const uint8 *value)
	{
		switch (kind % kEventKindCount)
		{
			case kEventKey: PressKey(value[0]); break;
			case kEventClick:
			case kEventDoubleClick:
			{
				Point3D p = GetPoint(value);
				TheInterfaceMgr->MoveMouse(p);
				TheInterfaceMgr->PressMouse(p, (kind % kEventKindCount) == kEventDoubleClick);
				TheInterfaceMgr->ReleaseMouse(p);
				break;
			}

			case kEventPress:
			{
				Point3D p = GetPoint(value);
				TheInterfaceMgr->MoveMouse(p);
				TheInterfaceMgr->PressMouse(p);
				break;
			}

			case kEventRelease:
			{
				Point3D p = GetPoint(value);
				TheInterfaceMgr->MoveMouse(p);
				TheInterfaceMgr->ReleaseMouse(p);
				break;
			}
		}

		TheInterfaceMgr->InterfaceTask();
	}

	struct SettingsWindow
	{
		void (*open)();
		bool (*isOpen)();
	};

	const SettingsWindow settingsWindows[] =
	{
		{&PlayerSettingsWindow::Open, []() { return (thePlayerSettingsWindow != nullptr); }},
		{&GraphicsSettingsWindow::Open, []() { return (theGraphicsSettingsWindow != nullptr); }},
		{&SoundSettingsWindow::Open, []() { return (theSoundSettingsWindow != nullptr); }},
		{&ControlSettingsWindow::Open, []() { return (theControlSettingsWindow != nullptr); }}
	};

	// OK, then Escape while the window is still open (under a picker, or with an OK the input left disabled). The
	// main menu that comes back, and whatever the keys opened from it, go too.
	void CloseWindows(GameSession& game, const SettingsWindow& settings)
	{
		PressKey(kKeyCodeEnter);
		for (int i = 0; (i < kMaxCloseCount) && (settings.isOpen()); i++) PressKey(kKeyCodeEscape);
		Require(!settings.isOpen(), "a settings window does not close");

		const List<ArenaWindow>& windows = game.GetApplication().GetWindowList();
		while (!windows.Empty()) delete windows.First();
		game.RunFrames(1);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string configuration = FuzzSupport::GetText(data, size);
	FuzzSupport::WriteFile(GameSession::GetUserPath("Engine/fuzz", ".cfg"), configuration.data(), configuration.size());
	std::error_code error;
	std::filesystem::remove(GameSession::GetUserPath("Engine/variables", ".cfg"), error);
	std::filesystem::remove(GameSession::GetUserPath("Engine/engine", ".cfg"), error);

	const uint8_t *event = data + std::min(size, configuration.size() + 1);
	const uint8_t *end = data + size;
	int eventCount = 0;

	VariableTable held;
	bool saved = false;
	{
		GameSession game(nullptr, "Engine/fuzz");
		TheInputMgr->ReadBindingsFile("Engine/fuzz");
		game.RunFrames(1);

		std::vector<char> variablesFile, bindingsFile;
		std::vector<Type> bindings;
		bool bound = false;

		for (const SettingsWindow& settings : settingsWindows)
		{
			settings.open();
			Require(settings.isOpen(), "a settings window does not open");
			for (; (end - event >= kEventSize) && (eventCount < kMaxEventCount); event += kEventSize, eventCount++)
			{
				if (event[0] % kEventKindCount == kEventNextWindow)
				{
					event += kEventSize;
					break;
				}

				Handle(event[0], event + 1);
			}

			CloseWindows(game, settings);

			// What a save wrote is what the game held as the window closed.
			std::vector<char> file = FuzzSupport::ReadFile(GameSession::GetUserPath("Engine/variables", ".cfg"));
			if (file != variablesFile)
			{
				variablesFile = file;
				held = GetPermanentVariables(TheEngine);
				saved = true;
			}

			file = FuzzSupport::ReadFile(GameSession::GetUserPath("Engine/engine", ".cfg"));
			if (file != bindingsFile)
			{
				bindingsFile = file;
				bindings = GetBindings();
				bound = true;
			}
		}

		// The bindings the control window saved read back as they were, and write the same bytes again.
		if (bound)
		{
			Require(TheInputMgr->ReadBindingsFile("Engine/engine") == kEngineOkay, "saved bindings cannot be read");
			Require(GetBindings() == bindings, "saved bindings read back different");
			Require(TheInputMgr->WriteBindingsFile("Engine/bindings") == kEngineOkay, "bindings read back cannot be written");
			Require(FuzzSupport::ReadFile(GameSession::GetUserPath("Engine/bindings", ".cfg")) == bindingsFile, "saved bindings read back write different bytes");
		}
	}

	if (!saved) return (0);

	RequireVariablesReadBack("Engine/variables", held, "Engine/again");
	return (0);
}
