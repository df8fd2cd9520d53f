#include "interface/FadingMessageInterface.h"

#include <new>

#include "interface/C4Display.h"

#include "world/ArenaApplication.h"

using namespace C4;

UsePromptInterface *theUsePromptInterface = nullptr;
TargetNameInterface *theTargetNameInterface = nullptr;

FadingMessageInterface::FadingMessageInterface()
{
	Hide();
}

FadingMessageInterface::~FadingMessageInterface() = default;

void FadingMessageInterface::Centre()
{
	if (!TheDisplayMgr) return;

	SetInterfacePosition(Point3D(static_cast<float>(TheDisplayMgr->GetDisplayWidth() / 2), static_cast<float>(TheDisplayMgr->GetDisplayHeight() / 2 + 48), 0.0F));
	Invalidate();
}

void FadingMessageInterface::Clear()
{
	fadeState = kFadeIdle;
	Hide();
}

UsePromptInterface::UsePromptInterface() : Singleton<UsePromptInterface>(theUsePromptInterface)
{
}

UsePromptInterface::~UsePromptInterface() = default;

void UsePromptInterface::New()
{
	if ((theUsePromptInterface) || (!TheArenaApplication)) return;

	UsePromptInterface *prompt = new (std::nothrow) UsePromptInterface;
	if (!prompt) return;

	prompt->Centre();
	TheArenaApplication->AddInterface(prompt);
}

TargetNameInterface::TargetNameInterface() : Singleton<TargetNameInterface>(theTargetNameInterface)
{
}

TargetNameInterface::~TargetNameInterface() = default;

void TargetNameInterface::New()
{
	if ((theTargetNameInterface) || (!TheArenaApplication)) return;

	TargetNameInterface *targetName = new (std::nothrow) TargetNameInterface;
	if (!targetName) return;

	targetName->Centre();
	TheArenaApplication->AddInterface(targetName);
}

void TargetNameInterface::SetTarget(Player *player)
{
	if (player == targetPlayer) return;

	targetPlayer = player;
	if (player)
	{
		SetFadeState(kFadeIn);
		Show();
	}
	else
	{
		SetFadeState(kFadeOut);
	}
}
