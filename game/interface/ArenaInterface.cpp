#include "interface/ArenaInterface.h"

ArenaInterface::ArenaInterface() = default;

ArenaInterface::~ArenaInterface() = default;
