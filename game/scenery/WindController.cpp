/*
 * Sends random gusts from the deciding machine to the cloth on each machine. Preprocess links the
 * cloth, Move counts down and sends a message, and ReceiveMessage hands its wind to the cloth. The
 * current wind is kept in the cloth alone, which is where SendInitialStateMessages reads it.
 */
#include "game/scenery/WindController.h"

#include <new>

#include "core/C4Time.h"
#include "network/C4Compression.h"

#include "game/scenery/ScenerySupport.h"
#include "game/world/GameServices.h"

using namespace C4;

WindMessage::WindMessage(int32 index, const Vector3D& wind) : ControllerMessage(kWindMessageGust, index), windVector(wind)
{
}

WindMessage::~WindMessage() = default;

void WindMessage::Compress(Compressor& data) const
{
	data << windVector;
}

bool WindMessage::Decompress(Decompressor& data)
{
	data >> windVector;
	return ((!data.Failed()) && (InWorldRange(windVector.x, windVector.y, windVector.z)));
}

WindController::WindController() : Controller(kControllerWind)
{
}

WindController::~WindController() = default;

Controller *WindController::Construct()
{
	return (new (std::nothrow) WindController);
}

bool WindController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeGeneric));
}

ControllerMessage *WindController::ConstructMessage(ControllerMessageType type) const
{
	// Built with the default wind, which Decompress then overwrites.
	if (type == kWindMessageGust) return (new WindMessage(GetControllerIndex()));
	return (Controller::ConstructMessage(type));
}

void WindController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() == kWindMessageGust)
	{
		// The cloth refuses a wind that is not finite.
		if (ClothController *cloth = GetClothController()) cloth->SetWindVector(static_cast<const WindMessage *>(message)->GetWind());
	}
	else Controller::ReceiveMessage(message);
}

void WindController::SendInitialStateMessages(Player *player) const
{
	// Without this, a joining player's cloth would lack the current wind until the next gust.
	if (const ClothController *cloth = GetClothController()) player->SendMessage(WindMessage(GetControllerIndex(), cloth->GetWindVector()));
}

void WindController::Preprocess()
{
	Controller::Preprocess();
	clothController = nullptr;

	if (Node *target = GetTargetNode())
	{
		// Looks at direct subnodes only and takes the first cloth.
		for (Node *node = target->GetFirstSubnode(); node; node = node->GetNextSubnode())
		{
			// The qualifier is needed because the member of the same name hides the free function.
			ClothController *cloth = C4::GetClothController(node);
			if (cloth)
			{
				clothController = cloth;
				break;
			}
		}
	}

	// Zero makes the first Move on the deciding machine send a gust at once.
	gustCountdown = 0;
}

void WindController::Move()
{
	if (!Game::Deciding()) return;

	gustCountdown -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (gustCountdown <= 0)
	{
		// One draw a statement, z first as runs have always taken them: the compiler orders the draws of one expression.
		float z = Math::RandomFloat(0.014F) - 0.007F;
		float y = Math::RandomFloat(0.004F) + 0.001F;
		float x = Math::RandomFloat(0.008F) + 0.004F;
		// x and y are always positive while z takes either sign, so gusts keep one general
		// direction and sway sideways.
		Vector3D wind(x, y, z);
		Game::SendToAll(WindMessage(GetControllerIndex(), wind));
		// Random(1000) gives 0 to 999, so the next gust is due in 500 to 1499 ms.
		gustCountdown = Math::Random(1000) + 500;
	}
}
