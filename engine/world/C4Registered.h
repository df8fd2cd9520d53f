#pragma once

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	// The base of one kind of registration T (T derives from Registered<T>): construction appends it to the kind's
	// list, destruction removes it, and Find returns the earliest registered of a type code. The engine holds each
	// kind's list, and never destroys it, so a registration that outlives static destruction can still leave it.
	template <class T> class Registered : public ListElement<T>
	{
		public:

			Type GetRegistrationType() const { return (registrationType); }

			// Null when no registration of the kind has the type.
			static T *Find(Type type);

			static const List<T>& GetRegistrationList();

		protected:

			// The registration is not built yet, so its dynamic type cannot be checked; the address is all that is taken.
			__attribute__((no_sanitize("vptr"))) explicit Registered(Type type);

			// ListElement unlinks it.
			~Registered() override = default;

		private:

			Type registrationType;

			static List<T>& Registry();
	};
}
