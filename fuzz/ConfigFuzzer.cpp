// Feeds arbitrary configuration files to the engine as the host reads them, the variables before the game starts
// and the same bytes as the input bindings after, and plays a few frames with what they set. The configuration the
// game then writes must read back into a fresh engine as the same variables, and writing those again must give the
// same bytes; the bindings written must read back as the same bindings and write the same bytes again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/C4Engine.h"
#include "interface/C4Input.h"

#include "ConfigSupport.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;
using namespace ConfigSupport;

namespace
{
	constexpr int kFrameCount = 2;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzSupport::WriteFile(GameSession::GetUserPath("Engine/variables", ".cfg"), data, size);
	FuzzSupport::WriteFile(GameSession::GetUserPath("Engine/engine", ".cfg"), data, size);

	VariableTable written;
	{
		GameSession game(nullptr, "Engine/variables");
		EngineResult read = game.GetConfigurationResult();
		Require((read == kEngineOkay) || ((read == kEngineFileTooLarge) && (size > Engine::kMaxConfigSize)), "a configuration that exists cannot be read");
		read = TheInputMgr->ReadBindingsFile("Engine/engine");
		Require((read == kEngineOkay) || ((read == kEngineFileTooLarge) && (size > Engine::kMaxConfigSize)), "bindings that exist cannot be read");
		Require(TheInputMgr->GetKeyAction(27) == kActionEscape, "a configuration took Escape from the escape action");
		if (game.GetApplication().StartSinglePlayer("world/Arena") == kEngineOkay) game.RunFrames(kFrameCount);

		std::vector<Type> bindings = GetBindings();
		Require(TheInputMgr->WriteBindingsFile("Engine/bindings") == kEngineOkay, "bindings cannot be written");
		Require(TheInputMgr->ReadBindingsFile("Engine/bindings") == kEngineOkay, "written bindings cannot be read");
		Require(GetBindings() == bindings, "written bindings read back different");
		Require(TheInputMgr->WriteBindingsFile("Engine/bindings2") == kEngineOkay, "bindings read back cannot be written");
		Require(FuzzSupport::ReadFile(GameSession::GetUserPath("Engine/bindings", ".cfg")) == FuzzSupport::ReadFile(GameSession::GetUserPath("Engine/bindings2", ".cfg")), "bindings read back write different bytes");

		Require(TheEngine->WriteVariables("Engine/again") == kEngineOkay, "a configuration cannot be written");
		written = GetPermanentVariables(TheEngine);
	}

	RequireVariablesReadBack("Engine/again", written, "Engine/third");
	return (0);
}
