#include "ArenaInterface.h"

ArenaInterface::ArenaInterface() = default;

ArenaInterface::~ArenaInterface() = default;
