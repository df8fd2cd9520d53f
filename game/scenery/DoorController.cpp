/*
 * Moves a door between an open and a closed marker, by way of a shaft marker if there is one, and
 * disables its zone's portals while it is closed if so flagged. Preprocess finds the markers and
 * the door's offset from them; Move then advances legPosition along the current leg each frame,
 * and the state says which leg and direction. The server decides on opening and closing and sends
 * messages, and ReceiveMessage changes the state from them. Saved doors come back through Unpack,
 * which must run before Preprocess for the restored state to be kept.
 */
#include "game/scenery/DoorController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "effects/C4Sound.h"
#include "network/C4Compression.h"
#include "world/C4Packing.h"
#include "world/C4Portal.h"
#include "world/C4Zone.h"

#include "game/scenery/ScenerySupport.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	// state, initial state, open time, open speed, close speed, offset, leg position, close countdown
	constexpr ChunkLayout kDataChunk = {'data', 40};
	constexpr ChunkLayout kFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kOpenSoundChunk = {'open', kChunkSizeVariable};
	constexpr ChunkLayout kCloseSoundChunk = {'clos', kChunkSizeVariable};
	constexpr ChunkLayout kMoveSoundChunk = {'move', kChunkSizeVariable};
	// UnpackChunkList is given this table, so a new chunk needs an entry here as well as its own
	// reading in Unpack.
	constexpr ChunkLayout kDoorChunks[] = {kDataChunk, kFlagsChunk, kOpenSoundChunk, kCloseSoundChunk, kMoveSoundChunk};

	constexpr Type kSettingInitiallyOpen = 'INOP';
	constexpr Type kSettingBlock = 'BLCK';
	constexpr Type kSettingSecret = 'SCRT';
	constexpr Type kSettingOpenTime = 'OTIM';
	constexpr Type kSettingOpenSpeed = 'OSPD';
	constexpr Type kSettingCloseSpeed = 'CSPD';
	constexpr Type kSettingOpenSound = 'OPEN';
	constexpr Type kSettingCloseSound = 'CLOS';
	constexpr Type kSettingMoveSound = 'MOVE';

	constexpr float kMoveSoundRange = 256.0F;
	constexpr float kArrivalSoundRange = 400.0F;
	constexpr float kMinLegLength = 1.0e-6F;

	// Speeds in distance per ms: what the slowest typed speed stores, up to the world's range.
	constexpr Scenery::FieldRange kSpeedRange = {DoorController::kMinSpeed * 0.001F, kMaxWorldValue};

	// An open time in ms, either way from 0: one whose milliseconds fit an int32, and from which a frame's countdown
	// cannot step out of one.
	constexpr int32 kMaxOpenTime = static_cast<int32>(DoorController::kMaxTimeSeconds) * 1000;

	int32 ClampOpenTime(int32 time)
	{
		return (std::clamp(time, -kMaxOpenTime, kMaxOpenTime));
	}

	bool ValidState(int32 state)
	{
		// This relies on the order of the states, with kDoorClosedUnblocked first and
		// kDoorShaftClosing last. Other code relies on it too: from kDoorOpening on the door is
		// moving, and from kDoorShaftOpening on it is on the shaft leg.
		return ((state >= kDoorClosedUnblocked) && (state <= kDoorShaftClosing));
	}

	void SetFlag(uint32 *flags, uint32 flag, bool on)
	{
		*flags = (on) ? (*flags | flag) : (*flags & ~flag);
	}
}

DoorStateMessage::DoorStateMessage(int32 index) : ControllerMessage(kDoorMessageState, index)
{
}

DoorStateMessage::DoorStateMessage(int32 index, int32 state, float position) : ControllerMessage(kDoorMessageState, index), doorState(state), legPosition(position)
{
}

DoorStateMessage::~DoorStateMessage() = default;

void DoorStateMessage::Compress(Compressor& data) const
{
	// The state goes as one byte, so kDoorClosedUnblocked travels as 0xFF and Decompress has to
	// map it back. A new state must fit the byte and stay clear of that value.
	data << static_cast<uint8>(doorState) << legPosition;
}

bool DoorStateMessage::Decompress(Decompressor& data)
{
	uint8 state;
	data >> state >> legPosition;
	doorState = (state == 0xFF) ? int32(kDoorClosedUnblocked) : int32(state);
	// The values come from the network, so a state outside the enumeration or a position outside 0
	// to 1 rejects the message. Whether this door can be in the state is checked later, by
	// CanBeIn.
	return ((!data.Failed()) && (ValidState(doorState)) && (InWorldRange(legPosition)) && (legPosition >= 0.0F) && (legPosition <= 1.0F));
}

DoorController::DoorController() : Controller(kControllerDoor)
{
}

DoorController::~DoorController()
{
	// The moving sound hangs on the target's parent node, not on the door, so it would outlast the
	// controller if it were not deleted here.
	delete moveSound.GetTarget();
}

Controller *DoorController::Construct()
{
	return (new (std::nothrow) DoorController);
}

bool DoorController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeGeneric));
}

ControllerMessage *DoorController::ConstructMessage(ControllerMessageType type) const
{
	switch (type)
	{
		case kDoorMessageOpen:
		case kDoorMessageClose: return (new ControllerMessage(type, GetControllerIndex()));
		// Made without values for an arriving message; Decompress fills them in.
		case kDoorMessageState: return (new DoorStateMessage(GetControllerIndex()));
	}

	return (Controller::ConstructMessage(type));
}

void DoorController::ReceiveMessage(const ControllerMessage *message)
{
	// An inert door has nowhere to go.
	if ((doorState == kDoorInert) && (message->GetControllerMessageType() <= kDoorMessageState))
	{
		if ((!openNode.GetTarget()) || (!closeNode.GetTarget())) return;
	}

	switch (message->GetControllerMessageType())
	{
		case kDoorMessageOpen:

			// A closed door starts its sound and opens its portals before it moves, so the view
			// through the gap is there from the first frame. A closing door turns round where it
			// is: legPosition is kept and the sound goes on. In other states the message changes
			// nothing.
			if (doorState == kDoorClosed)
			{
				StartMoveSound();
				SetPortalsOpen(true);
				doorState = (shaftNode.GetTarget()) ? kDoorShaftOpening : kDoorOpening;
			}
			else if (doorState == kDoorClosing) doorState = kDoorOpening;
			else if (doorState == kDoorShaftClosing) doorState = kDoorShaftOpening;
			break;

		case kDoorMessageClose:

			// The portals stay enabled while the door closes; ArriveClosed disables them when it
			// is shut.
			if (doorState == kDoorOpen)
			{
				StartMoveSound();
				doorState = kDoorClosing;
			}
			else if (doorState == kDoorOpening) doorState = kDoorClosing;
			else if (doorState == kDoorShaftOpening) doorState = kDoorShaftClosing;
			break;

		case kDoorMessageState:
		{
			const DoorStateMessage *m = static_cast<const DoorStateMessage *>(message);
			// A state this door cannot take, such as a shaft leg without a shaft, is dropped whole
			// and leaves the position as it was.
			if (!CanBeIn(m->GetDoorState())) break;

			doorState = m->GetDoorState();
			legPosition = m->GetLegPosition();

			const Node *open = openNode;
			const Node *closed = closeNode;
			// A door at rest is moved here, since Move places no door in these states, and only if
			// it did not start out there. A moving door needs no placing: the next Move does it
			// from legPosition.
			if ((doorState == kDoorOpen) && (initialState != kDoorOpen) && (open)) PlaceDoorAt(open->GetWorldPosition() + doorOffset);
			else if ((doorState == kDoorClosed) && (initialState != kDoorClosed) && (closed)) PlaceDoorAt(closed->GetWorldPosition() + doorOffset);
			else if (doorState >= kDoorOpening) StartMoveSound();

			SetPortalsOpen(doorState != kDoorClosed);
			break;
		}

		default:

			Controller::ReceiveMessage(message);
			break;
	}
}

void DoorController::SendInitialStateMessages(Player *player) const
{
	// Gives a player the door's present state and leg position, because the open and close
	// messages sent earlier led to them.
	player->SendMessage(DoorStateMessage(GetControllerIndex(), doorState, legPosition));
}

void DoorController::Preprocess()
{
	Controller::Preprocess();

	Node *target = GetTargetNode();
	if (!target) return;

	openNode = target->GetConnectedNode(kConnectorDoorOpen);
	closeNode = target->GetConnectedNode(kConnectorDoorClosed);
	shaftNode = target->GetConnectedNode(kConnectorDoorShaft);

	// Marking and the secret properties come before the check for the markers, so an inert door
	// gets them too.
	Scenery::MarkMovingGeometry(target);
	if (doorFlags & kDoorSecret)
	{
		for (Node *node = target->GetFirstSubnode(); node; node = node->GetNextNode(target))
		{
			if (node->GetNodeType() != kNodeGeometry) continue;

			// A second Preprocess finds the property already there; one the node refuses is not kept.
			const SecretDoorProperty *existing = static_cast<const SecretDoorProperty *>(node->GetProperty(kPropertySecretDoor));
			if ((existing) && (existing->GetController() == this)) continue;

			SecretDoorProperty *property = new (std::nothrow) SecretDoorProperty(this);
			if ((property) && (!node->AddProperty(property))) delete property;
		}
	}

	const Node *open = openNode;
	const Node *closed = closeNode;
	const Node *shaft = shaftNode;
	if ((!open) || (!closed))
	{
		// Without both ends there is no path. The state stays inert, and ReceiveMessage and Move
		// leave such a door alone.
		doorState = kDoorInert;
		return;
	}

	if (shaft)
	{
		// With a shaft the main leg runs from open to shaft and the second from shaft to closed;
		// without one the main leg covers the whole way. Advance divides by these lengths to turn
		// a speed into a share of the leg.
		mainLegLength = Magnitude(open->GetWorldPosition() - shaft->GetWorldPosition());
		shaftLegLength = Magnitude(shaft->GetWorldPosition() - closed->GetWorldPosition());
	}
	else mainLegLength = Magnitude(open->GetWorldPosition() - closed->GetWorldPosition());

	// A door restored from a save is past kDoorInert and keeps its saved offset and position.
	// Measuring the offset again would be wrong for it, since the door may stand halfway along a
	// leg.
	if (doorState == kDoorInert)
	{
		if (initialState == kDoorOpen)
		{
			// The offset is taken from the marker where the door starts, so it need not stand
			// exactly on it. With the door at x 12 and the marker at x 10, the offset of 2 is
			// added to every later position.
			doorOffset = Scenery::OffsetInRange(target->GetWorldPosition() - open->GetWorldPosition());
			doorState = kDoorOpen;
			legPosition = 1.0F;
		}
		else
		{
			doorOffset = Scenery::OffsetInRange(target->GetWorldPosition() - closed->GetWorldPosition());
			// An intermediate state: the first Move disables the portals and makes it kDoorClosed.
			// Until then an open message has no effect.
			doorState = kDoorClosedUnblocked;
		}
	}

	LeaveMissingShaft();
	// The sound source is not saved, so a door restored in motion has to start it again.
	if (doorState >= kDoorOpening) StartMoveSound();
}

bool DoorController::CanBeIn(int32 state) const
{
	if (state == kDoorInert) return (false);
	return ((state < kDoorShaftOpening) || (shaftNode.GetTarget() != nullptr));
}

void DoorController::LeaveMissingShaft()
{
	// A save holds no connections: one made while the door had a shaft may come back to a door without one. The
	// door goes on along its main leg from the closed end, as it would after the shaft leg.
	if ((doorState < kDoorShaftOpening) || (shaftNode.GetTarget())) return;

	doorState = (doorState == kDoorShaftOpening) ? kDoorOpening : kDoorClosing;
	legPosition = 0.0F;
}

float DoorController::Advance(float position, float dt, float speed, float length, float direction)
{
	// With markers in the same place the leg is finished at once, in either direction, instead of
	// dividing by zero. Written with a negation, the test catches a NaN length as well.
	if (!(length > kMinLegLength)) return ((direction > 0.0F) ? 1.0F : 0.0F);
	// At position 0.25 a frame of 16 ms with speed 0.002 covers 0.032; on a leg 4 long that is
	// 0.008, giving 0.258 when opening and 0.242 when closing. The result may pass 0 or 1, and the
	// callers deal with that.
	return (position + direction * dt * speed / length);
}

void DoorController::Move()
{
	const Node *open = openNode;
	const Node *closed = closeNode;
	if ((doorState != kDoorInert) && ((!open) || (!closed))) return;

	// Run each frame before the state is used, so the shaft moves below can count on a shaft node.
	LeaveMissingShaft();
	float dt = TheTimeMgr->GetFloatDeltaTime();

	switch (doorState)
	{
		case kDoorClosedUnblocked:

			SetPortalsOpen(false);
			doorState = kDoorClosed;
			legPosition = 0.0F;
			break;

		case kDoorOpen: CountDownToClose(); break;
		case kDoorOpening: MoveOpening(dt); break;
		case kDoorClosing: MoveClosing(dt); break;
		case kDoorShaftOpening: MoveShaftOpening(dt); break;
		case kDoorShaftClosing: MoveShaftClosing(dt); break;
	}
}

void DoorController::CountDownToClose()
{
	// A countdown of 0 means the door stays open until it is told to close, which is what an open
	// time of 0 gives.
	if ((!Game::Deciding()) || (closeCountdown == 0)) return;

	// Once out it is held at -1, "close now", the value a saved game gives it back as.
	closeCountdown -= TheTimeMgr->GetDeltaTime();
	if (closeCountdown <= 0)
	{
		// It must not be left at 0: a countdown of 16 after a frame of 16 ms would then read as
		// "stay open".
		closeCountdown = -1;
		Game::SendToAll(ControllerMessage(kDoorMessageClose, GetControllerIndex()));
	}
}

const Node *DoorController::GetMainLegEnd() const
{
	const Node *shaft = shaftNode;
	// The position 0 of the main leg: the shaft marker if there is one, else the closed marker.
	return ((shaft) ? shaft : closeNode.GetTarget());
}

void DoorController::MoveOpening(float dt)
{
	float t = Advance(legPosition, dt, openSpeed, mainLegLength, 1.0F);
	if (t >= 1.0F)
	{
		// An overshoot is cut, so the door stops exactly at its open place. The countdown starts
		// now, not when the opening began.
		t = 1.0F;
		doorState = kDoorOpen;
		closeCountdown = OpenCountdown();
		Arrive(openNode, openSoundName);
	}

	legPosition = t;
	PlaceDoor(openNode, GetMainLegEnd(), t);
}

void DoorController::MoveClosing(float dt)
{
	float t = Advance(legPosition, dt, closeSpeed, mainLegLength, -1.0F);
	const Node *shaft = shaftNode;
	// With a shaft the end of the main leg is not the closed place, so there is no arrival: no
	// sound, and the portals stay enabled. What the frame moved beyond the leg's end is dropped.
	if ((t <= 0.0F) && (shaft))
	{
		// On to the shaft leg, from its far end.
		legPosition = 1.0F;
		doorState = kDoorShaftClosing;
		PlaceDoorAt(shaft->GetWorldPosition() + doorOffset);
		return;
	}

	if (t <= 0.0F)
	{
		t = 0.0F;
		ArriveClosed();
	}

	legPosition = t;
	PlaceDoor(openNode, GetMainLegEnd(), t);
}

void DoorController::MoveShaftOpening(float dt)
{
	float t = Advance(legPosition, dt, openSpeed, shaftLegLength, 1.0F);
	const Node *shaft = shaftNode;
	if (t >= 1.0F)
	{
		// On to the main leg, from its closed end.
		legPosition = 0.0F;
		doorState = kDoorOpening;
		PlaceDoorAt(shaft->GetWorldPosition() + doorOffset);
		return;
	}

	legPosition = t;
	// The shaft marker is position 1 and the closed marker 0, so on both legs legPosition grows
	// towards open and a reversal needs no conversion.
	PlaceDoor(shaft, closeNode, t);
}

void DoorController::MoveShaftClosing(float dt)
{
	float t = Advance(legPosition, dt, closeSpeed, shaftLegLength, -1.0F);
	if (t <= 0.0F)
	{
		t = 0.0F;
		ArriveClosed();
	}

	legPosition = t;
	PlaceDoor(shaftNode, closeNode, t);
}

void DoorController::ArriveClosed()
{
	// The one place where a moving door becomes closed, shared by doors with and without a shaft,
	// so portals and sound are handled alike for both.
	doorState = kDoorClosed;
	SetPortalsOpen(false);
	Arrive(closeNode, closeSoundName);
}

void DoorController::Activate(Node *, Node *)
{
	// Decided on the server only: a client's own open would stay on that client.
	if (!Game::Deciding()) return;

	// Using an open door starts its open time over. A closed or closing door is asked to open
	// through a message to all, and one already opening is left alone.
	if (doorState == kDoorOpen) closeCountdown = OpenCountdown();
	else if ((doorState == kDoorClosed) || (doorState == kDoorClosing) || (doorState == kDoorShaftClosing)) Game::SendToAll(ControllerMessage(kDoorMessageOpen, GetControllerIndex()));
}

int32 DoorController::OpenCountdown() const
{
	// A negative open time has run out already: "close now", as a saved game gives such a countdown back.
	return ((openTime < 0) ? -1 : openTime);
}

void DoorController::SetPortalsOpen(bool open)
{
	const Node *target = GetTargetNode();
	Zone *zone = (target) ? target->GetOwningZone() : nullptr;
	// Without kDoorBlockPortals the door leaves the portals as they are, whatever its state.
	if ((!(doorFlags & kDoorBlockPortals)) || (!zone)) return;

	// Every portal in the list of the zone that owns the door is switched, not just the nearest,
	// so a blocking door belongs in a zone whose portals it may all close.
	for (Portal *portal = zone->GetFirstPortal(); portal; portal = portal->GetNextPortal())
	{
		uint32 flags = portal->GetNodeFlags();
		portal->SetNodeFlags((open) ? (flags & ~kNodeDisabled) : (flags | kNodeDisabled));
	}

	zone->InvalidateLightRegions();
}

void DoorController::StartMoveSound()
{
	Node *target = GetTargetNode();
	Node *parent = (target) ? target->GetSuperNode() : nullptr;
	const Node *open = openNode;
	const Node *closed = closeNode;
	// A door that already has its moving sound keeps it, so a reversal or a repeated state message
	// does not add a second one.
	if ((moveSoundName.empty()) || (moveSound.GetTarget()) || (!parent) || (!open) || (!closed)) return;

	OmniSource *source = new (std::nothrow) OmniSource(moveSoundName.c_str(), kMoveSoundRange, true);
	if (!source) return;

	// The source is left out of saves; Preprocess makes it again for a door that was moving.
	source->SetNodeFlags(source->GetNodeFlags() | kNodeNonpersistent);
	Point3D middle = open->GetWorldPosition() + (closed->GetWorldPosition() - open->GetWorldPosition()) * 0.5F;
	// The sound stays midway between the two end markers while the door moves. That point is in
	// world space and has to be brought into the parent's.
	source->SetNodePosition(parent->GetInverseWorldTransform() * middle);
	moveSound = source;
	parent->AppendNewSubnode(source);
}

void DoorController::Arrive(Node *connector, const std::string& soundName)
{
	if ((connector) && (!soundName.empty()))
	{
		OmniSource *source = new (std::nothrow) OmniSource(soundName.c_str(), kArrivalSoundRange, false);
		if (source) connector->AppendNewSubnode(source);
	}

	// The moving sound ends on every arrival, even if the door has no arrival sound. Deleting a
	// null target does nothing, and the link is cleared so that StartMoveSound can make a new
	// source.
	delete moveSound.GetTarget();
	moveSound = nullptr;

	if (Node *target = GetTargetNode()) target->StopMotion();
}

void DoorController::PlaceDoor(const Node *a, const Node *b, float t)
{
	if ((!a) || (!b)) return;
	// Position 1 is at a and 0 at b: with a at x 10, b at x 2 and t 0.25 the point is 2.5 + 1.5 =
	// 4, before the offset.
	PlaceDoorAt(Point3D(a->GetWorldPosition() * t + b->GetWorldPosition() * (1.0F - t)) + doorOffset);
}

void DoorController::PlaceDoorAt(const Point3D& worldPosition)
{
	Node *target = GetTargetNode();
	if (!target) return;

	const Node *parent = target->GetSuperNode();
	// A marker and the offset each lie in the world; their sum may not, nor the position in the parent's space.
	Point3D position = ClampToWorldRange(worldPosition);
	Scenery::PlaceNode(target, (parent) ? parent->GetInverseWorldTransform() * position : position);
}

void DoorController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	// Unpack reads these in the same order, and their size must match kDataChunk: three int32 are
	// 12 bytes, two speeds 8, the offset 12, the position 4 and the countdown 4, together 40.
	data << kDataChunk << doorState << initialState << openTime << openSpeed << closeSpeed << doorOffset << legPosition << closeCountdown;
	data << kFlagsChunk << doorFlags;

	const std::pair<const ChunkLayout *, const std::string *> names[] = {{&kOpenSoundChunk, &openSoundName}, {&kCloseSoundChunk, &closeSoundName}, {&kMoveSoundChunk, &moveSoundName}};
	for (const auto& name : names)
	{
		// A sound without a name writes no chunk, so reading it back leaves that name as the new
		// controller had it.
		if (name.second->empty()) continue;

		uint32 chunk = data.BeginChunk(name.first->type);
		data.WriteString(name.second->c_str());
		data.EndChunk(chunk);
	}

	data.WriteTerminator();
}

bool DoorController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kDoorChunks, [this](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		switch (header.type)
		{
			case kDataChunk.type:
			{
				int32 state, initial, time, countdown;
				float open, close, position;
				Vector3D offset;
				// Read into locals first, so a chunk that fails a check below changes none of the
				// door's values.
				chunk >> state >> initial >> time >> open >> close >> offset >> position >> countdown;

				// A restored door must be one this door can be in.
				if ((!ValidState(state)) || ((initial != kDoorOpen) && (initial != kDoorClosed))) return (false);
				// The comparison is negated so that NaN fails too, along with zero and negative
				// speeds.
				if ((!(open > 0.0F)) || (!(close > 0.0F)) || (!kSpeedRange.Read(open, &open)) || (!kSpeedRange.Read(close, &close))) return (false);
				if ((!InWorldRange(position)) || (!InWorldRange(offset)) || (position < 0.0F) || (position > 1.0F)) return (false);

				doorState = state;
				initialState = initial;
				openTime = ClampOpenTime(time);
				openSpeed = open;
				closeSpeed = close;
				doorOffset = offset;
				legPosition = position;
				// A countdown that ran out has sent its close; any such value still means "close now".
				closeCountdown = (countdown < 0) ? -1 : countdown;
				return (true);
			}

			case kFlagsChunk.type:

				chunk >> doorFlags;
				// Keeps the two known flags and drops any other bit a save may hold.
				doorFlags &= kDoorBlockPortals | kDoorSecret;
				return (true);
		}

		std::string name;
		// The data and flags chunks have returned by now, so this is one of the three sound names.
		// One that is too long, followed by further bytes or not a valid resource name fails the
		// whole read.
		if ((!chunk.ReadString(&name, kMaxSoundNameLength)) || (chunk.GetRemaining() != 0) || (!ResourceSetting::ValidName(name.c_str()))) return (false);
		if (header.type == kOpenSoundChunk.type) openSoundName = name;
		else if (header.type == kCloseSoundChunk.type) closeSoundName = name;
		else moveSoundName = name;
		return (true);
	}));
}

int32 DoorController::GetSettingCount() const
{
	return (kSettingCount);
}

Setting *DoorController::GetSetting(int32 index) const
{
	auto title = [](Type identifier) { return (Scenery::SettingTitle(kControllerDoor, identifier)); };
	auto sound = [&title](Type identifier, const std::string& name, Type picker)
	{
		return (new (std::nothrow) ResourceSetting(identifier, name.c_str(), title(identifier), title(picker), &SoundResource::descriptor, nullptr));
	};

	switch (index)
	{
		case 0: return (new (std::nothrow) BooleanSetting(kSettingInitiallyOpen, initialState == kDoorOpen, title(kSettingInitiallyOpen)));
		case 1: return (new (std::nothrow) BooleanSetting(kSettingBlock, (doorFlags & kDoorBlockPortals) != 0, title(kSettingBlock)));
		case 2: return (new (std::nothrow) BooleanSetting(kSettingSecret, (doorFlags & kDoorSecret) != 0, title(kSettingSecret)));
		// Times and speeds are kept per millisecond but shown per second: an open time of 2500
		// shows as 2.5, and a speed of 0.002 as 2. SetSetting converts them back.
		case 3: return (Scenery::NewNumberSetting(kControllerDoor, kSettingOpenTime, static_cast<float>(openTime) * 0.001F));
		case 4: return (Scenery::NewNumberSetting(kControllerDoor, kSettingOpenSpeed, openSpeed * 1000.0F));
		case 5: return (Scenery::NewNumberSetting(kControllerDoor, kSettingCloseSpeed, closeSpeed * 1000.0F));
		case 6: return (sound(kSettingOpenSound, openSoundName, 'OSND'));
		case 7: return (sound(kSettingCloseSound, closeSoundName, 'CSND'));
		case 8: return (sound(kSettingMoveSound, moveSoundName, 'MSND'));
	}

	return (nullptr);
}

void DoorController::SetSetting(const Setting *setting)
{
	if (!setting) return;

	float number;
	bool on;
	Type identifier = setting->GetSettingIdentifier();
	switch (identifier)
	{
		case kSettingInitiallyOpen:

			// This changes the starting state alone; the door takes it in Preprocess, and only
			// while it is still inert.
			if (Scenery::ReadBooleanSetting(setting, &on)) initialState = (on) ? kDoorOpen : kDoorClosed;
			break;

		case kSettingBlock:

			if (Scenery::ReadBooleanSetting(setting, &on)) SetFlag(&doorFlags, kDoorBlockPortals, on);
			break;

		case kSettingSecret:

			if (Scenery::ReadBooleanSetting(setting, &on)) SetFlag(&doorFlags, kDoorSecret, on);
			break;

		case kSettingOpenTime:

			// Rounded to the nearest ms and held to a range whose milliseconds fit an int32. A negative time keeps the
			// door open for no time at all: it closes as soon as it is open.
			if (Scenery::ReadNumberSetting(setting, &number)) openTime = ClampOpenTime(static_cast<int32>(std::floor(std::fmin(std::fmax(number, -kMaxTimeSeconds), kMaxTimeSeconds) * 1000.0F + 0.5F)));
			break;

		case kSettingOpenSpeed:
		case kSettingCloseSpeed:

			if (Scenery::ReadNumberSetting(setting, &number))
			{
				// Zero, negative or tiny speeds are raised to the range's lower end, so a door
				// that is told to move does get to its end.
				float speed = kSpeedRange.Clamp(number * 0.001F);
				if (identifier == kSettingOpenSpeed) openSpeed = speed;
				else closeSpeed = speed;
			}

			break;

		case kSettingOpenSound:
		case kSettingCloseSound:
		case kSettingMoveSound:
		{
			// The cast below holds for resource settings alone, so any other type is turned away
			// first. An invalid name leaves the old sound in place.
			if (setting->GetSettingType() != kSettingResource) break;

			const char *name = static_cast<const ResourceSetting *>(setting)->GetResourceName();
			if (!ResourceSetting::ValidName(name)) break;

			if (identifier == kSettingOpenSound) openSoundName = name;
			else if (identifier == kSettingCloseSound) closeSoundName = name;
			else moveSoundName = name;
			break;
		}
	}
}

SecretDoorProperty::SecretDoorProperty(DoorController *controller) : Property(kPropertySecretDoor), controllerLink(controller)
{
	// The property is not saved with its node, because Preprocess adds it again for the controller
	// that is there after loading.
	SetPropertyFlags(kPropertyNonpersistent);
}

SecretDoorProperty::~SecretDoorProperty() = default;
