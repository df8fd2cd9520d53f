#pragma once

#include "interface/C4TextElement.h"
#include "network/C4Messages.h"

#include "game/interface/ArenaInterface.h"

// A short text centred below the middle of the display that fades in and out.
class FadingMessageInterface : public ArenaInterface
{
	public:

		enum : C4::int32
		{
			kFadeIdle = 0,
			kFadeIn = 1,
			kFadeOut = 2
		};

		explicit FadingMessageInterface(const char *text = nullptr);
		~FadingMessageInterface() override;

		C4::int32 GetFadeState() const { return (fadeState); }
		void SetFadeState(C4::int32 state) { fadeState = state; }

		const C4::TextElement& GetMessageText() const { return (messageText); }
		C4::TextElement& GetMessageText() { return (messageText); }

		// Places the interface at the display's centre, 48 pixels down.
		void Centre();

		// Hides the message at once.
		void Clear();

		// Fades in over 100 ms, or out at the same rate from the alpha it has; hidden once faded out.
		void InterfaceTask() override;

	private:

		C4::int32 fadeState = kFadeIdle;
		C4::TextElement messageText;
};

class UsePromptInterface;
class TargetNameInterface;

// Non-null exactly while the interface exists.
extern UsePromptInterface *theUsePromptInterface;
extern TargetNameInterface *theTargetNameInterface;

// Shown while the player aims at something usable.
class UsePromptInterface : public C4::Singleton<UsePromptInterface>, public FadingMessageInterface
{
	public:

		UsePromptInterface();
		~UsePromptInterface() override;

		static void New();
};

// The name of the player under the crosshair, in multiplayer play.
class TargetNameInterface : public C4::Singleton<TargetNameInterface>, public FadingMessageInterface
{
	public:

		TargetNameInterface();
		~TargetNameInterface() override;

		static void New();

		C4::Player *GetTarget() const { return (targetPlayer); }

		// Fades the player's name in (made plain: it comes from a peer), or fades out for null; the same target again
		// changes nothing. Null also fades out the name of a target who has left since.
		void SetTarget(C4::Player *player);

	private:

		C4::Link<C4::Player> targetPlayer;
};
