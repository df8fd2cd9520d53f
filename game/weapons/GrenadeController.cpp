/*
 * Flies a grenade that tumbles, bounces, sinks in fluid, comes to rest and explodes. The hit
 * handlers decide what happens and send a message; Bounce(), Splash() and Rest() then change the
 * path, flags and spin when it arrives, so a new kind of motion needs both halves. Rest() lowers
 * the node by kRestDrop and sets two flags, and Bounce() undoes all of that. The drawn angle is
 * path time times spinRate plus spinAngle, so those values must suit the path in use.
 */
#include "game/weapons/GrenadeController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "effects/C4Sound.h"
#include "world/C4Fluid.h"
#include "world/C4Packing.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "game/effects/BloodParticleSystem.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

namespace
{
	// Three 4-byte integers: lifetime, bounce count and trail timer.
	constexpr ChunkLayout kDataChunk = {'data', 12};
	constexpr ChunkLayout kGrenadeChunks[] = {kDataChunk};

	constexpr ColorRGBA kTrailColor(1.0F, 1.0F, 1.0F, 0.3F);
	constexpr float kSoundRange = 64.0F;
	constexpr float kPuffOffset = 0.125F;
	constexpr int32 kPuffLifetime = 750;
	constexpr float kPuffRadius = 0.1F;
	constexpr float kMinBounceSpin = 0.004F;
	constexpr float kBounceSpinRange = 0.008F;

	// The explode code names the grenade's own explode message, which the grenade builds and applies itself.
	constexpr MissileMessageCodes kGrenadeMessageCodes = {kGrenadeMessageTeleport, kGrenadeMessageExplode, kGrenadeMessageBurst};
}

GrenadeBounceMessage::GrenadeBounceMessage(int32 index) : ControllerMessage(kGrenadeMessageBounce, index)
{
}

GrenadeBounceMessage::GrenadeBounceMessage(int32 index, const Point3D& p, const Vector3D& v) : ControllerMessage(kGrenadeMessageBounce, index), position(p), velocity(v)
{
}

GrenadeBounceMessage::~GrenadeBounceMessage() = default;

void GrenadeBounceMessage::Compress(Compressor& data) const
{
	data << position << velocity;
}

bool GrenadeBounceMessage::Decompress(Decompressor& data)
{
	data >> position >> velocity;
	return ((!data.Failed()) && (InWorldRange(position, velocity)));
}

GrenadeSplashMessage::GrenadeSplashMessage(int32 index) : ControllerMessage(kGrenadeMessageSplash, index)
{
}

GrenadeSplashMessage::GrenadeSplashMessage(int32 index, const Point3D& p, const Vector3D& v, int32 fluid) : ControllerMessage(kGrenadeMessageSplash, index), position(p), velocity(v), fluidIndex(fluid)
{
}

GrenadeSplashMessage::~GrenadeSplashMessage() = default;

void GrenadeSplashMessage::Compress(Compressor& data) const
{
	data << position << velocity << static_cast<uint16>(fluidIndex);
}

bool GrenadeSplashMessage::Decompress(Decompressor& data)
{
	// The order and widths must match Compress(). The fluid index is not checked here, because
	// Splash() looks it up before using it.
	data >> position >> velocity >> Narrow<uint16>(fluidIndex);
	return ((!data.Failed()) && (InWorldRange(position, velocity)));
}

GrenadeRestMessage::GrenadeRestMessage(int32 index) : ControllerMessage(kGrenadeMessageRest, index)
{
}

// The heading is a 256th of a turn; the mask wraps it to 0 to 255, so it fits its single byte and
// the trigonometry tables: -64 becomes 192.
GrenadeRestMessage::GrenadeRestMessage(int32 index, const Point3D& p, int32 h) : ControllerMessage(kGrenadeMessageRest, index), position(p), heading(h & 255)
{
}

GrenadeRestMessage::~GrenadeRestMessage() = default;

void GrenadeRestMessage::Compress(Compressor& data) const
{
	data << position << static_cast<uint8>(heading);
}

bool GrenadeRestMessage::Decompress(Decompressor& data)
{
	data >> position >> Narrow<uint8>(heading);
	return ((!data.Failed()) && (InWorldRange(position)));
}

GrenadeExplodeMessage::GrenadeExplodeMessage(int32 index) : ControllerMessage(kGrenadeMessageExplode, index)
{
}

// Only the point is carried, since a grenade's explosion faces straight up wherever it happens.
GrenadeExplodeMessage::GrenadeExplodeMessage(int32 index, const Point3D& p) : ControllerMessage(kGrenadeMessageExplode, index), point(p)
{
}

GrenadeExplodeMessage::~GrenadeExplodeMessage() = default;

void GrenadeExplodeMessage::Compress(Compressor& data) const
{
	data << point;
}

bool GrenadeExplodeMessage::Decompress(Decompressor& data)
{
	data >> point;
	return ((!data.Failed()) && (InWorldRange(point)));
}

GrenadeController::GrenadeController() : MissileController(kControllerGrenade, kRadius, kGrenadeMessageCodes)
{
}

// The lifetime set here is the limit for a grenade that touches nothing; the first bounce replaces
// it with kFuseTime.
GrenadeController::GrenadeController(const Point3D& position, const Vector3D& velocity, int32 shooterKey) : MissileController(kControllerGrenade, kRadius, kGrenadeMessageCodes, kProjectileGravity, position, velocity, kImpulse, shooterKey), lifetime(kLifetime), trailTimer(kFirstTrailTime)
{
}

GrenadeController::~GrenadeController()
{
	ReleaseTrail(trailSystem);
}

Controller *GrenadeController::Construct()
{
	return (new (std::nothrow) GrenadeController);
}

SmokeTrailParticleSystem *GrenadeController::GetTrail() const
{
	return (static_cast<SmokeTrailParticleSystem *>(trailSystem.GetTarget()));
}

// Splits the velocity into a part along the unit normal, which is reversed, and a part along the
// surface, and scales each by its own factor. On a floor, (3, 0, -4) gives 3 * kTangentFactor
// across and 4 * kNormalFactor upward.
Vector3D GrenadeController::BounceVelocity(const Vector3D& v, const Vector3D& n)
{
	Vector3D vn = n * (v * n);
	Vector3D vt = v - vn;
	return (vt * kTangentFactor - vn * kNormalFactor);
}

// Tests the velocity the grenade would have after bouncing, not the one it arrives with. The
// surface must face up enough, and both the rise and the slide must be slow; the slide is compared
// as a square, which saves a root.
bool GrenadeController::Rests(const Vector3D& v, const Vector3D& n)
{
	Vector3D vt = (v - n * (v * n)) * kTangentFactor;
	Vector3D w = BounceVelocity(v, n);
	return ((n.z > kRestNormalZ) && (w.z >= 0.0F) && (w.z < kRestVerticalSpeed) && (SquaredMag(vt) < kRestTangentSpeed2));
}

// Drops this grenade's own motion along the normal and takes on the other's instead. The other's
// motion is a distance covered in the frame, so it is divided by the frame time: 0.5 along the
// normal in 10 gives a speed of 0.05.
Vector3D GrenadeController::ReboundVelocity(const Vector3D& v, const Vector3D& n, const Vector3D& otherMotion, float dtf)
{
	Vector3D w = v - n * (v * n);
	if (dtf > 0.0F)
	{
		float s = (otherMotion * n) / dtf;
		// A tiny frame time can push the quotient out of range; the grenade then keeps just its
		// sliding motion.
		if (InWorldRange(s)) w += n * s;
	}

	return (w);
}

void GrenadeController::SetTumble(float angle)
{
	Quaternion q;
	q.SetRotationAboutAxis(angle, spinAxis);
	OrientNode(q.GetRotationMatrix());
}

// Sets the spin axis level and square to the flight, so that the grenade tumbles end over end.
// With rotate set, it also tilts the z axis onto the path.
void GrenadeController::AlignToPath(bool rotate)
{
	const Vector3D& v = GetInitialVelocity();
	float horizontal2 = v.x * v.x + v.y * v.y;
	// A vertical path has no horizontal heading to take an axis from, so the old axis stays. The
	// negated comparison also catches a value that is not a number.
	if ((!(horizontal2 > K::min_float)) || (!InWorldRange(horizontal2))) return;

	float h = 1.0F / std::sqrt(horizontal2);
	spinAxis.Set(-v.y * h, v.x * h, 0.0F);
	if (rotate)
	{
		// The angle is measured from straight up: level flight gives a quarter turn, and a
		// velocity of (3, 0, 3) gives an eighth.
		spinAngle = K::pi_over_2 - std::atan(v.z * h);
		SetTumble(spinAngle);
	}
}

void GrenadeController::Pack(Packer& data, uint32 packFlags) const
{
	MissileController::Pack(data, packFlags);

	data << kDataChunk << lifetime << bounceCount << trailTimer;
	data.WriteTerminator();
}

bool GrenadeController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MissileController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kGrenadeChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		int32 time, count, trail;
		chunk >> time >> count >> trail;
		lifetime = ReadCountdown(time, kLifetime);
		// The count is pulled into range rather than refused, as the countdowns are read against
		// their own limits.
		bounceCount = std::clamp(count, 0, kMaxBounceCount);
		trailTimer = ReadCountdown(trail, kFirstTrailTime);
		return (true);
	}));
}

ControllerMessage *GrenadeController::ConstructMessage(ControllerMessageType type) const
{
	int32 index = GetControllerIndex();
	switch (type)
	{
		case kGrenadeMessageBounce: return (new GrenadeBounceMessage(index));
		case kGrenadeMessageSplash: return (new GrenadeSplashMessage(index));
		case kGrenadeMessageRest: return (new GrenadeRestMessage(index));
		// Built here because this message holds just a point; the type must not reach the base,
		// which was given the same code.
		case kGrenadeMessageExplode: return (new GrenadeExplodeMessage(index));
	}

	return (MissileController::ConstructMessage(type));
}

void GrenadeController::Bounce(const Point3D& position, const Vector3D& velocity)
{
	Point3D p = position;
	if (AtRest())
	{
		// Undoes Rest(): motion and geometry hits are switched on again, and the height it took
		// off is put back. Without the lift the new path would start kRestDrop too low.
		SetProjectileFlags(GetProjectileFlags() & ~kProjectileNoMotion);
		SetExclusionMask(GetExclusionMask() & ~kColliderExcludeGeometry);
		p.z += kRestDrop;
	}

	RestartPath(p, velocity);
	PlaceNode(p);
	PlaySound("model/GrenadeLauncher/Bounce", kSoundRange, p);

	int32 e = Math::Random(128);
	int32 f = Math::Random(256);
	// Two table angles give a random axis of unit length, which SetTumble() needs for a true
	// rotation. The first covers half a turn, so the axis never points below level.
	spinAxis.Set(Math::cosineTable[f] * Math::cosineTable[e], Math::sineTable[f] * Math::cosineTable[e], Math::sineTable[e]);
	// The rate lies between 0.004 and 0.012 in size, so a bounced grenade always visibly spins.
	spinRate = -(Math::RandomFloat(kBounceSpinRange) + kMinBounceSpin);
	spinAngle = 0.0F;
}

void GrenadeController::Splash(const Point3D& position, const Vector3D& velocity, int32 fluidIndex)
{
	RestartPath(position, velocity);
	PlaceNode(position);
	PlaySound("sound/Splash", kSoundRange, position);

	// The index comes from the wire: only a fluid's controller is displaced.
	const World *world = GetControllerWorld();
	FluidController *fluid = ((world) && (fluidIndex > 0)) ? FluidController::Get(world->GetController(fluidIndex)) : nullptr;
	const Node *fluidNode = (fluid) ? fluid->GetTargetNode() : nullptr;
	if (fluidNode)
	{
		// The surface is displaced in the fluid's own coordinates, so the world position is
		// converted and its height dropped.
		Point3D p = fluidNode->GetInverseWorldTransform() * position;
		fluid->Displace(Point2D(p.x, p.y), kFluidDisplacement);
	}

	// The drag flag stays set through later bounces, since Bounce() clears only what Rest() set.
	SetProjectileFlags(GetProjectileFlags() | kProjectileDrag);
	SetDragCoefficient(kWaterDrag);
	spinRate = kSpinRate;
}

void GrenadeController::Rest(const Point3D& position, int32 heading)
{
	// The message gives the position at the moment of contact; the lying grenade is drawn
	// kRestDrop lower. A sender must therefore add that amount to the position of a grenade
	// already at rest.
	Point3D p(position.x, position.y, position.z - kRestDrop);
	RestartPath(p, Vector3D(0.0F, 0.0F, 0.0F));

	float c = Math::cosineTable[heading & 255];
	float s = Math::sineTable[heading & 255];
	// The columns lay the z axis level along the heading and stand the y axis upright: heading 64,
	// a quarter turn, points z along +y.
	OrientNode(Matrix3D(Vector3D(-s, c, 0.0F), Vector3D(0.0F, 0.0F, 1.0F), Vector3D(c, s, 0.0F)));
	PlaceNode(p);

	Node *node = GetTargetNode();
	// Without this the node could go on being drawn between its old and new places.
	if (node) node->StopMotion();

	PlaySound("model/GrenadeLauncher/Bounce", kSoundRange, p);
	SetProjectileFlags(GetProjectileFlags() | kProjectileNoMotion);
	// A lying grenade touches the floor all the time; leaving geometry out keeps that contact from
	// counting as new hits.
	SetExclusionMask(GetExclusionMask() | kColliderExcludeGeometry);
}

void GrenadeController::ReceiveMessage(const ControllerMessage *message)
{
	switch (message->GetControllerMessageType())
	{
		case kGrenadeMessageBounce:
		{
			const GrenadeBounceMessage *bounce = static_cast<const GrenadeBounceMessage *>(message);
			Bounce(bounce->GetPosition(), bounce->GetVelocity());
			break;
		}

		case kGrenadeMessageSplash:
		{
			const GrenadeSplashMessage *splash = static_cast<const GrenadeSplashMessage *>(message);
			Splash(splash->GetPosition(), splash->GetVelocity(), splash->GetFluidIndex());
			break;
		}

		case kGrenadeMessageRest:
		{
			const GrenadeRestMessage *rest = static_cast<const GrenadeRestMessage *>(message);
			Rest(rest->GetPosition(), rest->GetHeading());
			break;
		}

		case kGrenadeMessageExplode:

			ShowExplode(static_cast<const GrenadeExplodeMessage *>(message)->GetPoint(), Vector3D(0.0F, 0.0F, 1.0F));
			// The effects are shown while the grenade is still there, and it is removed
			// afterwards.
			Remove();
			break;

		default:

			MissileController::ReceiveMessage(message);
			break;
	}
}

void GrenadeController::Teleport(const Point3D& position, const Vector3D& velocity, const Point3D& effectPoint)
{
	MissileController::Teleport(position, velocity, effectPoint);
	// The exit may turn the flight, so the axis is taken from the new velocity while the tumble
	// angle runs on.
	AlignToPath(false);
}

void GrenadeController::ShowExplode(const Point3D& point, const Vector3D& direction)
{
	// Unlike a flying projectile's, the scorch is centred on the point itself.
	ShowExplosion(point, new (std::nothrow) GrenadeExplosionParticleSystem, point, direction);
}

void GrenadeController::SendInitialStateMessages(Player *player) const
{
	const Node *node = GetTargetNode();
	if ((!player) || (!node)) return;

	const Point3D& position = node->GetWorldPosition();
	int32 index = GetControllerIndex();
	player->SendMessage(CreateGrenadeMessage(index, position, GetCurrentVelocity(), GetShooterKey()));

	// A new copy starts in flight: one in water or at rest would otherwise fall through the floor or rise out of
	// the pool. The fluid is not named again, so the joiner's surface is left still.
	if (InWater()) player->SendMessage(GrenadeSplashMessage(index, position, GetCurrentVelocity(), 0));
	// Sent last, because Rest() has to stop the path that the creation and splash messages start.
	if (AtRest())
	{
		const Vector3D& axis = node->GetWorldTransform().m[2];
		// Turns the level direction of the z axis into 256ths of a turn: (0, 1) gives 64, and (0,
		// -1) gives -64, which the mask makes 192.
		int32 heading = static_cast<int32>(std::lround(std::atan2(axis.y, axis.x) * (256.0F / K::two_pi))) & 255;
		// Adds the height that Rest() takes off again, so the copy lies exactly as high as this
		// grenade.
		player->SendMessage(GrenadeRestMessage(index, Point3D(position.x, position.y, position.z + kRestDrop), heading));
	}
}

void GrenadeController::Preprocess()
{
	MissileController::Preprocess();

	if (!trailSystem) trailSystem = AddTrail(kTrailColor, "texture/Trail");

	// A grenade restored at rest lies as it was saved.
	if (!AtRest()) AlignToPath(true);
	spinRate = kSpinRate;
}

void GrenadeController::EnterWorld(Zone *zone, const Point3D& position)
{
	PlayLaunchSound(zone, position, "model/GrenadeLauncher/Grenade", kSoundRange);
}

void GrenadeController::EnterZone(Zone *zone)
{
	SmokeTrailParticleSystem *system = GetTrail();
	if (system) system->AddEffectReference(zone);
}

void GrenadeController::Move()
{
	// An expired lifetime ends the frame's work here, before the grenade is moved.
	if (CountLifetime(&lifetime)) return;

	MissileController::Move();
}

void GrenadeController::UpdateTrail()
{
	// Turning a lying grenade would spoil the pose that Rest() gave it.
	if (AtRest()) return;

	SetTumble(GetPathTime() * spinRate + spinAngle);
	// The tumble goes on under water, but the smoke stops and its timer stands still.
	if (InWater()) return;

	trailTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (trailTimer > 0) return;

	// Adding the interval keeps the overshoot, so puffs hold their average pace: a timer at -15
	// waits 15 less. The floor of 0 stops one long frame from building up a backlog of puffs.
	trailTimer = std::max(trailTimer + kTrailInterval, 0);
	SmokeTrailParticleSystem *system = GetTrail();
	const Node *node = GetTargetNode();
	if ((system) && (node))
	{
		const Transform4D& transform = node->GetWorldTransform();
		// The z axis points forward at launch, so the puff starts behind the grenade's centre.
		system->AddTrailParticle(transform.GetTranslation() - transform.m[2] * kPuffOffset, kPuffLifetime, kPuffRadius);
	}
}

int32 GrenadeController::HandleGeometryHit(const Point3D& position)
{
	const CollisionData& data = GetCollisionData();
	const Geometry *geometry = dynamic_cast<const Geometry *>(data.geometryNode.GetTarget());

	// A fluid surface without its fluid controller is ordinary geometry.
	FluidController *fluid = ((geometry) && (geometry->GetGeometryType() == kGeometryPrimitive) && (geometry->GetPrimitiveType() == kPrimitiveFluid)) ? FluidController::Get(geometry->GetController()) : nullptr;
	if (fluid)
	{
		// The surface has been entered already; ignoring it lets the grenade move through the
		// fluid without a splash at each touch.
		if (InWater()) return (kMissileHitIgnored);

		if (TheMessageMgr) TheMessageMgr->SendMessageAll(GrenadeSplashMessage(GetControllerIndex(), position, GetContactVelocity(), fluid->GetControllerIndex()));
		return (kMissileHitHandled);
	}

	// Tried before the hit is applied or counted, so a portal does not start the fuse.
	if (PassPortal()) return (kMissileHitHandled);

	ApplyHitProperties();

	// Only the first bounce matters; the count stops where it cannot overflow.
	if (bounceCount < kMaxBounceCount) bounceCount++;
	// The count has to be raised first: the fuse starts when it becomes 1, and later bounces leave
	// the time running.
	if (bounceCount == 1) lifetime = kFuseTime;

	const Vector3D& v = GetContactVelocity();
	const Vector3D& n = data.normal;
	if (TheMessageMgr)
	{
		// The heading is drawn once by the sender and travels in the message, so the copies all
		// lie the same way.
		if (Rests(v, n)) TheMessageMgr->SendMessageAll(GrenadeRestMessage(GetControllerIndex(), position, Math::Random(256)));
		else TheMessageMgr->SendMessageAll(GrenadeBounceMessage(GetControllerIndex(), position, BounceVelocity(v, n)));
	}

	return (kMissileHitHandled);
}

// Two grenades knock each other away instead of exploding; whatever else is struck goes to
// StrikeCollider() and is hurt in the shooter's name.
int32 GrenadeController::HandleColliderHit(const Point3D& position)
{
	const CollisionData& data = GetCollisionData();
	Collider *other = data.collider;

	if ((other) && (other->GetColliderKind() & kColliderProjectile))
	{
		MissileController *missile = Get(other);
		if ((missile) && (missile->GetControllerType() == kControllerGrenade))
		{
			float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
			// The contact velocity is used because the grenade's speed changes along its curved
			// path.
			Vector3D w = ReboundVelocity(GetContactVelocity(), data.normal, data.colliderMotion, dtf);
			if (TheMessageMgr) TheMessageMgr->SendMessageAll(GrenadeBounceMessage(GetControllerIndex(), position, w));
			return (kMissileHitHandled);
		}
	}

	return (StrikeCollider(kDamage, GetShooterKey(), kBloodCount));
}

// Spent() only asks; the grenade is marked by Spend() in SendExplode(), so the splash must stay
// behind this test.
void GrenadeController::Explode(const Point3D& point)
{
	// The splash is dealt once, with the one explosion.
	if (Spent()) return;

	DealSplashDamage(point, kDamage, kSplashRadius, GetShooterKey());
	SendExplode(point, Vector3D(0.0F, 0.0F, 1.0F));
}

// Replaces the base's message with the grenade's own and leaves the direction out. Spend() is
// tested first, so a second call sends nothing.
void GrenadeController::SendExplode(const Point3D& point, const Vector3D&)
{
	if ((!Spend()) || (!TheMessageMgr)) return;

	TheMessageMgr->SendMessageAll(GrenadeExplodeMessage(GetControllerIndex(), point));
}
