#include "world/C4Setting.h"

namespace C4
{
	Setting::Setting(SettingType type, Type identifier, const char *label) : settingType(type), settingIdentifier(identifier), settingLabel((label) ? label : "")
	{
	}

	Setting::~Setting() = default;

	TextSetting::TextSetting(Type identifier, const char *label, const char *text, int32 maxLength, EditableTextElement::KeyFilterProc *filter) : Setting(kSettingText, identifier, label), maxTextLength((maxLength > 0) ? maxLength : 0), keyFilter(filter)
	{
		SetText(text);
	}

	TextSetting::~TextSetting() = default;

	void TextSetting::SetText(const char *text)
	{
		settingText = (text) ? text : "";
		if (static_cast<int32>(settingText.size()) > maxTextLength) settingText.resize(maxTextLength);
	}

	bool TextSetting::TypeKey(uint32 code)
	{
		if ((code == 0) || (code > 127) || (static_cast<int32>(settingText.size()) >= maxTextLength)) return (false);
		if ((keyFilter) && (!(*keyFilter)(code))) return (false);

		settingText.push_back(static_cast<char>(code));
		return (true);
	}
}
