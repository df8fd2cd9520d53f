#pragma once

#include "core/C4Types.h"

namespace C4
{
	class Zone;

	// The engine's world and model files: JSON documents under the data folder, described in data/README.md.

	// Reads the world resource "name" (file name + ".json") into a new root zone, null when the file has none. Returns 0,
	// or kWorldBadName, kWorldMissing or kWorldMalformed having reported the reason; nothing is built on failure.
	EngineResult ReadWorldResource(const char *name, Zone **rootZone);

	// Builds a root zone from the text of a world file; the name only labels the reported lines.
	EngineResult ReadWorldText(const char *name, const char *text, Zone **rootZone);

	constexpr EngineResult kModelMalformed = 'MBAD';
}
