// Feeds arbitrary input scripts to the host's script reader. A script that is refused names its source and line;
// one that is read drives the game for the first frames as the host drives it, console lines and input alike.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/C4HostScript.h"

#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int32 kFrameCount = 8;

	// The host's order within a frame: console lines, keys, typed text, clicks and awaited texts with the interface,
	// actions and mouse with the input.
	class ScriptFrame : public EngineSession::FrameHooks
	{
		public:

			ScriptFrame(const HostScript& hostScript) : runner(hostScript) {}

			void SetFrame(int32 frame) { currentFrame = frame; }

			void InterfaceTask() override { runner.RunInterfacePhase(currentFrame); }
			void InputTask() override { runner.RunInputPhase(); }

		private:

			HostScript::Runner runner;
			int32 currentFrame = 0;
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text = FuzzSupport::GetText(data, size);
	HostScript script;
	std::string error;
	if (!script.Parse(text.c_str(), "fuzz", &error))
	{
		Require(error.rfind("fuzz line ", 0) == 0, "a refused script does not say where");
		return (0);
	}

	GameSession game;
	if (game.GetApplication().StartSinglePlayer("world/Arena") != kEngineOkay) return (0);

	ScriptFrame frame(script);
	for (int32 index = 1; (index <= kFrameCount) && (!TheEngine->QuitRequested()); index++)
	{
		frame.SetFrame(index);
		game.RunFrames(1, &frame);
	}

	return (0);
}
