#pragma once

#include <new>

#include "core/C4Types.h"

namespace C4
{
	constexpr EngineResult kEngineOutOfMemory = 'NMEM';

	// Makes and deletes an engine manager behind its global pointer (TheGraphicsMgr for GraphicsMgr). A manager
	// made anew reads its settings again, so deleting and making one is how a change that needs a restart takes
	// effect. Each manager that allows it names its pointer by specialising ManagerPointer beside its class.
	template <class T> T *&ManagerPointer();

	template <class T> class Manager
	{
		public:

			// Makes the manager when there is none. Returns 0 (also when one exists) or kEngineOutOfMemory.
			static EngineResult New()
			{
				T *&manager = ManagerPointer<T>();
				if (!manager) manager = new (std::nothrow) T;
				return ((manager) ? kEngineOkay : kEngineOutOfMemory);
			}

			// Deletes the manager and clears its pointer; nothing when there is none.
			static void Delete()
			{
				T *&manager = ManagerPointer<T>();
				T *old = manager;
				manager = nullptr;
				delete old;
			}
	};
}
