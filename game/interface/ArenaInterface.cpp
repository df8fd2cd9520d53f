/*
 * Defines a shared background colour and the overlay base's defaulted constructor and destructor.
 */
#include "game/interface/ArenaInterface.h"

const C4::ColorRGBA translucentBlack(0.0F, 0.0F, 0.0F, 0.375F);

ArenaInterface::ArenaInterface() = default;

ArenaInterface::~ArenaInterface() = default;
