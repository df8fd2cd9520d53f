#pragma once

#include "interface/C4TextElement.h"
#include "interface/C4Widgets.h"
#include "network/C4Messages.h"

#include "game/interface/ArenaInterface.h"

class ScoreboardInterface;

// Non-null exactly while the scoreboard exists.
extern ScoreboardInterface *theScoreboardInterface;

// One player's line of the scoreboard: name, score and ping, appended to the scoreboard's panel.
class ScoreboardRow : public C4::ListElement<ScoreboardRow>
{
	public:

		ScoreboardRow(C4::Element *parent, C4::Player *player);
		~ScoreboardRow() override;

		C4::Player *GetPlayer() const { return (rowPlayer); }
		const C4::TextElement& GetNameText() const { return (nameText); }
		const C4::TextElement& GetScoreText() const { return (scoreText); }
		const C4::TextElement& GetPingText() const { return (pingText); }

		// Reads the player's name, score and ping again, and places the row at a height of the panel.
		void Update(float y);

	private:

		C4::Link<C4::Player> rowPlayer;
		C4::TextElement nameText;
		C4::TextElement scoreText;
		C4::TextElement pingText;
};

// The players' names, scores and pings, centred on the display. While it exists the server sends this player the
// scoreboard every two seconds (it is told when the scoreboard opens and closes).
class ScoreboardInterface : public C4::Singleton<ScoreboardInterface>, public ArenaInterface
{
	public:

		static constexpr float kPanelWidth = 516.0F;
		static constexpr float kFirstRowTop = 48.0F;
		static constexpr float kRowSpacing = 20.0F;

		ScoreboardInterface();
		~ScoreboardInterface() override;

		// Creates the scoreboard when there is none.
		static void Open();

		// The rows again from the message manager's players, in its order.
		void Refresh();

		// A player's new name.
		void RenamePlayer(C4::Player *player);

		// The local player died: the text that says how to play on shows.
		void HandleLocalDeath();

		const C4::List<ScoreboardRow>& GetRowList() const { return (rowList); }
		const C4::TextElement *GetFireText() const { return (fireText); }

	private:

		C4::List<ScoreboardRow> rowList;
		C4::TextElement *fireText = nullptr;
		float panelHeight;
		float rowBottom;

		void Place();
};
