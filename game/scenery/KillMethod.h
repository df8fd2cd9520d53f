#pragma once

#include "world/C4Method.h"

enum : C4::Type
{
	kMethodKill = 'kill'
};

// The script method that kills the character its script targets, crediting nobody (attacker key 0). Any other
// target is left alone. It completes at once either way.
class KillMethod : public C4::Method
{
	public:

		KillMethod();
		KillMethod(const KillMethod& method);
		~KillMethod() override;

		// The registration's constructor: a method from the script memory pool, or null when it is exhausted.
		static C4::Method *Construct();

		C4::Method *Replicate() const override;
		void Execute(const C4::ScriptState *state) override;
};
