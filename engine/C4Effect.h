#pragma once

#include "C4Node.h"

namespace C4
{
	enum : Type
	{
		kEffectParticleSystem = 'PART'
	};

	// A node that is only seen, never collided with: particle systems and the like.
	class Effect : public Node
	{
		public:

			explicit Effect(Type type) : Node(kNodeEffect), effectType(type) {}
			~Effect() override = default;

			Type GetEffectType() const { return (effectType); }

		private:

			Type effectType;
	};
}
