#include <new>

#include "WalkerApplication.h"

// The module's one export: the engine calls it once after loading the library.
extern "C" C4::Application *ConstructApplication()
{
	return (new (std::nothrow) Kelvane::WalkerApplication);
}
