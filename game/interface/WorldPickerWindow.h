#pragma once

#include <vector>

#include "core/C4StringTable.h"
#include "core/C4Text.h"
#include "interface/C4EditableTextElement.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"

class NewGameWindow;
class HostGameWindow;

// Non-null exactly while the window exists.
extern NewGameWindow *theNewGameWindow;
extern HostGameWindow *theHostGameWindow;

// The choice of a world from "game/Worlds", with the selected world's preview; the base of the new-game and host
// windows. An entry that is no plain resource name, or too long for a world name, is left out of the list.
class WorldPickerWindow : public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 544.0F;
		static constexpr float kWindowHeight = 342.0F;

		// The longest world name a window hands on (the engine's resource-name length).
		static constexpr C4::int32 kMaxWorldNameLength = 95;

		~WorldPickerWindow() override;

		// The full resource name of the selected world; null without a selection.
		const char *GetSelectedWorld() const;

		// Shows the selected world's preview when the selection changed since the last update.
		void UpdatePreview();

		C4::ListBoxElement *GetWorldList() const { return (worldList); }
		C4::ImageElement *GetPreviewImage() const { return (previewImage); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }
		C4::int32 GetPreviewIndex() const { return (previewIndex); }

		// Escape cancels; a key the list used updates the preview.
		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;

		// Cancel calls the completion procedure and deletes the window; the list updates the preview.
		void HandleElementTrigger(C4::Element *element) override;

	protected:

		WorldPickerWindow();

		// Copies the selected world's name into a buffer that outlives the window; false without one.
		bool CopySelectedWorld(char (&name)[kMaxWorldNameLength + 1]) const;

		// After the window that started it is gone: a game that did not start is reported, and the menu comes back.
		static void ReportStartFailure(const C4::StringID& label, const char *worldName, C4::EngineResult result);

	private:

		C4::PushButtonElement *cancelButton;
		C4::ListBoxElement *worldList;
		C4::ImageElement *previewImage;
		C4::StringTable *worldTable;
		std::vector<C4::int32> itemEntry;          // the table entry of each list item
		C4::int32 previewIndex = -1;
};

// Starts a single-player game in the chosen world; it does so at once when a world is selected.
class NewGameWindow : public C4::Singleton<NewGameWindow>, public WorldPickerWindow
{
	public:

		NewGameWindow();
		~NewGameWindow() override;

		static void Open();

		C4::PushButtonElement *GetStartButton() const { return (startButton); }

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void HandleElementTrigger(C4::Element *element) override;

		// With a selection it presses Start itself, else Start is disabled.
		void InterfaceTask() override;

	private:

		C4::PushButtonElement *startButton;
};

// Hosts a multiplayer game in the chosen world with a game name, a player limit and whether the host plays.
class HostGameWindow : public C4::Singleton<HostGameWindow>, public WorldPickerWindow
{
	public:

		static constexpr C4::int32 kMaxGameNameLength = 63;

		HostGameWindow();
		~HostGameWindow() override;

		static void Open();

		C4::PushButtonElement *GetHostButton() const { return (hostButton); }
		C4::EditableTextElement *GetGameNameBox() const { return (gameNameBox); }
		C4::EditableTextElement *GetMaxPlayersBox() const { return (maxPlayersBox); }
		C4::CheckBoxElement *GetPlayCheckBox() const { return (playCheckBox); }

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void HandleElementTrigger(C4::Element *element) override;

		// Host is enabled while a world is selected, the game has a name and more than one player may join.
		void InterfaceTask() override;

	private:

		C4::PushButtonElement *hostButton;
		C4::EditableTextElement *gameNameBox;
		C4::EditableTextElement *maxPlayersBox;
		C4::CheckBoxElement *playCheckBox;
};
