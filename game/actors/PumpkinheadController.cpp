/*
 * Runs a monster that sleeps until woken, chases the nearest living fighter and throws fireballs
 * at it. The deciding machine picks the target, changes between ready and run, and times the
 * throws; its messages carry wake, chase, throw, death and removal to the others, and most state
 * changes happen on receipt. Two state variables work together: characterState selects the
 * animation, while aiState records whether it sleeps, is active, has a throw requested or is dead.
 * A throw runs from the message through the ready pose's fade to the throw animation, whose
 * release timer lets the fireball go. Interpolator callbacks hold a pointer to the controller and
 * must be cleared before it goes.
 */
#include "game/actors/PumpkinheadController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "effects/C4Effect.h"
#include "network/C4Compression.h"
#include "network/C4Messages.h"
#include "physics/C4Collision.h"
#include "world/C4Packing.h"
#include "world/C4World.h"

#include "game/actors/FighterController.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	// Eight values of four bytes make the 32. Pack and Unpack must name them in the same order.
	constexpr ChunkLayout kStateChunk = {'PMKN', 32};      // health, azimuth, character state, AI state, three timers, target distance
	constexpr ChunkLayout kPumpkinheadChunks[] = {kStateChunk};

	// Far below any health a hit leaves, and far enough above the lowest int32 that a hit cannot pass it.
	constexpr int32 kLowestSavedHealth = -(1 << 30);

	// A weight goes from 0 to 1 in 1 / 0.004 = 250 ms.
	constexpr float kWeightRate = 0.004F;                  // per ms: a fade of 250 ms
	// Added at both ends of the line of sight, so that it runs from eye to eye and not along the
	// floor.
	constexpr float kEyeHeight = 1.0F;
	constexpr float kHeldFireballIntensity = 0.5F;
	constexpr uint32 kEntityStaysUnderParent = 1;

	// How far the fireball flies before it falls back to the height of the hand: a unit short of the target, and
	// never so near that it would leave downward or backward.
	float GetReleaseReach(float distance)
	{
		float e = distance - 1.0F;
		return (((e >= PumpkinheadController::kMinReleaseDistance) && (InWorldRange(e))) ? e : PumpkinheadController::kMinReleaseDistance);
	}
}

PumpkinheadChaseMessage::PumpkinheadChaseMessage(int32 index) : MonsterStateMessage(kPumpkinheadMessageChase, index)
{
}

PumpkinheadChaseMessage::PumpkinheadChaseMessage(int32 index, const Point3D& position, const Vector3D& velocity, float azimuth, int32 state) : MonsterStateMessage(kPumpkinheadMessageChase, index, position, velocity, azimuth), chaseState(state)
{
}

PumpkinheadChaseMessage::~PumpkinheadChaseMessage() = default;

void PumpkinheadChaseMessage::Compress(Compressor& data) const
{
	MonsterStateMessage::Compress(data);
	// One byte is enough for the state; Decompress refuses whatever is not ready or run.
	data << static_cast<uint8>(chaseState);
}

bool PumpkinheadChaseMessage::Decompress(Decompressor& data)
{
	if (!MonsterStateMessage::Decompress(data)) return (false);

	uint8 state;
	data >> state;
	chaseState = state;
	// ApplyChase hands the state straight to SetCharacterState, so a throw or a death must not get
	// in by this message.
	return ((!data.Failed()) && ((state == kPumpkinheadReady) || (state == kPumpkinheadRun)));
}

PumpkinheadController::PumpkinheadController() : MonsterController(kControllerPumpkinhead, kRadius, kHeight)
{
}

PumpkinheadController::~PumpkinheadController()
{
	// The animators belong to the entity and may outlive the controller.
	ClearCompletions();
}

Controller *PumpkinheadController::Construct()
{
	return (new (std::nothrow) PumpkinheadController);
}

bool PumpkinheadController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeEntity) && (static_cast<const Entity *>(node)->GetEntityType() == kControllerPumpkinhead));
}

// The fireball covers 0.01 units per ms along the ground, so a reach of e takes 100 * e ms. To be
// back at its starting height then, it must leave at minus half of gravity times that time, which
// is -50 * e * gravity. For e = 10 the flight takes 1000 ms and vz is -500 * gravity, upward
// because gravity is negative. The arctangent turns the throw counterclockwise by the angle that
// kRadius covers at that reach.
Vector3D PumpkinheadController::GetReleaseVelocity(float distance, float angle)
{
	float e = GetReleaseReach(distance);
	float a = angle + std::atan(kRadius / e);
	float vz = -50.0F * e * K::gravity;
	return (Vector3D(0.01F * std::cos(a), 0.01F * std::sin(a), vz));
}

// The callbacks carry this controller as their cookie, so they are cut when it is destroyed, dies
// or is removed. Either animator may be missing.
void PumpkinheadController::ClearCompletions()
{
	FrameAnimator *pose = GetPoseAnimator();
	FrameAnimator *action = GetActionAnimator();
	if (pose)
	{
		pose->GetFrameInterpolator()->SetCompletionProc(nullptr, nullptr);
		pose->GetWeightInterpolator()->SetCompletionProc(nullptr, nullptr);
	}

	if (action)
	{
		action->GetFrameInterpolator()->SetCompletionProc(nullptr, nullptr);
		action->GetWeightInterpolator()->SetCompletionProc(nullptr, nullptr);
	}
}

void PumpkinheadController::Pack(Packer& data, uint32 packFlags) const
{
	MonsterController::Pack(data, packFlags);

	// Removal has no value of its own: a dead monster whose deathTimer is 0 is taken as removed
	// when Preprocess restores it.
	data << kStateChunk << health << azimuth << characterState << aiState << throwTimer << releaseTimer << deathTimer << targetDistance;
	data.WriteTerminator();
}

bool PumpkinheadController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MonsterController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kPumpkinheadChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		// Read into locals first, so that a refused chunk leaves the controller as it was.
		int32 h, c, a, t, r, d;
		float z, distance;
		chunk >> h >> z >> c >> a >> t >> r >> d >> distance;
		if ((!InWorldRange(z, distance)) || (c < 0) || (c > kPumpkinheadDeath) || (a < kPumpkinheadAsleep) || (a > kPumpkinheadDead) || (t < 0) || (r < 0) || (d < 0)) return (false);

		// No more than it starts with, and no less than a hit can still be taken from without wrapping: one killed
		// in the frame before the save is still alive with its health spent.
		health = std::clamp(h, kLowestSavedHealth, kInitialHealth);
		azimuth = z;
		characterState = c;
		aiState = a;
		throwTimer = t;
		releaseTimer = r;
		deathTimer = d;
		targetDistance = distance;
		restored = true;
		// Two flags for two readers: this one makes the base's Preprocess keep the heading and
		// motion, while restored makes this class's Preprocess replay the animation.
		stateRestored = true;
		return (true);
	}));
}

// Makes an empty message of the right class for the arriving type. A type added to ReceiveMessage
// needs its class here too, since the casts there rely on it.
ControllerMessage *PumpkinheadController::ConstructMessage(ControllerMessageType type) const
{
	switch (type)
	{
		case kPumpkinheadMessageThrow: return (new CharacterStateMessage(type, GetControllerIndex()));
		case kPumpkinheadMessageChase: return (new PumpkinheadChaseMessage(GetControllerIndex()));
		case kPumpkinheadMessageWake:
		case kPumpkinheadMessageDeath:
		case kPumpkinheadMessageRemove: return (new ControllerMessage(type, GetControllerIndex()));
	}

	return (MonsterController::ConstructMessage(type));
}

void PumpkinheadController::ReceiveMessage(const ControllerMessage *message)
{
	switch (message->GetControllerMessageType())
	{
		case kPumpkinheadMessageThrow:

			// A request counts only while the monster is active, so a second one during a throw is
			// ignored. Going back to ready restarts the pose's fade, and the end of that fade
			// starts the throw.
			if (aiState != kPumpkinheadActive) break;
			aiState = kPumpkinheadThrowRequested;
			SetCharacterState(kPumpkinheadReady);
			break;

		case kPumpkinheadMessageWake:

			ApplyWake();
			break;

		case kPumpkinheadMessageChase:

			ApplyChase(static_cast<const PumpkinheadChaseMessage *>(message));
			break;

		case kPumpkinheadMessageRemove:

			ApplyRemoval();
			break;

		case kPumpkinheadMessageDeath:

			// A second death message can come when two hits land before the first is applied; it
			// must not restart the animation and the countdown.
			if (Dead()) break;

			// A monster killed in its sleep still falls and goes.
			Controller::Wake();
			SetCharacterState(kPumpkinheadDeath);
			break;

		default:

			MonsterController::ReceiveMessage(message);
			break;
	}
}

// The order of the messages matters. ApplyChase ignores a dead monster, so the chase message,
// which brings the position, goes before the death.
void PumpkinheadController::SendInitialStateMessages(Player *player) const
{
	// The world file has it asleep where it was placed: a joiner needs to hear only of what changed since.
	int32 index = GetControllerIndex();
	if (removed)
	{
		player->SendMessage(ControllerMessage(kPumpkinheadMessageRemove, index));
		return;
	}

	if (aiState == kPumpkinheadAsleep) return;

	// A joiner that wakes it stands it up, as here; past that it is ready or running.
	if (!Dead()) player->SendMessage(ControllerMessage(kPumpkinheadMessageWake, index));
	if ((Dead()) || (characterState != kPumpkinheadStand))
	{
		// The chase message takes no other states, so a monster caught throwing or dead is
		// described as ready.
		int32 chase = (characterState == kPumpkinheadRun) ? kPumpkinheadRun : kPumpkinheadReady;
		player->SendMessage(PumpkinheadChaseMessage(index, GetFinalPosition(), GetVelocity(GetStateTime()), azimuth, chase));
	}

	if (Dead()) player->SendMessage(ControllerMessage(kPumpkinheadMessageDeath, index));
}

void PumpkinheadController::Preprocess()
{
	// A body, alive when saved or not, does not fall asleep again.
	if ((!restored) && (!Dead())) SetControllerFlags(kControllerAsleep);
	// Must come before the states below: it makes the animators, and without them
	// SetCharacterState records a state but plays nothing.
	MonsterController::Preprocess();

	Node *node = GetTargetNode();
	Entity *entity = ((node) && (node->GetNodeType() == kNodeEntity)) ? static_cast<Entity *>(node) : nullptr;

	// A second Preprocess finds the hand's fireball already there.
	if ((entity) && (!heldFireball))
	{
		// Without this node no fireball is held, and Release starts the flight from a point above
		// the monster's own position instead.
		hand = entity->FindNode("R_Hand");
		Node *holder = hand;
		Entity *fireball = (holder) ? Entity::New("model/Fireball/Fireball") : nullptr;
		if (fireball)
		{
			fireball->SetEntityFlags(kEntityStaysUnderParent);
			Matrix3D tilt;
			tilt.SetRotationAboutX(K::pi * -0.5F);
			fireball->SetNodeMatrix3D(Matrix3D::RotationAboutZ(K::pi * 0.25F) * tilt);
			fireball->SetNodePosition(Point3D(0.1F, 0.0F, -0.1F));

			// Made again with the monster, so never saved with it.
			fireball->SetNodeFlags(kNodeDisabled | kNodeNonpersistent);
			holder->AppendNewSubnode(fireball);
			heldFireball = fireball;

			// Stops at the first effect among the subnodes, whether or not it is a fire.
			for (Node *subnode = fireball->GetFirstSubnode(); subnode; subnode = subnode->GetNextSubnode())
			{
				if (subnode->GetNodeType() != kNodeEffect) continue;

				if (static_cast<Effect *>(subnode)->GetEffectType() == kEffectFire) static_cast<FireEffect *>(subnode)->SetFireParameter(1, kHeldFireballIntensity);
				break;
			}
		}
	}

	if (restored)
	{
		// The animation of the restored state, without restarting its countdowns.
		int32 state = characterState;
		int32 ai = aiState;
		int32 release = releaseTimer;
		int32 death = deathTimer;
		if (state != 0) SetCharacterState(state);
		aiState = ai;
		releaseTimer = release;
		deathTimer = death;
		restored = false;
		stateRestored = false;

		// Saved after its countdown ran out: it has gone.
		if ((Dead()) && (deathTimer <= 0)) ApplyRemoval();
	}
	else if (!Dead())
	{
		SetCharacterState(kPumpkinheadStand);
		FrameAnimator *pose = GetPoseAnimator();
		if ((pose) && (pose->SetAnimation("model/Pumpkinhead/Stand") == kEngineOkay))
		{
			Interpolator *interpolator = pose->GetFrameInterpolator();
			// The pose holds the last frame of standing up. That is where the action animation
			// ends, so the fade into ready begins from a matching stance.
			interpolator->SetValue(interpolator->GetMaxValue());
		}

		throwTimer = 0;
		releaseTimer = 0;
		aiState = kPumpkinheadAsleep;
	}

	if (node) SetColliderStep(node->GetWorldPosition(), Vector3D(0.0F, 0.0F, 0.0F));
}

// Changes nothing here itself; ApplyWake does so when the message arrives, on the server as well.
void PumpkinheadController::Wake()
{
	// A trigger or a script wakes it on the server, which tells every machine.
	if ((aiState != kPumpkinheadAsleep) || !Game::Deciding()) return;

	TheMessageMgr->SendMessageAll(ControllerMessage(kPumpkinheadMessageWake, GetControllerIndex()));
}

void PumpkinheadController::ApplyChase(const PumpkinheadChaseMessage *message)
{
	// The server has run its own chase already; a body runs no more.
	if ((Dead()) || (!TheMessageMgr) || (TheMessageMgr->Server())) return;

	ReadAzimuth(message->GetAzimuth(), &azimuth);
	// Sets the position outright, unlike a snapshot, which goes through the correction state.
	CharacterController::SetCharacterState(message->GetPosition(), message->GetVelocity());
	// Entering the same state again would restart its fade, so an unchanged state is left to run
	// on.
	if (message->GetChaseState() != characterState) SetCharacterState(message->GetChaseState());
}

// Returns the node of the nearest living fighter, or null when there is none. Squared distances
// give the same order without a root. It uses the message manager unchecked, so it is called on
// the deciding machine.
const Node *PumpkinheadController::FindQuarry(const Point3D& position) const
{
	const Node *quarry = nullptr;
	float nearest = 0.0F;
	for (Player *player = TheMessageMgr->GetFirstPlayer(); player; player = player->Next())
	{
		const ArenaPlayer *record = ArenaPlayer::Get(player);
		const FighterController *fighter = (record) ? record->GetPlayerController() : nullptr;
		const Node *node = (fighter) ? fighter->GetTargetNode() : nullptr;
		if ((!node) || (fighter->GetFighterFlags() & kFighterDead)) continue;

		// The first of equally near fighters, in the order of the players.
		float distance = SquaredMag(node->GetWorldPosition() - position);
		if ((InWorldRange(distance)) && ((!quarry) || (distance < nearest)))
		{
			quarry = node;
			nearest = distance;
		}
	}

	return (quarry);
}

// For the deciding machine: it enters the state at once and tells the clients, which do the same
// in ApplyChase.
void PumpkinheadController::ChangeChase(int32 state)
{
	SetCharacterState(state);
	TheMessageMgr->SendMessageClients(PumpkinheadChaseMessage(GetControllerIndex(), GetFinalPosition(), GetVelocity(GetStateTime()), azimuth, state));
}

void PumpkinheadController::Hunt(const Node *node, const Node *quarry)
{
	Vector3D v = quarry->GetWorldPosition() - node->GetWorldPosition();
	float distance = Magnitude(v);
	// When the distance is out of range, the last good distance and heading stay in use.
	if (InWorldRange(distance))
	{
		targetDistance = distance;
		// With the fighter straight above or below, atan2 would give 0 and swing the monster
		// round, so it keeps its heading.
		if ((v.x != 0.0F) || (v.y != 0.0F)) azimuth = std::atan2(v.y, v.x);
	}

	if (characterState == kPumpkinheadReady)
	{
		// A requested throw holds the monster in ready, since starting to run would cut it off. At
		// exactly kChaseDistance neither change is made.
		if ((aiState != kPumpkinheadThrowRequested) && (targetDistance > kChaseDistance))
		{
			ChangeChase(kPumpkinheadRun);
			// After a fresh start the throw timer is 0, which CountDownToThrow takes as not
			// running; the first run sets it going.
			ArmThrowTimer();
		}
	}
	else if ((characterState == kPumpkinheadRun) && (targetDistance < kChaseDistance))
	{
		ChangeChase(kPumpkinheadReady);
	}
}

void PumpkinheadController::ApplyWake()
{
	if (aiState != kPumpkinheadAsleep) return;

	// The engine's Wake is named in full because this class's own would send another message. The
	// character's asleep flag is separate from the controller's and is cleared below.
	Controller::Wake();
	if (characterState == 0) SetCharacterState(kPumpkinheadStand);
	SetCharacterFlags(GetCharacterFlags() & ~kMonsterAsleep);
	aiState = kPumpkinheadActive;
}

void PumpkinheadController::ApplyRemoval()
{
	if (removed) return;

	// Hidden and asleep, not deleted: the controller still tells a player who joins later that the body is gone.
	removed = true;
	aiState = kPumpkinheadDead;
	// With the timers at 0 none of the countdowns can act on a removed body, and a saved game will
	// show it as gone.
	deathTimer = 0;
	releaseTimer = 0;
	throwTimer = 0;
	ClearCompletions();
	LieStill();

	Node *node = GetTargetNode();
	if (node)
	{
		node->SetNodeFlags(node->GetNodeFlags() | kNodeDisabled);
		node->Invalidate();
	}

	Controller::Sleep();
}

// Sends the death and leaves the state alone until the message arrives. Until then Damage still
// counts hits, and health may fall further below zero.
void PumpkinheadController::Kill(int32)
{
	if ((Dead()) || !Game::Deciding()) return;

	TheMessageMgr->SendMessageAll(ControllerMessage(kPumpkinheadMessageDeath, GetControllerIndex()));
}

void PumpkinheadController::ArmThrowTimer()
{
	// One second plus a random part of up to two and a half.
	throwTimer = 1000 + Math::Random(2500);
}

// Standing up and throwing both end in ready. The state is checked because the monster may have
// moved on, for example to a run, since the callback was set.
void PumpkinheadController::HandleActionComplete(Interpolator *, void *cookie)
{
	PumpkinheadController *pumpkinhead = static_cast<PumpkinheadController *>(cookie);
	int32 state = pumpkinhead->characterState;
	if ((state == kPumpkinheadStand) || (state == kPumpkinheadThrow)) pumpkinhead->SetCharacterState(kPumpkinheadReady);
}

// Starts a requested throw once the ready pose has its full weight, about 250 ms after the
// request. A plain return to ready ends here with nothing more to do.
void PumpkinheadController::HandlePoseWeightComplete(Interpolator *, void *cookie)
{
	PumpkinheadController *pumpkinhead = static_cast<PumpkinheadController *>(cookie);
	if ((pumpkinhead->aiState == kPumpkinheadThrowRequested) && (pumpkinhead->characterState == kPumpkinheadReady)) pumpkinhead->SetCharacterState(kPumpkinheadThrow);
}

void PumpkinheadController::SetCharacterState(int32 state)
{
	// Death is final.
	if ((Dead()) && (state != kPumpkinheadDeath)) return;

	// The state is recorded before the animators are looked at, so it is right even for a monster
	// that has no model to animate.
	MonsterController::SetCharacterState(state);

	FrameAnimator *pose = GetPoseAnimator();
	FrameAnimator *action = GetActionAnimator();
	if ((!pose) || (!action)) return;

	switch (state)
	{
		case kPumpkinheadStand: PlayActionOnce(action, "model/Pumpkinhead/Stand"); break;
		case kPumpkinheadReady: StartReady(pose, action); break;
		case kPumpkinheadRun: StartRun(pose, action); break;
		case kPumpkinheadThrow: StartThrow(pose, action); break;
		case kPumpkinheadDeath: StartDeath(pose, action); break;
	}
}

// Without the loop flag the animation stops at its end, and HandleActionComplete then brings the
// monster to ready.
void PumpkinheadController::PlayActionOnce(FrameAnimator *action, const char *name)
{
	if (action->SetAnimation(name) == kEngineOkay)
	{
		Interpolator *frame = action->GetFrameInterpolator();
		frame->SetMode(kInterpolatorForward);
		frame->SetCompletionProc(&HandleActionComplete, this);
	}
}

// Fades the action out from 1 to 0 while the held pose fades in from 0 to 1. The callback belongs
// to the pose's weight, so it comes when the stance is complete.
void PumpkinheadController::StartReady(FrameAnimator *pose, FrameAnimator *action)
{
	Interpolator *poseWeight = pose->GetWeightInterpolator();
	action->GetWeightInterpolator()->Set(1.0F, kWeightRate, kInterpolatorBackward);
	poseWeight->Set(0.0F, kWeightRate, kInterpolatorForward);
	poseWeight->SetCompletionProc(&HandlePoseWeightComplete, this);
}

// The reverse of StartReady: the looped run fades in and the pose fades out. The callback is
// removed so that the end of this fade is not taken for a finished ready stance.
void PumpkinheadController::StartRun(FrameAnimator *pose, FrameAnimator *action)
{
	Interpolator *poseWeight = pose->GetWeightInterpolator();
	if (action->SetAnimation("model/Pumpkinhead/Run") == kEngineOkay) action->GetFrameInterpolator()->SetMode(kInterpolatorForward | kInterpolatorLoop);
	action->GetWeightInterpolator()->Set(0.0F, kWeightRate, kInterpolatorForward);
	poseWeight->Set(1.0F, kWeightRate, kInterpolatorBackward);
	poseWeight->SetCompletionProc(nullptr, nullptr);
}

void PumpkinheadController::StartThrow(FrameAnimator *pose, FrameAnimator *action)
{
	PlayActionOnce(action, "model/Pumpkinhead/Throw");
	// Weights change at once, not by a fade: the throw begins from the ready pose, which has full
	// weight by then when a request led here.
	action->GetWeightInterpolator()->Set(1.0F, 0.0F, kInterpolatorStop);
	pose->GetWeightInterpolator()->Set(0.0F, 0.0F, kInterpolatorStop);

	ShowHeldFireball(true);
	// The fireball leaves the hand partway through the state; CountDownToRelease in Move brings it
	// there.
	releaseTimer = kReleaseTime;
}

void PumpkinheadController::StartDeath(FrameAnimator *pose, FrameAnimator *action)
{
	// Comes first, so that no callback of the interrupted animation can ask for another state.
	ClearCompletions();
	if (action->SetAnimation("model/Pumpkinhead/Death") == kEngineOkay) action->GetFrameInterpolator()->SetMode(kInterpolatorForward);
	pose->GetWeightInterpolator()->Set(0.0F, 0.0F, kInterpolatorStop);
	action->GetWeightInterpolator()->Set(1.0F, 0.0F, kInterpolatorStop);

	// Restarts the motion from the present position and velocity before LieStill takes the driving
	// motion away.
	CharacterController::SetCharacterState(GetFinalPosition(), GetVelocity(GetStateTime()));
	LieStill();

	ShowHeldFireball(false);
	aiState = kPumpkinheadDead;
	releaseTimer = 0;
	throwTimer = 0;
	deathTimer = kDeathTime;
}

// Used at death and again at removal. The collider becomes a body's, and its exclusion mask
// replaces the one for the living set in the base's constructor.
void PumpkinheadController::LieStill()
{
	SetMotionVector(Vector3D(0.0F, 0.0F, 0.0F));
	SetColliderKind(kColliderDeadBody);
	SetExclusionMask(kColliderDeadExclusionMask);
}

void PumpkinheadController::ShowHeldFireball(bool show)
{
	Node *fireball = heldFireball;
	if (fireball) fireball->SetNodeFlags((show) ? (fireball->GetNodeFlags() & ~kNodeDisabled) : (fireball->GetNodeFlags() | kNodeDisabled));
}

// Every machine hides the held fireball and becomes active again, which allows the next throw
// request; the rest is for the deciding machine.
void PumpkinheadController::Release()
{
	ShowHeldFireball(false);
	aiState = kPumpkinheadActive;

	// The fireball itself is the server's to make; every machine builds it from the create message.
	World *world = GetControllerWorld();
	Node *node = GetTargetNode();
	if ((!world) || (!node) || !Game::Deciding()) return;

	int32 index = world->NewControllerIndex();
	// An index of 0 means that none was to be had, and no fireball is made.
	if (index == 0) return;

	// Up to 0.05 radians to either side, nearly 3 degrees: about one unit sideways at a distance
	// of 20.
	float spread = Math::RandomFloat(0.1F) - 0.05F;
	Vector3D velocity = GetReleaseVelocity(targetDistance, azimuth + spread);
	const Node *fireball = heldFireball;
	Point3D start = (fireball) ? fireball->GetWorldPosition() : node->GetWorldPosition() + Vector3D(0.0F, 0.0F, kHeight * 0.75F);
	TheMessageMgr->SendMessageAll(CreateFireballMessage(index, start, velocity));
}

void PumpkinheadController::Move()
{
	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	Node *node = GetTargetNode();
	if (!node) return;

	if (Dead()) CountDownToRemoval(dt);
	else
	{
		// The server hunts; a client runs as the server said, toward the heading it last sent.
		bool server = (Game::Deciding());
		const Node *quarry = (server) ? FindQuarry(node->GetWorldPosition()) : nullptr;
		// Runs before Hunt, so the throwing range is tested with the distance measured in the
		// frame before.
		CountDownToThrow(node, quarry, dt);

		// With nobody to hunt it keeps its heading and stops running.
		if (quarry) Hunt(node, quarry);
		else if ((server) && (characterState == kPumpkinheadRun)) ChangeChase(kPumpkinheadReady);

		// Follows Hunt so that the run and a release in this frame use the new heading. The base's
		// Move comes last and turns the model to it.
		UpdateRunMotion();
		CountDownToRelease(dt);
	}

	MonsterController::Move();
}

void PumpkinheadController::CountDownToRemoval(int32 dt)
{
	// The server says when the body goes, once; a client's countdown only keeps the time.
	if (deathTimer <= 0) return;

	// Stops at exactly 0, which the test above takes as finished, so the removal is sent once.
	deathTimer = std::max(deathTimer - dt, 0);
	if ((deathTimer == 0) && Game::Deciding()) TheMessageMgr->SendMessageAll(ControllerMessage(kPumpkinheadMessageRemove, GetControllerIndex()));
}

void PumpkinheadController::CountDownToThrow(const Node *node, const Node *quarry, int32 dt)
{
	// Whether to throw is decided on the server, and only on the ground.
	if ((throwTimer <= 0) || (!(GetCharacterFlags() & kCharacterGround))) return;

	throwTimer -= dt;
	if (throwTimer > 0) return;

	// Rearmed whether or not a throw follows, so that a monster out of range or without a clear
	// view tries again later.
	ArmThrowTimer();
	const World *world = GetControllerWorld();
	if ((quarry) && (world) && (targetDistance < kThrowDistance))
	{
		Point3D p1 = node->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight);
		Point3D p2 = quarry->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight);
		CollisionHit hit;
		// Whatever the line between the two eye points hits calls the throw off.
		if (!world->DetectCollision(p1, p2, 0.0F, &hit)) TheMessageMgr->SendMessageAll(CharacterStateMessage(kPumpkinheadMessageThrow, GetControllerIndex(), node->GetWorldPosition(), Vector3D(0.0F, 0.0F, 0.0F)));
	}
}

// Pushes along the heading while running, and not at all in other states; in the air the push is
// scaled by kAirFactor.
void PumpkinheadController::UpdateRunMotion()
{
	Vector3D motion(0.0F, 0.0F, 0.0F);
	if (characterState == kPumpkinheadRun) motion.Set(std::cos(azimuth) * kRunAcceleration, std::sin(azimuth) * kRunAcceleration, 0.0F);

	if (!(GetCharacterFlags() & kCharacterGround)) motion *= kAirFactor;
	// The motion is restarted from the present state only when the push changes, by a turn, a new
	// state or leaving the ground.
	if (motion != GetMotionVector())
	{
		CharacterController::SetCharacterState(GetFinalPosition(), GetVelocity(GetStateTime()));
		SetMotionVector(motion);
	}
}

// A timer of 30 ms in a frame of 50 ms goes to -20, is set to 0 and releases once; at 0 the
// countdown is off.
void PumpkinheadController::CountDownToRelease(int32 dt)
{
	if (releaseTimer <= 0) return;

	releaseTimer -= dt;
	if (releaseTimer <= 0)
	{
		releaseTimer = 0;
		Release();
	}
}
