#include "interface/C4EditableTextElement.h"

namespace C4
{
	bool EditableTextElement::FloatNumberKeyFilter(uint32 code)
	{
		return (((code >= '0') && (code <= '9')) || (code == '-') || (code == '.'));
	}
}
