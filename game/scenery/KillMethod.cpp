#include "game/scenery/KillMethod.h"

#include <new>

#include "world/C4Node.h"

#include "game/actors/ActorController.h"

using namespace C4;

KillMethod::KillMethod() : Method(kMethodKill)
{
}

KillMethod::KillMethod(const KillMethod& method) : Method(method)
{
}

KillMethod::~KillMethod() = default;

Method *KillMethod::Construct()
{
	return (new (std::nothrow) KillMethod);
}

Method *KillMethod::Replicate() const
{
	return (new (std::nothrow) KillMethod(*this));
}

void KillMethod::Execute(const ScriptState *state)
{
	Node *node = GetTargetNode(state);
	Controller *controller = (node) ? node->GetController() : nullptr;

	// Only a living character of the game can be killed; a body has left the character kind.
	ActorController *actor = dynamic_cast<ActorController *>(controller);
	if ((actor) && (actor->GetColliderKind() == kColliderCharacter)) actor->Kill(0);

	CallCompletionProc();
}
