#pragma once

// The material attribute of burning surfaces and flame particles, FireAttribute, is declared with the effects.
#include "effects/C4Effect.h"
#include "effects/C4Particles.h"
