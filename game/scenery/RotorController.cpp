/*
 * Turns a node about an axis through a centre point, either endlessly or back and forth between
 * two limit angles. Preprocess saves the node's home transform and finds centre and axis; Move
 * then advances the angle each frame, and SetRotorAngle places the node by turning the home
 * transform. The two script functions do not touch the rotor: they send messages, and
 * ReceiveMessage makes the change. Angles are in turns and speeds in turns per ms, while settings
 * show turns per second. The flags shared by these methods decide whether the rotor runs, which
 * way, and whether it is limited.
 */
#include "game/scenery/RotorController.h"

#include <cmath>
#include <new>

#include "core/C4Text.h"
#include "core/C4Time.h"
#include "network/C4Compression.h"
#include "world/C4Method.h"
#include "world/C4Packing.h"

#include "game/scenery/ScenerySupport.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	// Chunk sizes are in bytes and have to match what Pack writes: four floats make the 16 of the
	// state chunk.
	constexpr ChunkLayout kFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kStateChunk = {'stat', 16};          // angle, speed, target speed, speed rate
	constexpr ChunkLayout kTransformChunk = {'xfrm', Scenery::kPackedTransformSize};
	constexpr ChunkLayout kAngleChunk = {'angl', 8};           // the two limit angles
	constexpr ChunkLayout kRotorChunks[] = {kFlagsChunk, kStateChunk, kTransformChunk, kAngleChunk};

	constexpr Type kSettingSpeed = 'SPED';
	constexpr Type kSettingRestricted = 'RSTC';
	constexpr Type kSettingAngle1 = 'ANG1';
	constexpr Type kSettingAngle2 = 'ANG2';
	constexpr Type kSettingDisabled = 'DSAB';
	constexpr Type kSettingReversed = 'RVRS';
	constexpr Type kSettingTime = 'TIME';

	// Speeds in turns per ms, limit angles in turns and a script's change time in seconds.
	constexpr Scenery::FieldRange kSpeedRange = Scenery::kWorldRange;
	constexpr Scenery::FieldRange kAngleRange = Scenery::kWorldRange;
	constexpr Scenery::FieldRange kTimeRange = Scenery::kWorldRange;

	// The only states a message or a script may set; restriction and the saved transform are the rotor's own.
	constexpr uint32 kRotorMessageFlags = kRotorDisabled | kRotorReversed;

	// The function's type is part of the lookup, so the same setting can carry a different title
	// under each function.
	const char *FunctionTitle(Type function, Type identifier)
	{
		return (Game::GetString(StringID('CTRL', kControllerRotor, function, identifier)));
	}

	void SetFlag(uint32 *flags, uint32 flag, bool on)
	{
		*flags = (on) ? (*flags | flag) : (*flags & ~flag);
	}

	// The rotor a script addresses; null for a controller of another type.
	RotorController *AddressedRotor(Controller *controller)
	{
		return (((controller) && (controller->GetControllerType() == kControllerRotor)) ? static_cast<RotorController *>(controller) : nullptr);
	}
}

// The blank form, for ConstructMessage; Decompress fills in the values.
RotorSpeedMessage::RotorSpeedMessage(int32 index) : ControllerMessage(kRotorMessageSpeed, index)
{
}

RotorSpeedMessage::RotorSpeedMessage(int32 index, float angle, float speed, float time) : ControllerMessage(kRotorMessageSpeed, index), rotorAngle(angle), rotorSpeed(speed), changeTime(time)
{
}

RotorSpeedMessage::~RotorSpeedMessage() = default;

void RotorSpeedMessage::Compress(Compressor& data) const
{
	data << rotorAngle << rotorSpeed << changeTime;
}

bool RotorSpeedMessage::Decompress(Decompressor& data)
{
	data >> rotorAngle >> rotorSpeed >> changeTime;
	return ((!data.Failed()) && (InWorldRange(rotorAngle, rotorSpeed, changeTime)));
}

RotorStateMessage::RotorStateMessage(int32 index) : ControllerMessage(kRotorMessageState, index)
{
}

RotorStateMessage::RotorStateMessage(int32 index, float angle, float speed, uint32 flags) : ControllerMessage(kRotorMessageState, index), rotorAngle(angle), rotorSpeed(speed), rotorFlags(flags)
{
}

RotorStateMessage::~RotorStateMessage() = default;

void RotorStateMessage::Compress(Compressor& data) const
{
	data << rotorAngle << rotorSpeed << rotorFlags;
}

bool RotorStateMessage::Decompress(Decompressor& data)
{
	data >> rotorAngle >> rotorSpeed >> rotorFlags;
	// The flags are not checked here, since ReceiveMessage masks them before use.
	return ((!data.Failed()) && (InWorldRange(rotorAngle, rotorSpeed)));
}

RotorController::RotorController() : Controller(kControllerRotor)
{
}

// A copy starts afresh. Its initialized flag is cleared, so its own Preprocess saves the copy's
// transform as home. The angle and a running speed change are not copied; instead the copy takes
// the speed the change was heading for. A rotor halfway from 0 to 0.001 gives a copy that turns at
// 0.001.
RotorController::RotorController(const RotorController& rotor) : Controller(rotor), rotorFlags(rotor.rotorFlags & ~kRotorInitialized), rotorSpeed((rotor.speedRate != 0.0F) ? rotor.targetSpeed : rotor.rotorSpeed), limitAngle1(rotor.limitAngle1), limitAngle2(rotor.limitAngle2)
{
}

RotorController::~RotorController() = default;

Controller *RotorController::Construct()
{
	return (new (std::nothrow) RotorController);
}

Controller *RotorController::Replicate() const
{
	return (new (std::nothrow) RotorController(*this));
}

ControllerMessage *RotorController::ConstructMessage(ControllerMessageType type) const
{
	switch (type)
	{
		case kRotorMessageSpeed: return (new RotorSpeedMessage(GetControllerIndex()));
		case kRotorMessageState: return (new RotorStateMessage(GetControllerIndex()));
	}

	return (Controller::ConstructMessage(type));
}

void RotorController::ReceiveMessage(const ControllerMessage *message)
{
	switch (message->GetControllerMessageType())
	{
		case kRotorMessageSpeed:
		{
			// The angle is placed at once: a rotor at rest does not move to it by itself.
			const RotorSpeedMessage *m = static_cast<const RotorSpeedMessage *>(message);
			SetRotorAngle(m->GetAngle());

			// A time so short that the rate overflows is a change at once.
			float rate = (m->GetTime() > 0.0F) ? (m->GetSpeed() - rotorSpeed) * 0.001F / m->GetTime() : 0.0F;
			if ((m->GetTime() > 0.0F) && (InWorldRange(rate)))
			{
				// Move ends the change at this target. The target counts only while the rate is
				// nonzero, so the immediate branch below can leave it as it was.
				targetSpeed = m->GetSpeed();
				speedRate = rate;
			}
			else
			{
				rotorSpeed = m->GetSpeed();
				speedRate = 0.0F;
			}

			break;
		}

		case kRotorMessageState:
		{
			const RotorStateMessage *m = static_cast<const RotorStateMessage *>(message);
			SetRotorAngle(m->GetAngle());
			rotorSpeed = m->GetSpeed();
			// The received flags replace the disabled and reversed bits, so a bit that is clear in
			// the message is cleared here too. The rotor becomes restricted in every case, and its
			// own initialized bit is kept because the home transform is still the saved one.
			rotorFlags = (m->GetFlags() & kRotorMessageFlags) | kRotorRestricted | (rotorFlags & kRotorInitialized);
			break;
		}

		default:

			Controller::ReceiveMessage(message);
			break;
	}
}

void RotorController::SendInitialStateMessages(Player *player) const
{
	int32 index = GetControllerIndex();
	// Sent only for a restricted rotor, since receiving a state message makes a rotor restricted.
	if (rotorFlags & kRotorRestricted) player->SendMessage(RotorStateMessage(index, rotorAngle, rotorSpeed, rotorFlags & kRotorMessageFlags));

	// During a speed change: the speed now, then the rest of the change over the time it still takes.
	player->SendMessage(RotorSpeedMessage(index, rotorAngle, rotorSpeed, 0.0F));
	if (speedRate != 0.0F)
	{
		// The rate is per ms, so the quotient is in ms and is turned into seconds. At speed 0.0005
		// with target 0.001 and rate 0.0000005, 1000 ms are left, sent as 1 second.
		float remainingSeconds = (targetSpeed - rotorSpeed) / speedRate * 0.001F;
		if (remainingSeconds > 0.0F) player->SendMessage(RotorSpeedMessage(index, rotorAngle, targetSpeed, remainingSeconds));
		else player->SendMessage(RotorSpeedMessage(index, rotorAngle, targetSpeed, 0.0F));
	}
}

void RotorController::Preprocess()
{
	Controller::Preprocess();
	// Without a centre the rotor stays still: Move returns early and SetRotorAngle only records
	// the angle.
	centerNode = nullptr;

	Node *target = GetTargetNode();
	if (!target) return;

	// A rotor restored from a saved game was placed already: it keeps its saved angle.
	bool placed = ((rotorFlags & kRotorInitialized) != 0);
	if (!placed)
	{
		rotorFlags |= kRotorInitialized;
		// The home transform at angle zero. SetRotorAngle builds on it, so it has to be saved
		// before the first call that places the node.
		initialTransform = target->GetNodeTransform();
	}

	Node *center = target->GetConnectedNode(kConnectorRotorCenter);
	if (center)
	{
		centerNode = center;

		// An axis point at the centre gives no direction: the rotor turns about the vertical instead.
		rotationAxis.Set(0.0F, 0.0F, 1.0F);
		const Node *axis = target->GetConnectedNode(kConnectorRotorAxis);
		if (axis)
		{
			Vector3D direction = axis->GetWorldPosition() - center->GetWorldPosition();
			float length = Magnitude(direction);
			// Scaled to length 1, as a rotation axis needs. The direction is fixed here in world
			// space, while the centre's position is read again at each placement.
			if ((InWorldRange(length)) && (length > 1.0e-6F)) rotationAxis = direction * (1.0F / length);
		}

		// A limited rotor that starts at rest waits where its next run begins: a forward run goes
		// from the first limit to the second, a reversed one from the second to the first.
		if ((!placed) && (rotorFlags & kRotorDisabled) && (rotorFlags & kRotorRestricted)) SetRotorAngle((rotorFlags & kRotorReversed) ? limitAngle2 : limitAngle1);
	}

	Scenery::MarkMovingGeometry(target);
}

// Stores the angle and places the node to match. The node is turned from its home transform each
// time, not from its last position, so rounding errors do not build up over many frames.
void RotorController::SetRotorAngle(float angle)
{
	rotorAngle = angle;

	Node *target = GetTargetNode();
	const Node *center = centerNode;
	if ((!target) || (!center)) return;

	const Node *parent = target->GetSuperNode();
	// The node's transform is relative to its parent, so the axis and the centre are brought from
	// world space into the parent's space.
	Transform4D inverse = (parent) ? parent->GetInverseWorldTransform() : Transform4D();

	Matrix3D rotation;
	rotation.SetRotationAboutAxis(angle * K::two_pi, inverse * rotationAxis);
	Point3D c = inverse * center->GetWorldPosition();
	// The translation keeps the centre in place. With the centre at (1, 0, 0) and half a turn
	// about z, the rotation takes it to (-1, 0, 0) and the translation of (2, 0, 0) brings it
	// back.
	Transform4D turn(rotation, c - rotation * Vector3D(c));

	// The turn is on the left because it acts in parent space, after the home transform.
	Scenery::PlaceNode(target, turn * initialTransform);
}

void RotorController::Move()
{
	Node *target = GetTargetNode();
	if ((rotorFlags & kRotorDisabled) || (!centerNode.GetTarget()) || (!target)) return;

	float dt = TheTimeMgr->GetFloatDeltaTime();
	float a;

	// A limited run ends by disabling the rotor and flipping its direction, so the next time it is
	// enabled it goes back the other way. The speed is kept for that run.
	if (rotorFlags & kRotorRestricted)
	{
		if (!(rotorFlags & kRotorReversed))
		{
			a = rotorAngle + rotorSpeed * dt;
			// The sign of the speed tells from which side the limit is reached. At speed 0.001,
			// angle 0.24 and a second limit of 0.25, a 16 ms frame gives 0.256, which is held at
			// 0.25.
			if (((rotorSpeed > 0.0F) && (a > limitAngle2)) || ((rotorSpeed <= 0.0F) && (a < limitAngle2)))
			{
				a = limitAngle2;
				rotorFlags |= kRotorDisabled | kRotorReversed;
				target->StopMotion();
			}
		}
		else
		{
			// The way back subtracts the same speed, so the reversed flag alone sets the direction
			// and the speed never changes sign.
			a = rotorAngle - rotorSpeed * dt;
			if (((rotorSpeed > 0.0F) && (a < limitAngle1)) || ((rotorSpeed <= 0.0F) && (a > limitAngle1)))
			{
				a = limitAngle1;
				rotorFlags = (rotorFlags | kRotorDisabled) & ~kRotorReversed;
				target->StopMotion();
			}
		}
	}
	else
	{
		if (speedRate != 0.0F)
		{
			// The speed is updated before the angle, so this frame already turns at the new speed.
			// A step past the target is cut back to it, and a zero rate marks the change as
			// finished.
			rotorSpeed += speedRate * dt;
			if (((speedRate > 0.0F) && (rotorSpeed > targetSpeed)) || ((speedRate < 0.0F) && (rotorSpeed < targetSpeed)))
			{
				rotorSpeed = targetSpeed;
				speedRate = 0.0F;
			}
		}

		// A remainder, not one step of a turn, so a fast rotor or a long frame cannot run away.
		a = rotorAngle + rotorSpeed * dt;
		// Whole turns do not alter the placement, so dropping them is not visible. The sign stays:
		// 2.25 becomes 0.25 and -1.25 becomes -0.25.
		if ((a > 1.0F) || (a < -1.0F)) a = std::fmod(a, 1.0F);
	}

	SetRotorAngle(a);
}

void RotorController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	data << kFlagsChunk << rotorFlags;
	data << kStateChunk << rotorAngle << rotorSpeed << targetSpeed << speedRate;
	// The home transform has a meaning only once Preprocess has saved it.
	if (rotorFlags & kRotorInitialized)
	{
		data << kTransformChunk;
		Scenery::PackTransform(data, initialTransform);
	}

	// The limits are written only for a restricted rotor, the only kind that reads them while
	// moving.
	if (rotorFlags & kRotorRestricted) data << kAngleChunk << limitAngle1 << limitAngle2;
	data.WriteTerminator();
}

bool RotorController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kRotorChunks, [this](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		switch (header.type)
		{
			case kFlagsChunk.type:

				// The initialized bit comes back with the rest, which tells Preprocess to keep the
				// saved home transform instead of taking the node's present one as home.
				chunk >> rotorFlags;
				return (true);

			case kStateChunk.type:
			{
				float angle, speed, target, rate;
				chunk >> angle >> speed >> target >> rate;
				// The four values are read into locals and stored only if all of them pass, so a
				// rejected chunk leaves the rotor's state as it was.
				if ((!InWorldRange(angle, rate)) || (!kSpeedRange.Read(speed, &speed)) || (!kSpeedRange.Read(target, &target))) return (false);
				rotorAngle = angle;
				rotorSpeed = speed;
				targetSpeed = target;
				speedRate = rate;
				return (true);
			}

			case kTransformChunk.type:

				return (Scenery::UnpackTransform(chunk, &initialTransform));
		}

		// Reached for the angle chunk, the one layout without a case above. A new chunk type needs
		// its own case, or it would be read as two angles.
		float angle1, angle2;
		chunk >> angle1 >> angle2;
		if ((!kAngleRange.Read(angle1, &angle1)) || (!kAngleRange.Read(angle2, &angle2))) return (false);
		limitAngle1 = angle1;
		limitAngle2 = angle2;
		return (true);
	}));
}

int32 RotorController::GetSettingCount() const
{
	return (kSettingCount);
}

Setting *RotorController::GetSetting(int32 index) const
{
	switch (index)
	{
		// Shown in turns per second: 0.0005 turns per ms appears as 0.5. SetSetting divides by
		// 1000 again.
		case 0: return (Scenery::NewNumberSetting(kControllerRotor, kSettingSpeed, rotorSpeed * 1000.0F));
		case 1: return (new (std::nothrow) BooleanSetting(kSettingRestricted, (rotorFlags & kRotorRestricted) != 0, Scenery::SettingTitle(kControllerRotor, kSettingRestricted)));
		case 2: return (Scenery::NewNumberSetting(kControllerRotor, kSettingAngle1, limitAngle1));
		case 3: return (Scenery::NewNumberSetting(kControllerRotor, kSettingAngle2, limitAngle2));
		case 4: return (new (std::nothrow) BooleanSetting(kSettingDisabled, (rotorFlags & kRotorDisabled) != 0, Scenery::SettingTitle(kControllerRotor, kSettingDisabled)));
		case 5: return (new (std::nothrow) BooleanSetting(kSettingReversed, (rotorFlags & kRotorReversed) != 0, Scenery::SettingTitle(kControllerRotor, kSettingReversed)));
	}

	return (nullptr);
}

void RotorController::SetSetting(const Setting *setting)
{
	// The identifier is read before a helper sees the setting, so null has to be turned away here.
	// In the cases below, a setting the helper cannot read leaves its field unchanged.
	if (!setting) return;

	float number;
	bool on;
	switch (setting->GetSettingIdentifier())
	{
		case kSettingSpeed:

			if (Scenery::ReadNumberSetting(setting, &number)) rotorSpeed = kSpeedRange.Clamp(number * 0.001F);
			break;

		case kSettingAngle1:

			if (Scenery::ReadNumberSetting(setting, &number)) limitAngle1 = kAngleRange.Clamp(number);
			break;

		case kSettingAngle2:

			if (Scenery::ReadNumberSetting(setting, &number)) limitAngle2 = kAngleRange.Clamp(number);
			break;

		case kSettingRestricted:

			if (Scenery::ReadBooleanSetting(setting, &on)) SetFlag(&rotorFlags, kRotorRestricted, on);
			break;

		case kSettingDisabled:

			if (Scenery::ReadBooleanSetting(setting, &on)) SetFlag(&rotorFlags, kRotorDisabled, on);
			break;

		case kSettingReversed:

			if (Scenery::ReadBooleanSetting(setting, &on)) SetFlag(&rotorFlags, kRotorReversed, on);
			break;
	}
}

RotorSpeedFunction::RotorSpeedFunction() : Function(kFunctionRotorSpeed, kControllerRotor)
{
}

RotorSpeedFunction::RotorSpeedFunction(const RotorSpeedFunction& function) : Function(function), functionSpeed(function.functionSpeed), functionTime(function.functionTime)
{
}

RotorSpeedFunction::~RotorSpeedFunction() = default;

Function *RotorSpeedFunction::Construct()
{
	return (new (std::nothrow) RotorSpeedFunction);
}

Function *RotorSpeedFunction::Replicate() const
{
	return (new (std::nothrow) RotorSpeedFunction(*this));
}

void RotorSpeedFunction::Execute(Controller *controller, const ScriptState *)
{
	const RotorController *rotor = AddressedRotor(controller);
	// Only the deciding machine sends, so one script step gives one change. The rotor's present
	// angle goes along, which brings the receivers to the same position before the new speed
	// applies.
	if ((rotor) && (Game::Deciding())) Game::SendToAll(RotorSpeedMessage(rotor->GetControllerIndex(), rotor->GetRotorAngle(), functionSpeed, functionTime));

	// The script goes on at once; it does not wait for the change to end.
	CallCompletionProc();
}

void RotorSpeedFunction::Pack(Packer& data, uint32 packFlags) const
{
	Function::Pack(data, packFlags);
	// There are no chunk headers here, so Unpack has to read the same two values in the same
	// order.
	data << functionSpeed << functionTime;
}

bool RotorSpeedFunction::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Function::Unpack(data, unpackFlags)) return (false);

	float speed, time;
	data >> speed >> time;
	// The function keeps its old values unless both new ones are read and accepted.
	if ((data.Failed()) || (!kSpeedRange.Read(speed, &speed)) || (!kTimeRange.Read(time, &time))) return (false);
	functionSpeed = speed;
	functionTime = time;
	return (true);
}

int32 RotorSpeedFunction::GetSettingCount() const
{
	return (2);
}

Setting *RotorSpeedFunction::GetSetting(int32 index) const
{
	char text[32];
	float value = (index == 0) ? functionSpeed * 1000.0F : functionTime;
	Type identifier = (index == 0) ? kSettingSpeed : kSettingTime;
	// The two choices above treat any index but 0 as the time, so a bad index has to be stopped
	// before a setting is built.
	if ((index < 0) || (index > 1)) return (nullptr);

	Text::FloatToString(value, text, 7);
	return (new (std::nothrow) TextSetting(identifier, FunctionTitle('CROT', identifier), text, 7, &EditableTextElement::FloatNumberKeyFilter));
}

void RotorSpeedFunction::SetSetting(const Setting *setting)
{
	float number;
	if (!Scenery::ReadNumberSetting(setting, &number)) return;

	if (setting->GetSettingIdentifier() == kSettingSpeed) functionSpeed = kSpeedRange.Clamp(number * 0.001F);
	else if (setting->GetSettingIdentifier() == kSettingTime) functionTime = kTimeRange.Clamp(number);
}

RotorStateFunction::RotorStateFunction() : Function(kFunctionRotorState, kControllerRotor)
{
}

RotorStateFunction::RotorStateFunction(const RotorStateFunction& function) : Function(function), functionFlags(function.functionFlags & ~kRotorInitialized)
{
}

RotorStateFunction::~RotorStateFunction() = default;

Function *RotorStateFunction::Construct()
{
	return (new (std::nothrow) RotorStateFunction);
}

Function *RotorStateFunction::Replicate() const
{
	return (new (std::nothrow) RotorStateFunction(*this));
}

void RotorStateFunction::Execute(Controller *controller, const ScriptState *)
{
	const RotorController *rotor = AddressedRotor(controller);
	// Sends the whole state, not a difference: a disabled flag that is clear starts the rotor.
	// Angle and speed are the rotor's present ones, so only the flags change its course.
	if ((rotor) && (Game::Deciding())) Game::SendToAll(RotorStateMessage(rotor->GetControllerIndex(), rotor->GetRotorAngle(), rotor->GetRotorSpeed(), functionFlags & kRotorMessageFlags));

	// Called even when the controller is no rotor or this machine does not decide, so the script
	// is not left waiting.
	CallCompletionProc();
}

void RotorStateFunction::Pack(Packer& data, uint32 packFlags) const
{
	Function::Pack(data, packFlags);
	data << functionFlags;
}

bool RotorStateFunction::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Function::Unpack(data, unpackFlags)) return (false);

	uint32 flags;
	data >> flags;
	if (data.Failed()) return (false);
	// Bits other than disabled and reversed are dropped, so saved data cannot bring in states that
	// belong to the rotor itself.
	functionFlags = flags & kRotorMessageFlags;
	return (true);
}

int32 RotorStateFunction::GetSettingCount() const
{
	return (2);
}

Setting *RotorStateFunction::GetSetting(int32 index) const
{
	switch (index)
	{
		case 0: return (new (std::nothrow) BooleanSetting(kSettingDisabled, (functionFlags & kRotorDisabled) != 0, FunctionTitle('STAT', kSettingDisabled)));
		case 1: return (new (std::nothrow) BooleanSetting(kSettingReversed, (functionFlags & kRotorReversed) != 0, FunctionTitle('STAT', kSettingReversed)));
	}

	return (nullptr);
}

void RotorStateFunction::SetSetting(const Setting *setting)
{
	bool on;
	// Both settings are booleans, so one read serves them; anything else returns here with the
	// flags untouched.
	if (!Scenery::ReadBooleanSetting(setting, &on)) return;

	if (setting->GetSettingIdentifier() == kSettingDisabled) SetFlag(&functionFlags, kRotorDisabled, on);
	else if (setting->GetSettingIdentifier() == kSettingReversed) SetFlag(&functionFlags, kRotorReversed, on);
}
