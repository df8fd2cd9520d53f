/*
 * Flies the fireball under gravity, turns its model along the flight and spaces smoke puffs by
 * distance travelled instead of by frame. A surface hit deals splash damage and then sends the
 * explosion, while a character hit goes through StrikeCollider(). puffDistance carries the
 * distance not yet covered by a puff from one frame to the next, and it is saved together with the
 * lifetime.
 */
#include "game/weapons/FireballController.h"

#include <new>

#include "core/C4Time.h"
#include "world/C4Packing.h"
#include "world/C4Zone.h"

#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

namespace
{
	// A 4-byte integer and a 4-byte float, in the order Pack() writes them.
	constexpr ChunkLayout kDataChunk = {'data', 8};
	constexpr ChunkLayout kFireballChunks[] = {kDataChunk};

	constexpr ColorRGB kLightColor(1.0F, 0.5F, 0.1F);
	constexpr float kLightRange = 5.0F;
	constexpr ColorRGBA kTrailColor(1.0F, 1.0F, 1.0F, 0.5F);

	constexpr MissileMessageCodes kFireballMessageCodes = {kFireballMessageTeleport, kFireballMessageExplode, kFireballMessageBurst};
}

FireballController::FireballController() : MissileController(kControllerFireball, kRadius, kFireballMessageCodes)
{
}

// Gravity bends this path, so code that needs the heading asks for the current velocity, not the
// initial one. The final 0 is the shooter key.
FireballController::FireballController(const Point3D& position, const Vector3D& velocity) : MissileController(kControllerFireball, kRadius, kFireballMessageCodes, kProjectileGravity, position, velocity, kImpulse, 0), lifetime(kLifetime)
{
}

FireballController::~FireballController()
{
	ReleaseTrail(GetTrail());
}

Controller *FireballController::Construct()
{
	return (new (std::nothrow) FireballController);
}

SmokeTrailParticleSystem *FireballController::GetTrail() const
{
	return (static_cast<SmokeTrailParticleSystem *>(trail.GetTarget()));
}

void FireballController::Pack(Packer& data, uint32 packFlags) const
{
	MissileController::Pack(data, packFlags);

	data << kDataChunk << lifetime << puffDistance;
	data.WriteTerminator();
}

bool FireballController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MissileController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kFireballChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		int32 time;
		float distance;
		chunk >> time >> distance;
		// The range test comes before the sign test so that a value that is not a number is
		// refused too; the fields are set only after both.
		if ((!InWorldRange(distance)) || (distance < 0.0F)) return (false);

		lifetime = ReadCountdown(time, kLifetime);
		puffDistance = distance;
		return (true);
	}));
}

void FireballController::Teleport(const Point3D& position, const Vector3D& velocity, const Point3D& effectPoint)
{
	RestartPath(position, velocity);
	PlaceNode(position);

	PlayTeleportSound(effectPoint);
	AddTeleportFlash(effectPoint);
}

void FireballController::ShowExplode(const Point3D& point, const Vector3D& direction)
{
	// Moves the scorch from the ball's centre back to the surface it touched, one radius along the
	// normal.
	ShowExplosion(point, new (std::nothrow) FireballExplosionParticleSystem, point - direction * kRadius, direction);
}

void FireballController::SendInitialStateMessages(Player *player) const
{
	const Node *node = GetTargetNode();
	if ((!player) || (!node)) return;

	player->SendMessage(CreateFireballMessage(GetControllerIndex(), node->GetWorldPosition(), GetCurrentVelocity()));
}

void FireballController::Preprocess()
{
	MissileController::Preprocess();

	// The link tests keep a second call from adding another trail or light while the first still
	// exists.
	if (!trail) trail = AddTrail(kTrailColor, "texture/Smoke");
	if (!light) light = AddLight(kLightColor, kLightRange, GetTargetNode());
}

void FireballController::EnterZone(Zone *zone)
{
	SmokeTrailParticleSystem *system = GetTrail();
	if (system) system->AddEffectReference(zone);
}

void FireballController::Move()
{
	// When the lifetime has run out, the fireball does not fly on in this frame.
	if (CountLifetime(&lifetime)) return;

	MissileController::Move();
}

int32 FireballController::HandleGeometryHit(const Point3D& position)
{
	// Going through a portal is not an impact, so it must be ruled out before damage is dealt.
	if (PassPortal()) return (kMissileHitHandled);

	// The fireball belongs to no player: nobody is credited with its splash.
	DealSplashDamage(GetCollisionData().point, kDamage, kSplashRadius, 0);
	ApplyHitProperties();
	SendExplode(position, GetCollisionData().normal);
	return (kMissileHitDestroyed);
}

int32 FireballController::HandleColliderHit(const Point3D&)
{
	return (StrikeCollider(kDamage, 0, kBloodCount));
}

void FireballController::UpdateTrail()
{
	Node *node = GetTargetNode();
	const TimeMgr *timeMgr = TheTimeMgr;
	if ((!node) || (!timeMgr)) return;

	Vector3D u = GetCurrentVelocity();
	float speed = Magnitude(u);
	Vector3D d = GetDirection(u);

	// The model's z axis points back along the flight.
	Vector3D w = -d;
	// Any perpendicular will do, because only the z axis has to follow the flight; the cross
	// product then completes a right-handed set of axes.
	Vector3D x = Normalize(Math::CreatePerpendicular(w));
	Vector3D y = w % x;
	Matrix3D rotation(x, y, w);
	const Node *parent = node->GetSuperNode();
	// The rotation is built in world space, but a node's matrix is relative to its parent, so the
	// parent's rotation is taken out first.
	node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().GetMatrix3D() * rotation : rotation);
	node->Invalidate();

	float dist = speed * timeMgr->GetFloatDeltaTime() + puffDistance;
	// The distance must be in range before it is cast to an integer below.
	if (!InWorldRange(dist)) dist = 0.0F;

	int32 n = static_cast<int32>(dist * 1.25F);     // one puff per kPuffSpacing
	if (n == 0)
	{
		puffDistance = dist;
		return;
	}

	// With 0.5 carried and 1.4 flown, dist is 1.9: two puffs are due and 0.3 is carried on. The
	// remainder is taken before the cap, so puffs beyond kMaxPuffCount are dropped: 8.2 makes ten
	// due, emits four and carries 0.2.
	puffDistance = dist - static_cast<float>(n) * kPuffSpacing;
	if (n > kMaxPuffCount) n = kMaxPuffCount;

	SmokeTrailParticleSystem *system = GetTrail();
	if (!system) return;

	const Point3D& p = node->GetWorldPosition();
	for (int32 i = 0; i < n; i++)
	{
		// One draw a statement, the lifetime first as runs have always taken them: the compiler orders the draws of
		// one expression.
		int32 lifeTime = 1500 + Math::Random(1000);
		// Places the puff at a random point on the stretch behind the ball, so a fast fireball
		// leaves no clumps at its frame positions.
		float back = Math::RandomFloat(1.0F) * dist;
		system->AddTrailParticle(p - d * back, lifeTime, 0.75F);
	}
}

void FireballController::Explode(const Point3D& point)
{
	SendExplode(point, GetCurrentVelocity());
}
