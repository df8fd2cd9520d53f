/*
 * Makes a point light flicker and tremble about a locator that shares its parent. Preprocess finds
 * the locator, adds the effects and takes the light's offset and colour once. Move then works out
 * each new place and colour from those kept values, never from the light's current ones, so the
 * changes don't add up. Unpack restores the same values and has to run before Preprocess, which
 * would otherwise take them from the light.
 */
#include "game/scenery/TorchController.h"

#include <new>

#include "world/C4Marker.h"
#include "world/C4Packing.h"

#include "game/effects/SmokeParticleSystem.h"
#include "game/scenery/ScenerySupport.h"

using namespace C4;

namespace
{
	// Two triples of 4-byte floats, 6 × 4 = 24 bytes; the size must follow what Pack writes and
	// Unpack reads.
	constexpr ChunkLayout kDataChunk = {'data', 24};           // offset, base colour
	constexpr ChunkLayout kTorchChunks[] = {kDataChunk};

	constexpr float kFireDrop = 0.1F;                          // the fire burns this far below the locator
}

TorchController::TorchController() : Controller(kControllerTorch)
{
}

TorchController::~TorchController() = default;

Controller *TorchController::Construct()
{
	return (new (std::nothrow) TorchController);
}

bool TorchController::ValidNode(const Node *node)
{
	// The node type is tested first, as only a light may be cast to Light.
	return ((node) && (node->GetNodeType() == kNodeLight) && (static_cast<const Light *>(node)->GetLightType() == kLightPoint));
}

Controller *TorchController::Replicate() const
{
	// A copy is a fresh torch that finds its own locator.
	return (new (std::nothrow) TorchController);
}

void TorchController::BuildEffects(Light *light, Node *locator)
{
	Node *parent = light->GetSuperNode();
	// A fire that still exists ends the build, so a repeated Preprocess doesn't add a second set.
	if ((!parent) || (fireEffect.GetTarget())) return;

	FireEffect *fire = new (std::nothrow) FireEffect(0.4F, 1.4F, 0.25F, 16, "texture/Flame");
	if (fire)
	{
		fire->SetNodeFlags(fire->GetNodeFlags() | kNodeNonpersistent);
		Point3D position = locator->GetNodePosition();
		position.z -= kFireDrop;
		// Light, locator and effects are siblings, so their positions need no conversion. A
		// locator at z = 2 puts the fire at z = 1.9.
		fire->SetNodePosition(position);
		fireEffect = fire;

		SmokeParticleSystem *smoke = new (std::nothrow) SmokeParticleSystem(0.5F, 3.0F);
		if (smoke)
		{
			smoke->SetNodeFlags(smoke->GetNodeFlags() | kNodeNonpersistent);
			// As a subnode of the fire, the smoke moves with it and joins the scene together with
			// it.
			fire->AppendSubnode(smoke);
		}

		parent->AppendNewSubnode(fire);
	}

	FlareEffect *flare = new (std::nothrow) FlareEffect(0.5F, 0.1F, 0.1F, "texture/FireFlare");
	if (flare)
	{
		flare->SetFlareColor(K::gray_90);
		flare->SetNodeFlags(flare->GetNodeFlags() | kNodeNonpersistent);
		// Halfway between light and locator: heights 3 and 2 put the flare at 2.5.
		flare->SetNodePosition(light->GetNodePosition() + (locator->GetNodePosition() - light->GetNodePosition()) * 0.5F);
		flareEffect = flare;
		parent->AppendNewSubnode(flare);
	}
}

void TorchController::Preprocess()
{
	Controller::Preprocess();
	// Cleared before the early returns, so that Move does nothing when no locator is found.
	fireLocator = nullptr;

	Light *light = static_cast<Light *>(GetTargetNode());
	Node *parent = (light) ? light->GetSuperNode() : nullptr;
	if (!parent) return;

	Node *locator = nullptr;
	for (Node *node = parent->GetFirstSubnode(); node; node = node->GetNextSubnode())
	{
		// Each test makes the next cast valid, so their order matters. The first match among the
		// siblings wins.
		if ((node->GetNodeType() == kNodeMarker) && (static_cast<Marker *>(node)->GetMarkerType() == kMarkerLocator) && (static_cast<LocatorMarker *>(node)->GetLocatorType() == kLocatorFire))
		{
			locator = node;
			break;
		}
	}

	if (!locator) return;

	fireLocator = locator;
	BuildEffects(light, locator);
	FlameMotion::SoftenShadows(light, 0.02F);

	// Taken once: a light the torch already moved and dimmed would give a wrong place and colour for good.
	if (!torchInitialized)
	{
		torchInitialized = true;
		// Move adds this back to the locator's position, so the light follows a locator that
		// moves.
		torchOffset = Scenery::OffsetInRange(light->GetNodePosition() - locator->GetNodePosition());
		baseColor = light->GetLightColor();
	}
}

void TorchController::Move()
{
	Light *light = static_cast<Light *>(GetTargetNode());
	const Node *locator = fireLocator;
	if ((!light) || (!locator)) return;

	light->SetLightColor(flameMotion.UpdateColor(baseColor, kIntensityRange));
	Scenery::PlaceNode(light, locator->GetNodePosition() + torchOffset + flameMotion.UpdateOffset(kTrembleRange));
}

void TorchController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	// Only a torch that took its values has any to keep.
	if (torchInitialized) data << kDataChunk << torchOffset << baseColor.red << baseColor.green << baseColor.blue;

	// Written even without a data chunk, since Unpack reads a chunk list either way.
	data.WriteTerminator();
}

bool TorchController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kTorchChunks, [this](const ChunkHeader&, Unpacker& chunk) -> bool
	{
		// Read into locals first, so a rejected chunk leaves the torch's fields unchanged.
		Vector3D offset;
		ColorRGB color;
		chunk >> offset >> color.red >> color.green >> color.blue;
		if ((!InWorldRange(offset)) || (!ValidColor(color))) return (false);
		torchOffset = offset;
		baseColor = color;
		// Keeps Preprocess from replacing the restored values with those of a light already moved
		// and dimmed.
		torchInitialized = true;
		return (true);
	}));
}
