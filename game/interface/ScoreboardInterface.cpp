/*
 * Shows a panel of player names, scores and pings and keeps its rows in step with the message
 * manager's players. Open hands a new scoreboard to the application; the constructor lays out the
 * fixed texts, settles how far down rows may go, tells the server that the scoreboard is open and
 * then builds the rows. Refresh throws the rows away and makes them anew, while RenamePlayer
 * rewrites a player's row where it stands. Both step down from kFirstRowTop by kRowSpacing and
 * must go on agreeing on it.
 */
#include "game/interface/ScoreboardInterface.h"

#include <cstdio>
#include <new>
#include <string>

#include "interface/C4Display.h"
#include "network/C4Network.h"

#include "game/interface/ArenaWindow.h"
#include "game/world/ArenaApplication.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaRequestMessages.h"

using namespace C4;

ScoreboardInterface *theScoreboardInterface = nullptr;

namespace
{
	constexpr ColorRGBA kHeadingColor(1.0F, 1.0F, 0.0F, 1.0F);
	constexpr ColorRGBA kAccentColor(1.0F, 0.7F, 0.1F, 1.0F);

	// A text of the panel, owned by its element tree.
	TextElement *AddText(Element *parent, const char *text, const char *font, float x, float y, int32 alignment, const ColorRGBA& color)
	{
		TextElement *element = new TextElement(text, Font::Get(font));
		element->SetElementPosition(Point3D(x, y, 0.0F));
		element->SetTextAlignment(alignment);
		element->SetTextColor(color);
		parent->AppendSubElement(element);
		return (element);
	}

	void SendRequest(MessageType type)
	{
		// Without a message manager the request is dropped, so the constructor and destructor need
		// no check of their own.
		if (TheMessageMgr) TheMessageMgr->SendMessage(kPlayerServer, RequestMessage(type));
	}

	bool MultiplayerServer()
	{
		return ((TheMessageMgr) && (TheMessageMgr->Server()) && (TheMessageMgr->Multiplayer()));
	}
}

// The texts start empty and unplaced. Update fills and places them, so a new row needs that call,
// as Refresh makes it.
ScoreboardRow::ScoreboardRow(Element *parent, Player *player) : rowPlayer(player), nameText(nullptr, Font::Get("font/Sword")), scoreText(nullptr, Font::Get("font/Sword")), pingText(nullptr, Font::Get("font/Sword"))
{
	for (TextElement *text : {&nameText, &scoreText, &pingText})
	{
		text->SetTextColor(kAccentColor);
		parent->AppendSubElement(text);
	}

	scoreText.SetTextAlignment(kTextAlignRight);
	pingText.SetTextAlignment(kTextAlignRight);
}

ScoreboardRow::~ScoreboardRow() = default;

void ScoreboardRow::Update(float y)
{
	Player *player = rowPlayer;
	// Without a player the row keeps its last texts and place until the next Refresh.
	if (!player) return;

	// Names come from peers.
	char name[kMaxPlayerNameLength + 1];
	TextElement::CopyPlainText(player->GetPlayerName(), name, kMaxPlayerNameLength);
	nameText.SetText(name);

	// A player who is no ArenaPlayer yet still gets a full row: score 0 and, through the ping of
	// -1, a dash.
	const ArenaPlayer *arenaPlayer = ArenaPlayer::Get(player);
	char number[16];
	std::snprintf(number, sizeof(number), "%d", (arenaPlayer) ? arenaPlayer->GetScore() : 0);
	scoreText.SetText(number);

	int32 ping = (arenaPlayer) ? arenaPlayer->GetPlayerPing() : -1;
	if (ping < 0) std::snprintf(number, sizeof(number), "-");
	else std::snprintf(number, sizeof(number), "%d", ping);
	pingText.SetText(number);

	nameText.SetElementPosition(Point3D(16.0F, y, 0.0F));
	scoreText.SetElementPosition(Point3D(400.0F, y, 0.0F));
	pingText.SetElementPosition(Point3D(500.0F, y, 0.0F));
}

ScoreboardInterface::ScoreboardInterface() : Singleton<ScoreboardInterface>(theScoreboardInterface)
{
	panelHeight = (MultiplayerServer()) ? 416.0F : 400.0F;

	QuadElement *panel = new QuadElement(kPanelWidth, panelHeight);
	panel->SetQuadColor(translucentBlack);
	AppendSubElement(panel);

	QuadElement *rule = new QuadElement(504.0F, 2.0F);
	rule->SetElementPosition(Point3D(6.0F, 40.0F, 0.0F));
	rule->SetVertexColor(0, kHeadingColor);
	rule->SetVertexColor(1, kHeadingColor);
	rule->SetVertexColor(2, kAccentColor);
	rule->SetVertexColor(3, kAccentColor);
	AppendSubElement(rule);

	AddText(this, ArenaWindow::GetLabel(StringID('SCOR', 'PLAY')), "font/Sword", 16.0F, 14.0F, kTextAlignLeft, kHeadingColor);
	AddText(this, ArenaWindow::GetLabel(StringID('SCOR', 'SCOR')), "font/Sword", 400.0F, 14.0F, kTextAlignRight, kHeadingColor);
	AddText(this, ArenaWindow::GetLabel(StringID('SCOR', 'PING')), "font/Sword", 500.0F, 14.0F, kTextAlignRight, kHeadingColor);

	// The footer text lies 30 above the panel's bottom, and 16 higher when the address goes below
	// it. Both layouts meet: 416 - 30 - 16 and 400 - 30 are 370. That makes rowBottom 350, so rows
	// at 48, 68 and on to 348 fit, sixteen in all.
	float y = panelHeight - 30.0F;
	if (MultiplayerServer())
	{
		std::string address(ArenaWindow::GetLabel(StringID('SCOR', 'ADDR')));
		if (TheNetworkMgr) address += MessageMgr::AddressToString(TheNetworkMgr->GetLocalAddress(), false);
		AddText(this, address.c_str(), "font/Normal", 258.0F, panelHeight - 22.0F, kTextAlignCenter, K::white);
		y -= 16.0F;
	}

	if ((TheArenaApplication) && (TheArenaApplication->GetGameFlags() & kGameObserverHost))
	{
		AddText(this, ArenaWindow::GetLabel(StringID('SCOR', 'DEDI')), "font/Sword", 258.0F, y, kTextAlignCenter, kHeadingColor);
	}
	else
	{
		// On an observer host this text is not made and fireText stays null, which
		// HandleLocalDeath checks for. Elsewhere it starts hidden while the local player has a
		// controller, and also when there is no local player.
		fireText = AddText(this, ArenaWindow::GetLabel(StringID('SCOR', 'FIRE')), "font/Sword", 258.0F, y, kTextAlignCenter, kHeadingColor);
		const ArenaPlayer *local = ArenaPlayer::GetLocal();
		if ((!local) || (local->GetPlayerController())) fireText->Hide();
	}

	rowBottom = y - kRowSpacing;
	Place();

	SendRequest(kMessageScoreboardOpen);
	// Refresh reads rowBottom, so it must come after the layout above.
	Refresh();
}

ScoreboardInterface::~ScoreboardInterface()
{
	SendRequest(kMessageScoreboardClose);
	rowList.Purge();
}

void ScoreboardInterface::Open()
{
	if ((theScoreboardInterface) || (!TheArenaApplication)) return;

	ScoreboardInterface *scoreboard = new (std::nothrow) ScoreboardInterface;
	if (scoreboard) TheArenaApplication->AddInterface(scoreboard);
}

void ScoreboardInterface::Place()
{
	float width = (TheDisplayMgr) ? static_cast<float>(TheDisplayMgr->GetDisplayWidth()) : kPanelWidth;
	float height = (TheDisplayMgr) ? static_cast<float>(TheDisplayMgr->GetDisplayHeight()) : panelHeight;
	// The cast to int32 drops the fraction and keeps the texts on whole pixels: a display 1365
	// wide gives 424.5, placed at 424. Without a display manager the panel's own size stands in
	// and the position is 0.
	SetElementPosition(Point3D(static_cast<float>(static_cast<int32>((width - kPanelWidth) * 0.5F)), static_cast<float>(static_cast<int32>((height - panelHeight) * 0.5F)), 0.0F));
}

void ScoreboardInterface::Refresh()
{
	// The texts are members of their rows and go with them, so the old set must be gone before new
	// rows take the same places.
	rowList.Purge();
	if (!TheMessageMgr) return;

	// As many rows as the panel holds above its footer.
	float y = kFirstRowTop;
	for (Player *player = TheMessageMgr->GetFirstPlayer(); (player) && (y <= rowBottom); player = player->Next())
	{
		ScoreboardRow *row = new (std::nothrow) ScoreboardRow(this, player);
		if (!row) break;

		rowList.Append(row);
		row->Update(y);
		y += kRowSpacing;
	}
}

void ScoreboardInterface::RenamePlayer(Player *player)
{
	float y = kFirstRowTop;
	// The height advances for each row, matching or not, so the renamed row is put back exactly
	// where Refresh placed it.
	for (ScoreboardRow *row = rowList.First(); row; row = row->Next(), y += kRowSpacing)
	{
		if (row->GetPlayer() == player) row->Update(y);
	}
}

void ScoreboardInterface::HandleLocalDeath()
{
	if (fireText) fireText->Show();
}
