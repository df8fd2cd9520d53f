#pragma once

#include "world/C4Node.h"

namespace C4
{
	enum : Type
	{
		kNodeEmitter = 'EMIT'
	};

	enum : Type
	{
		kEmitterBox = 'BOX ',
		kEmitterCylinder = 'CYLD',
		kEmitterSphere = 'SPHR'
	};

	// The connected node of a particle system: the emitter whose volume its particles start from.
	enum : Type
	{
		kConnectorEmitter = 'EMIT'
	};

	// A volume that particle systems emit from. It stands on its node's origin: the base is the plane z = 0 of its
	// own space and the volume rises along its z axis, centred on that axis.
	class Emitter : public Node
	{
		public:

			~Emitter() override;

			Type GetEmitterType() const { return (emitterType); }
			Type GetNodeSubtype() const override { return (emitterType); }

			// A random point on the top of the volume, in the emitter's own space, from the engine's generator.
			virtual Point3D GetRandomTopPoint() const = 0;

			// The volume's extents for saving: box size, cylinder radius and height, sphere radius (unused parts 0).
			virtual Vector3D GetEmitterSize() const = 0;

			// A new emitter of the type and size GetEmitterSize gave, or null for a type or size no emitter has (a size
			// must be finite, above 0 and within the world's range).
			static Emitter *Construct(Type type, const Vector3D& size);

		protected:

			explicit Emitter(Type type) : Node(kNodeEmitter), emitterType(type) {}

		private:

			Type emitterType;
	};

	// A box of size.x by size.y centred on the axis, size.z high; its top is the face z = size.z.
	class BoxEmitter final : public Emitter
	{
		public:

			explicit BoxEmitter(const Vector3D& size);
			~BoxEmitter() override;

			const Vector3D& GetBoxSize() const { return (boxSize); }

			Point3D GetRandomTopPoint() const override;
			Vector3D GetEmitterSize() const override { return (boxSize); }

		private:

			Vector3D boxSize;
	};

	// An upright cylinder of the radius and height; its top is the disc z = height.
	class CylinderEmitter final : public Emitter
	{
		public:

			CylinderEmitter(float radius, float height);
			~CylinderEmitter() override;

			float GetCylinderRadius() const { return (cylinderRadius); }
			float GetCylinderHeight() const { return (cylinderHeight); }

			Point3D GetRandomTopPoint() const override;
			Vector3D GetEmitterSize() const override { return (Vector3D(cylinderRadius, cylinderHeight, 0.0F)); }

		private:

			float cylinderRadius;
			float cylinderHeight;
	};

	// A sphere of the radius about the origin; its top is the upper half of its surface.
	class SphereEmitter final : public Emitter
	{
		public:

			explicit SphereEmitter(float radius);
			~SphereEmitter() override;

			float GetSphereRadius() const { return (sphereRadius); }

			Point3D GetRandomTopPoint() const override;
			Vector3D GetEmitterSize() const override { return (Vector3D(sphereRadius, 0.0F, 0.0F)); }

		private:

			float sphereRadius;
	};
}
