// Feeds arbitrary model files to the game as the soldier's model: the file is read on its own and a model it gives
// must hold together (parents before subnodes, names and boxes as the reader promises, finite transforms), then the
// soldier is spawned with it and walks, jumps and turns for a few frames, its animators finding what nodes they can.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "animation/C4Model.h"
#include "interface/C4Input.h"

#include "game/world/ArenaActions.h"
#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::GameSession;
using FuzzSupport::Require;

namespace
{
	constexpr int kFrameCount = 4;

	bool Finite(const Vector3D& v)
	{
		return ((std::isfinite(v.x)) && (std::isfinite(v.y)) && (std::isfinite(v.z)));
	}

	void CheckModel(const Model& model)
	{
		Require((std::isfinite(model.GetRadius())) && (model.GetRadius() >= 0.0F), "a model's radius is not a size");
		Require(model.GetNodeCount() <= Model::kMaxNodeCount, "a model has more nodes than it may");

		for (int32 index = 0; index < model.GetNodeCount(); index++)
		{
			const ModelNode& node = model.GetNode(index);
			Require((node.parentIndex >= -1) && (node.parentIndex < index), "a model node comes before its parent");
			Require(static_cast<int32>(node.nodeName.size()) <= Model::kMaxNameLength, "a model node's name is too long");
			Require((Finite(node.position)) && (std::isfinite(node.rotation.x)) && (std::isfinite(node.rotation.y)) && (std::isfinite(node.rotation.z)) && (std::isfinite(node.rotation.w)), "a model node's transform is not finite");
			if (node.hasBox) Require((node.boxMin.x < node.boxMax.x) && (node.boxMin.y < node.boxMax.y) && (node.boxMin.z < node.boxMax.z), "a model node's box is empty");
			Require(model.FindNode(node.nodeName.c_str()) <= index, "a model node is not found by its name");
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text = FuzzSupport::GetText(data, size);
	Model model;
	if (Model::Parse("fuzz", text.c_str(), &model) == kEngineOkay) CheckModel(model);

	FuzzSupport::WriteFile(FuzzSupport::GetDataPath("model/Soldier", "Soldier.json"), data, size);
	GameSession game("model/Soldier");
	if (game.GetApplication().StartSinglePlayer("world/Arena") != kEngineOkay) return (0);

	TheInputMgr->BeginAction(kActionForward);
	TheInputMgr->BeginAction(kActionJump);
	TheInputMgr->MoveMouse(40.0F, 5.0F);
	game.RunFrames(kFrameCount);
	TheInputMgr->EndAction(kActionJump);
	TheInputMgr->EndAction(kActionForward);
	TheInputMgr->MoveMouse(-40.0F, 0.0F);
	game.RunFrames(kFrameCount);
	return (0);
}
