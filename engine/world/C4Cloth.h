#pragma once

#include "world/C4Controller.h"
#include "world/C4Geometry.h"

namespace C4
{
	enum : Type
	{
		kPrimitiveCloth = 'CLTH',
		kControllerCloth = 'CLTH'
	};

	// Moves a cloth in the wind: the cloth's billow (its largest displacement, in the node's space) follows the wind
	// vector, so a gust shows within a few hundred milliseconds and fades as smoothly. The cloth geometry makes and
	// owns it; it is not registered and is saved with its geometry.
	class ClothController : public Controller
	{
		public:

			static constexpr float kBillowPerWind = 100.0F;      // displacement per unit of wind
			static constexpr float kResponseRate = 0.005F;       // share of the gap to the wind closed per ms

			ClothController();
			~ClothController() override;

			// The wind the cloth is in, units per ms. A vector that is not finite is refused and changes nothing.
			const Vector3D& GetWindVector() const { return (windVector); }
			bool SetWindVector(const Vector3D& wind);

			const Vector3D& GetBillow() const { return (clothBillow); }

			// The saved billow; false, and nothing changed, for one that is not finite.
			bool SetBillow(const Vector3D& billow);

			void Move() override;

		private:

			Vector3D windVector;
			Vector3D clothBillow;
	};

	// A flag or a banner: a primitive of primitive type 'CLTH' hanging in boxMin..boxMax of its node's space, moved
	// by its own ClothController.
	class ClothGeometry : public Geometry
	{
		public:

			ClothGeometry(const Vector3D& boxMin, const Vector3D& boxMax);
			~ClothGeometry() override;

			Type GetPrimitiveType() const override { return (kPrimitiveCloth); }

			// Null only when the controller could not be made.
			ClothController *GetClothController() const { return (static_cast<ClothController *>(GetController())); }
	};

	// The cloth controller of a node that is cloth geometry; null for any other node.
	ClothController *GetClothController(Node *node);
}
