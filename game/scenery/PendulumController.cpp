/*
 * Swings a node about a centre locator as two independent damped sine waves, one about the y axis
 * and one about the x axis. Preprocess finds the locators, takes the rest transform and derives
 * the length and frequency; until it has done so, Move and Impulse do nothing. Move works out each
 * pose afresh from the rest transform, so errors do not build up in the node. Impulse computes a
 * new swing on the deciding machine but does not store it: the swing changes when the state
 * message reaches ReceiveMessage. The properties put on the geometry lead from a piece of it back
 * to the controller.
 */
#include "game/scenery/PendulumController.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "network/C4Compression.h"
#include "world/C4Marker.h"
#include "world/C4Packing.h"

#include "game/scenery/ScenerySupport.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kParameterChunk = {'parm', 8};       // mass, largest swing angle
	constexpr ChunkLayout kTransformChunk = {'xfrm', Scenery::kPackedTransformSize};
	constexpr ChunkLayout kStateChunk = {'stat', 16};          // phases, amplitudes
	constexpr ChunkLayout kPendulumChunks[] = {kFlagsChunk, kParameterChunk, kTransformChunk, kStateChunk};

	constexpr Type kMarkerReference = 'RFER';
	constexpr Type kLocatorCenter = 'cent';
	constexpr Type kLocatorMass = 'mass';

	constexpr float kDampingPerMs = 0.00002F;
	constexpr float kMinRate = 1.0e-9F;         // a rate term below this leaves an axis as it was

	// One axis pushed to a new rate u (distance per ms) at its current angle: the phase and amplitude that keep the
	// angle and take the rate. An axis whose rate is too small to divide by keeps its swing.
	void RetuneAxis(float angle, float rate, float length, float *phase, float *amplitude)
	{
		// Since angle = A sin(phase), and Impulse builds the rate as length × A cos(phase) with no
		// frequency in it, w is A cos(phase). The two places must keep the same form. Written this
		// way round, the test below also stops a rate that is not a number.
		float w = rate / length;
		if (!(std::fabs(w) > kMinRate)) return;

		// q is the tangent of the phase, and the amplitude takes the sign of w, which lets the
		// phase stay between −π/2 and π/2. With an angle of 0.3 and w of 0.4, q is 0.75, the phase
		// 0.6435 and the amplitude 1.25 × 0.4 = 0.5; sin gives back 0.6 × 0.5 = 0.3 and cos 0.8 ×
		// 0.5 = 0.4.
		float q = angle / w;
		float newPhase = std::atan(q);
		float newAmplitude = std::sqrt(q * q + 1.0F) * w;
		if (!InWorldRange(newPhase, newAmplitude)) return;

		*phase = newPhase;
		*amplitude = newAmplitude;
	}
}

PendulumStateMessage::PendulumStateMessage(int32 index) : ControllerMessage(kPendulumMessageState, index)
{
}

PendulumStateMessage::PendulumStateMessage(int32 index, const Vector2D& phase, const Vector2D& amplitude) : ControllerMessage(kPendulumMessageState, index), swingPhase(phase), swingAmplitude(amplitude)
{
}

PendulumStateMessage::~PendulumStateMessage() = default;

void PendulumStateMessage::Compress(Compressor& data) const
{
	data << swingPhase.x << swingPhase.y << swingAmplitude.x << swingAmplitude.y;
}

bool PendulumStateMessage::Decompress(Decompressor& data)
{
	data >> swingPhase.x >> swingPhase.y >> swingAmplitude.x >> swingAmplitude.y;
	// A message cut short or with a value out of range is refused here, so ReceiveMessage can
	// store what it gets without a test.
	return ((!data.Failed()) && (InWorldRange(swingPhase.x, swingPhase.y, swingAmplitude.x, swingAmplitude.y)));
}

PendulumController::PendulumController() : Controller(kControllerPendulum)
{
}

// The initialized flag is dropped so that the copy takes the rest transform of its own node in
// Preprocess. The locators, length and frequency are not copied either, as Preprocess finds them
// again under the new node.
PendulumController::PendulumController(const PendulumController& pendulum) : Controller(pendulum), pendulumFlags(pendulum.pendulumFlags & ~kPendulumInitialized), pendulumMass(pendulum.pendulumMass), maxSwingAngle(pendulum.maxSwingAngle)
{
}

PendulumController::~PendulumController() = default;

Controller *PendulumController::Construct()
{
	return (new (std::nothrow) PendulumController);
}

bool PendulumController::ValidNode(const Node *node)
{
	if (!node) return (false);
	if (node->GetNodeType() == kNodeGeneric) return (true);
	return ((node->GetNodeType() == kNodeMarker) && (static_cast<const Marker *>(node)->GetMarkerType() == kMarkerReference));
}

bool PendulumController::Swingable() const
{
	// The frequency is above zero only after Preprocess has measured a usable length, so this also
	// guards the divisions by length in Impulse.
	return ((centerLocator.GetTarget()) && (massLocator.GetTarget()) && (swingFrequency > 0.0F));
}

Controller *PendulumController::Replicate() const
{
	return (new (std::nothrow) PendulumController(*this));
}

ControllerMessage *PendulumController::ConstructMessage(ControllerMessageType type) const
{
	if (type == kPendulumMessageState) return (new PendulumStateMessage(GetControllerIndex()));
	return (Controller::ConstructMessage(type));
}

void PendulumController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() == kPendulumMessageState)
	{
		// The cast relies on ConstructMessage making a PendulumStateMessage for this type.
		const PendulumStateMessage *m = static_cast<const PendulumStateMessage *>(message);
		swingPhase = m->GetPhase();
		swingAmplitude = m->GetAmplitude();
	}
	else Controller::ReceiveMessage(message);
}

void PendulumController::SendInitialStateMessages(Player *player) const
{
	// A pendulum with no amplitude on either axis has no swing to pass on, so nothing is sent.
	if ((swingAmplitude.x != 0.0F) || (swingAmplitude.y != 0.0F)) player->SendMessage(PendulumStateMessage(GetControllerIndex(), swingPhase, swingAmplitude));
}

void PendulumController::Preprocess()
{
	Controller::Preprocess();
	// Cleared first, so that a locator found by an earlier run is not kept when it is no longer
	// below the node.
	centerLocator = nullptr;
	massLocator = nullptr;

	Node *target = GetTargetNode();
	if (!target) return;

	// Taken once only. A game saved in mid-swing loads with the node tilted, and taking the
	// transform again would make that tilt the new rest pose.
	if (!(pendulumFlags & kPendulumInitialized))
	{
		pendulumFlags |= kPendulumInitialized;
		initialTransform = target->GetNodeTransform();
	}

	// The walk covers the whole subtree, not just the direct children. Where several locators have
	// the same type, the last one met is used.
	for (Node *node = target->GetFirstSubnode(); node; node = node->GetNextNode(target))
	{
		if ((node->GetNodeType() == kNodeMarker) && (static_cast<Marker *>(node)->GetMarkerType() == kMarkerLocator))
		{
			Type type = static_cast<LocatorMarker *>(node)->GetLocatorType();
			if (type == kLocatorCenter) centerLocator = node;
			else if (type == kLocatorMass) massLocator = node;
		}
		else if (node->GetNodeType() == kNodeGeometry)
		{
			// A second Preprocess finds the property already there; one the node refuses is not kept.
			const PendulumProperty *existing = static_cast<const PendulumProperty *>(node->GetProperty(kPropertyPendulum));
			if ((existing) && (existing->GetController() == this)) continue;

			PendulumProperty *property = new (std::nothrow) PendulumProperty(this);
			if ((property) && (!node->AddProperty(property))) delete property;
		}
	}

	// The defaults stand when a locator is absent or the two are too close; a frequency of zero is
	// what makes Swingable say no.
	pendulumLength = 1.0F;
	swingFrequency = 0.0F;

	const Node *center = centerLocator;
	const Node *mass = massLocator;
	if ((center) && (mass))
	{
		float length = Magnitude(mass->GetWorldPosition() - center->GetWorldPosition());
		if ((InWorldRange(length)) && (length >= kMinLength))
		{
			pendulumLength = length;
			// The small-angle pendulum formula, the root of g / length: four times the length
			// halves the frequency.
			swingFrequency = std::sqrt(-K::gravity / length);
			// Replaces the limit whatever it was, also one read by Unpack, and Pack then writes
			// the replaced value.
			if (length > kLongPendulum) maxSwingAngle = kLongSwingAngle;
		}
	}
}

void PendulumController::Move()
{
	Node *target = GetTargetNode();
	const Node *center = centerLocator;
	if ((!target) || (!center) || (!Swingable())) return;
	if ((swingAmplitude.x == 0.0F) && (swingAmplitude.y == 0.0F)) return;

	float dt = TheTimeMgr->GetFloatDeltaTime();
	float *phase[2] = {&swingPhase.x, &swingPhase.y};
	float *amplitude[2] = {&swingAmplitude.x, &swingAmplitude.y};
	// Linear per frame: 50 ms keeps 0.999 of the amplitude. The floor of zero stops a frame longer
	// than 50000 ms from turning the amplitude negative.
	float damping = std::fmax(1.0F - dt * kDampingPerMs, 0.0F);
	float angle[2];

	for (int k = 0; k < 2; k++)
	{
		// A remainder keeps a long frame in (−π, π] too.
		*phase[k] += swingFrequency * dt;
		if (*phase[k] > K::pi) *phase[k] = std::remainder(*phase[k], K::two_pi);

		*amplitude[k] *= damping;
		angle[k] = std::sin(*phase[k]) * *amplitude[k];

		// At the limit the swing restarts from the extreme on the side it reached.
		if (std::fabs(angle[k]) > maxSwingAngle)
		{
			// The amplitude keeps its sign, and the phase is chosen so that their product lands on
			// the side reached. With a limit of 1.2, an amplitude of −1.5 and an angle of 1.3, the
			// amplitude becomes −1.2 and the phase −π/2, and sin(−π/2) × −1.2 is 1.2 again.
			float side = (angle[k] > 0.0F) ? 1.0F : -1.0F;
			float sign = (*amplitude[k] > 0.0F) ? 1.0F : -1.0F;
			angle[k] = side * maxSwingAngle;
			*amplitude[k] = sign * maxSwingAngle;
			*phase[k] = side * sign * K::pi_over_2;
		}
	}

	Matrix3D ry, rx;
	ry.SetRotationAboutY(angle[0]);
	rx.SetRotationAboutX(angle[1]);
	Matrix3D rotation = ry * rx;

	// The centre in the node's own space. As the locator hangs below the node it moves along with
	// it, so this point stays the same at each pose.
	Point3D c = target->GetInverseWorldTransform() * center->GetWorldPosition();
	// A rotation that leaves c in place: c goes to Rc + (c − Rc) = c. It is applied in node space,
	// before the rest transform.
	Transform4D swing(rotation, c - rotation * Vector3D(c));
	Scenery::PlaceNode(target, initialTransform * swing);
}

void PendulumController::Impulse(const Point3D& point, const Vector3D& force)
{
	Node *target = GetTargetNode();
	const Node *center = centerLocator;
	const Node *mass = massLocator;
	if ((!Game::Deciding()) || (!target) || (!Swingable()) || (!center) || (!mass)) return;
	if (!InWorldRange(point.x, point.y, point.z, force.x, force.y, force.z)) return;

	float length = pendulumLength;
	// The present angles and rates from the phases and amplitudes. The push is added to the rates,
	// while the angles go into RetuneAxis unchanged, so the node does not jump.
	float angleX = std::sin(swingPhase.x) * swingAmplitude.x;
	float angleY = std::sin(swingPhase.y) * swingAmplitude.y;
	float rateX = length * swingAmplitude.x * std::cos(swingPhase.x);
	float rateY = length * swingAmplitude.y * std::cos(swingPhase.y);

	Vector3D d = mass->GetWorldPosition() - center->GetWorldPosition();
	// Each vector is square to the arm within one swing plane and as long as the arm's share in
	// that plane, so dividing by the lever below makes it a unit direction.
	Vector3D ax(-d.z, 0.0F, d.x);
	Vector3D ay(0.0F, -d.z, d.y);
	// Grows with the square of the distance from the centre: a hit halfway down the arm counts a
	// quarter, and with a mass of 2 an eighth.
	float k = SquaredMag(point - center->GetWorldPosition()) / (length * length) / pendulumMass;
	Vector3D f = target->GetInverseWorldTransform() * force;

	// An arm along an axis has no lever in that plane: the push changes nothing there.
	float leverX = std::sqrt(d.x * d.x + d.z * d.z);
	float leverY = std::sqrt(d.y * d.y + d.z * d.z);
	// The signs differ because the rotations do. For a mass straight below the centre, a positive
	// turn about y carries it toward −x, so a push along +x lowers that rate; a positive turn
	// about x carries it toward +y, so a push along +y raises the other.
	if (leverX > kMinLength) rateX -= (f * ax) / leverX * k;
	if (leverY > kMinLength) rateY += (f * ay) / leverY * k;

	// Retuned as copies: an axis that RetuneAxis leaves alone is sent with its present swing.
	Vector2D phase = swingPhase;
	Vector2D amplitude = swingAmplitude;
	RetuneAxis(angleX, rateX, length, &phase.x, &amplitude.x);
	RetuneAxis(angleY, rateY, length, &phase.y, &amplitude.y);

	Game::SendToAll(PendulumStateMessage(GetControllerIndex(), phase, amplitude));
}

void PendulumController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	data << kFlagsChunk << pendulumFlags;
	data << kParameterChunk << pendulumMass << maxSwingAngle;
	// The rest transform and the swing mean something only once Preprocess has run, so an
	// uninitialized pendulum saves just its flags and parameters.
	if (pendulumFlags & kPendulumInitialized)
	{
		data << kTransformChunk;
		Scenery::PackTransform(data, initialTransform);
		data << kStateChunk << swingPhase.x << swingPhase.y << swingAmplitude.x << swingAmplitude.y;
	}

	data.WriteTerminator();
}

bool PendulumController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kPendulumChunks, [this](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		switch (header.type)
		{
			case kFlagsChunk.type:

				chunk >> pendulumFlags;
				return (true);

			case kParameterChunk.type:
			{
				float mass, angle;
				chunk >> mass >> angle;
				// Impulse divides by the mass, so zero is refused, and Move needs a limit that is
				// not negative. Both values are stored only when both pass.
				if ((!InWorldRange(mass, angle)) || (!(mass > 0.0F)) || (!(angle >= 0.0F))) return (false);
				pendulumMass = mass;
				maxSwingAngle = angle;
				return (true);
			}

			case kTransformChunk.type:

				return (Scenery::UnpackTransform(chunk, &initialTransform));
		}

		// Reached by the state chunk alone, the one layout in kPendulumChunks without a case
		// above. A layout added to that list needs its own case.
		Vector2D phase, amplitude;
		chunk >> phase.x >> phase.y >> amplitude.x >> amplitude.y;
		if (!InWorldRange(phase.x, phase.y, amplitude.x, amplitude.y)) return (false);
		swingPhase = phase;
		swingAmplitude = amplitude;
		return (true);
	}));
}

PendulumProperty::PendulumProperty(PendulumController *controller) : Property(kPropertyPendulum), controllerLink(controller)
{
	// Not saved with the node, since Preprocess attaches a new one that points to the live
	// controller.
	SetPropertyFlags(kPropertyNonpersistent);
}

PendulumProperty::~PendulumProperty() = default;
