// A module whose ConstructApplication returns null, as when its allocation fails.

#include "core/C4Application.h"

extern "C" C4::Application *ConstructApplication()
{
	return (nullptr);
}
