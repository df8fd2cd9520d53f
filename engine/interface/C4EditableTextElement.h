#pragma once

#include "core/C4Types.h"

namespace C4
{
	// The key filters of editable text: a filter says whether a typed character may go into the text. Text
	// settings of the world editor use them too.
	class EditableTextElement
	{
		public:

			using KeyFilterProc = bool (uint32 code);

			// Digits, a sign and a decimal point: what a float setting may hold.
			static bool FloatNumberKeyFilter(uint32 code);
	};
}
