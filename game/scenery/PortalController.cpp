/*
 * Computes each frame the transform that carries things from a portal to its destination locator,
 * and keeps the wobble's clock alike across machines and saved games. Preprocess finds the remote
 * portal and the centre locator beside the target geometry. Move needs both: it looks up the
 * destination in the connected zone, advances the clock, and writes the result to the portal and
 * to the transit transform. Times from messages and saved games pass through SetWobbleTime, which
 * folds them into the current period, so the period has to be in place first.
 */
#include "game/scenery/PortalController.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "network/C4Compression.h"
#include "world/C4Marker.h"
#include "world/C4Packing.h"
#include "world/C4Portal.h"
#include "world/C4Zone.h"

#include "game/scenery/ScenerySupport.h"

using namespace C4;

namespace
{
	// The sizes are in bytes and match what Pack writes: two 4-byte floats here, one in the state
	// chunk.
	constexpr ChunkLayout kParameterChunk = {'parm', 8};       // amplitude, period
	constexpr ChunkLayout kStateChunk = {'stat', 4};           // wobble time
	constexpr ChunkLayout kPortalChunks[] = {kParameterChunk, kStateChunk};

	constexpr Type kSettingAmplitude = 'AMPL';
	constexpr Type kSettingTime = 'TIME';
	constexpr Type kLocatorCenter = 'cent';
	// A period short of the world's range keeps the running time, which packs beside it, within it too.
	constexpr Scenery::FieldRange kPeriodRange = {PortalController::kMinPeriod, kMaxWorldValue};     // ms
	constexpr Scenery::FieldRange kAmplitudeRange = Scenery::kWorldRange;
}

// The blank message ConstructMessage hands out; its time stays zero until Decompress fills it.
PortalTimeMessage::PortalTimeMessage(int32 index) : ControllerMessage(kPortalMessageTime, index)
{
}

PortalTimeMessage::PortalTimeMessage(int32 index, float time) : ControllerMessage(kPortalMessageTime, index), wobbleTime(time)
{
}

PortalTimeMessage::~PortalTimeMessage() = default;

void PortalTimeMessage::Compress(Compressor& data) const
{
	data << wobbleTime;
}

bool PortalTimeMessage::Decompress(Decompressor& data)
{
	data >> wobbleTime;
	// The value is judged only after the read is known to have succeeded.
	return ((!data.Failed()) && (InWorldRange(wobbleTime)));
}

PortalController::PortalController() : Controller(kControllerPortal)
{
}

PortalController::~PortalController() = default;

Controller *PortalController::Construct()
{
	return (new (std::nothrow) PortalController);
}

bool PortalController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeGeometry));
}

Portal *PortalController::GetRemotePortal() const
{
	return (static_cast<Portal *>(remotePortal.GetTarget()));
}

void PortalController::SetTransitTransform(const Transform4D& transform)
{
	transitTransform = transform;
	transitValid = true;
}

void PortalController::SetWobbleTime(float time)
{
	// Any time, from a message or a saved game, folds into one period.
	float t = std::fmod(time, wobblePeriod);
	// The remainder keeps the sign of the time, so a negative one is lifted by a period. With a
	// period of 6250, 13000 becomes 500 and -250 becomes 6000.
	wobbleTime = (t < 0.0F) ? t + wobblePeriod : t;
}

ControllerMessage *PortalController::ConstructMessage(ControllerMessageType type) const
{
	if (type == kPortalMessageTime) return (new PortalTimeMessage(GetControllerIndex()));
	return (Controller::ConstructMessage(type));
}

void PortalController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() == kPortalMessageTime) SetWobbleTime(static_cast<const PortalTimeMessage *>(message)->GetWobbleTime());
	else Controller::ReceiveMessage(message);
}

void PortalController::SendInitialStateMessages(Player *player) const
{
	player->SendMessage(PortalTimeMessage(GetControllerIndex(), wobbleTime));
}

void PortalController::Preprocess()
{
	Controller::Preprocess();

	wobblePeriod = kPeriodRange.Clamp(wobblePeriod);
	// Derived after the clamp, which keeps the divisor at 1 ms or more. The default 6250 ms gives
	// about 0.001 radians per ms.
	wobbleFrequency = K::two_pi / wobblePeriod;
	// Both links are cleared first, so a repeated Preprocess cannot keep a node that is no longer
	// beside the geometry.
	remotePortal = nullptr;
	centerLocator = nullptr;

	const Node *target = GetTargetNode();
	Node *parent = (target) ? target->GetSuperNode() : nullptr;
	if (!parent) return;

	// The search covers the direct children of the geometry's parent, not deeper nodes. If several
	// match, the last one found wins.
	for (Node *node = parent->GetFirstSubnode(); node; node = node->GetNextSubnode())
	{
		if ((node->GetNodeType() == kNodeMarker) && (static_cast<Marker *>(node)->GetMarkerType() == kMarkerLocator))
		{
			if (static_cast<LocatorMarker *>(node)->GetLocatorType() == kLocatorCenter) centerLocator = node;
		}
		else if ((node->GetNodeType() == kNodePortal) && (static_cast<Portal *>(node)->GetPortalType() == kPortalRemote))
		{
			remotePortal = node;
		}
	}

	// A portal of its own carries nobody until Move has found where it leads.
	if (remotePortal.GetTarget()) transitValid = false;
}

void PortalController::Move()
{
	Portal *portal = GetRemotePortal();
	const Node *center = centerLocator;
	if ((!portal) || (!center)) return;

	Zone *zone = portal->GetConnectedZone();
	if (!zone) return;

	Type locatorType = portal->GetRemoteLocatorType();
	const Marker *destination = zone->GetFirstMarker();
	// The marker type is tested before the cast, since only locator markers have a locator type.
	// The first match in the zone is taken.
	while ((destination) && ((destination->GetMarkerType() != kMarkerLocator) || (static_cast<const LocatorMarker *>(destination)->GetLocatorType() != locatorType)))
	{
		destination = destination->GetNextMarker();
	}

	// Without a destination the remote transform keeps its last value.
	if (!destination) return;

	const Transform4D& w = destination->GetWorldTransform();
	const Transform4D& inverse = portal->GetInverseWorldTransform();
	// The destination's axes and position in portal space: the portal's x runs along the
	// destination's -y, its y along z, and its z along -x. Two axes are negated, so this stays a
	// rotation and does not mirror.
	Transform4D remote(-(inverse * w[1]), inverse * w[2], -(inverse * w[0]), inverse * w.GetTranslation());

	// The clock runs only while there is a destination, because the returns above come first.
	wobbleTime += TheTimeMgr->GetFloatDeltaTime();
	if (wobbleTime > wobblePeriod) SetWobbleTime(wobbleTime);

	// With the default amplitude 0.3 and period 6250, the offset peaks at 0.3 after 1562.5 ms.
	float s = std::sin(wobbleTime * wobbleFrequency) * wobbleAmplitude;
	Vector3D e = inverse * (center->GetWorldPosition() - portal->GetWorldPosition());
	// Taking away the turned offset of the centre locator makes that locator, not the portal's
	// origin, land on the destination. The wobble is then added along the portal's own y axis.
	Point3D q = remote.GetTranslation() - remote * e;
	// A destination far across the world, or a wide wobble, could aim past the world's range, where no saved game
	// may hold the portal.
	remote.SetTranslation(ClampToWorldRange(Point3D(q.x, q.y + s, q.z)));

	portal->SetRemoteTransform(remote);
	// Read from right to left: world space into portal space, through the remote transform, and
	// back out to world space.
	SetTransitTransform(portal->GetWorldTransform() * remote * inverse);
}

void PortalController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	// The period goes out before the time, because Unpack folds the time into whatever period is
	// set when it reads it.
	data << kParameterChunk << wobbleAmplitude << wobblePeriod;
	data << kStateChunk << wobbleTime;
	data.WriteTerminator();
}

bool PortalController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kPortalChunks, [this](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		if (header.type == kParameterChunk.type)
		{
			float amplitude, period;
			chunk >> amplitude >> period;
			// Both values are checked before either is stored, so a bad period does not leave a
			// new amplitude behind.
			if ((!kAmplitudeRange.Read(amplitude, &amplitude)) || (!kPeriodRange.Read(period, &period))) return (false);
			wobbleAmplitude = amplitude;
			wobblePeriod = period;
			return (true);
		}

		// Whatever is not the parameter chunk is read as the time, so a new entry in kPortalChunks
		// needs its own branch above.
		float time;
		chunk >> time;
		if (!InWorldRange(time)) return (false);
		SetWobbleTime(time);
		return (true);
	}));
}

int32 PortalController::GetSettingCount() const
{
	return (2);
}

Setting *PortalController::GetSetting(int32 index) const
{
	switch (index)
	{
		case 0: return (Scenery::NewNumberSetting(kControllerPortal, kSettingAmplitude, wobbleAmplitude));
		// The period is edited in seconds and kept in ms: 6250 shows as 6.25, and SetSetting
		// multiplies it back.
		case 1: return (Scenery::NewNumberSetting(kControllerPortal, kSettingTime, wobblePeriod * 0.001F));
	}

	return (nullptr);
}

void PortalController::SetSetting(const Setting *setting)
{
	float number;
	if (!Scenery::ReadNumberSetting(setting, &number)) return;

	if (setting->GetSettingIdentifier() == kSettingAmplitude) wobbleAmplitude = kAmplitudeRange.Clamp(number);
	else if (setting->GetSettingIdentifier() == kSettingTime) wobblePeriod = kPeriodRange.Clamp(number * 1000.0F);
}
