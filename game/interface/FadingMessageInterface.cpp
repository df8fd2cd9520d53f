/*
 * Fades short texts in and out, moved on by InterfaceTask from a fade state and the text's alpha.
 * The state is the request and the alpha is the progress, so a fade reversed halfway continues
 * from where it stands. Two singletons build on this: a yellow prompt with a fixed text, and a
 * grey player name that SetTarget changes. Each New makes its object only while a game runs and
 * none exists, centres it, then adds it to the game.
 */
#include "game/interface/FadingMessageInterface.h"

#include <new>

#include "core/C4Time.h"
#include "interface/C4Display.h"

#include "game/world/GameServices.h"

using namespace C4;

UsePromptInterface *theUsePromptInterface = nullptr;
TargetNameInterface *theTargetNameInterface = nullptr;

FadingMessageInterface::FadingMessageInterface(const char *text) : messageText(text, Font::Get("font/Sword"))
{
	messageText.SetTextAlignment(kTextAlignCenter);
	AppendSubElement(&messageText);
	Hide();
}

FadingMessageInterface::~FadingMessageInterface() = default;

void FadingMessageInterface::Centre()
{
	if (!TheDisplayMgr) return;

	SetElementPosition(Point3D(static_cast<float>(TheDisplayMgr->GetDisplayWidth() / 2), static_cast<float>(TheDisplayMgr->GetDisplayHeight() / 2 + 48), 0.0F));
	Invalidate();
}

void FadingMessageInterface::Clear()
{
	fadeState = kFadeIdle;
	messageText.SetTextAlpha(0.0F);
	Hide();
}

void FadingMessageInterface::InterfaceTask()
{
	if (fadeState == kFadeIdle) return;

	float alpha = messageText.GetTextAlpha();
	// Milliseconds times 0.01 give a step of 0.16 for a 16 ms frame, so a full fade takes seven
	// such frames.
	float step = static_cast<float>((TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0) * 0.01F;
	if (fadeState == kFadeIn)
	{
		// The state stays kFadeIn at full alpha; SetTarget relies on that to tell a name still
		// showing from one already fading out.
		alpha = (alpha + step < 1.0F) ? alpha + step : 1.0F;
	}
	else
	{
		alpha -= step;
		if (alpha <= 0.0F)
		{
			fadeState = kFadeIdle;
			Hide();
			alpha = 0.0F;
		}
	}

	if (alpha != messageText.GetTextAlpha()) messageText.SetTextAlpha(alpha);
}

UsePromptInterface::UsePromptInterface() : Singleton<UsePromptInterface>(theUsePromptInterface), FadingMessageInterface(Game::GetString(StringID('MISC', 'USE ')))
{
	// Alpha 0 lets the first fade-in start from nothing.
	GetMessageText().SetTextColor(ColorRGBA(1.0F, 1.0F, 0.0F, 0.0F));
}

UsePromptInterface::~UsePromptInterface() = default;

void UsePromptInterface::New()
{
	if ((theUsePromptInterface) || (!Game::Running())) return;

	UsePromptInterface *prompt = new (std::nothrow) UsePromptInterface;
	if (!prompt) return;

	prompt->Centre();
	Game::AddInterface(prompt);
}

TargetNameInterface::TargetNameInterface() : Singleton<TargetNameInterface>(theTargetNameInterface)
{
	GetMessageText().SetTextColor(ColorRGBA(0.75F, 0.75F, 0.75F, 0.0F));
}

TargetNameInterface::~TargetNameInterface() = default;

void TargetNameInterface::New()
{
	if ((theTargetNameInterface) || (!Game::Running())) return;

	TargetNameInterface *targetName = new (std::nothrow) TargetNameInterface;
	if (!targetName) return;

	targetName->Centre();
	Game::AddInterface(targetName);
}

void TargetNameInterface::SetTarget(Player *player)
{
	// A target who left has cleared the link but not the name, which then still fades out as a lost target's does.
	if ((player == targetPlayer) && ((player) || (GetFadeState() != kFadeIn))) return;

	targetPlayer = player;
	if (player)
	{
		char name[kMaxPlayerNameLength + 1];
		TextElement::CopyPlainText(player->GetPlayerName(), name, kMaxPlayerNameLength);
		GetMessageText().SetText(name);
		// The alpha is left as it is, so going straight from one player to another swaps the name
		// without starting the fade again.
		SetFadeState(kFadeIn);
		Show();
	}
	else
	{
		SetFadeState(kFadeOut);
	}
}
