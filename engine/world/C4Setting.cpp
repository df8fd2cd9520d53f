/*
 * Turns text into typed editor values and applies them to an object by identifier.
 * ApplySettingText fetches the object's settings one at a time, lets the matching one parse the
 * text with its ReadText, and hands it back through SetSetting. A ReadText that refuses its text
 * leaves the stored value as it was. The number constructors store their value as given; the range
 * is checked only when text is read.
 */
#include "world/C4Setting.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/C4Resource.h"
#include "core/C4Text.h"

namespace C4
{
	Setting::Setting(SettingType type, Type identifier, const char *label) : settingType(type), settingIdentifier(identifier), settingLabel((label) ? label : "")
	{
	}

	Setting::~Setting() = default;

	Configurable::~Configurable() = default;

	int32 Configurable::GetSettingCount() const
	{
		return (0);
	}

	Setting *Configurable::GetSetting(int32) const
	{
		return (nullptr);
	}

	void Configurable::SetSetting(const Setting *)
	{
	}

	EngineResult ApplySettingText(Configurable *object, Type identifier, const char *text)
	{
		if (!object) return (kSettingUnknown);

		int32 count = object->GetSettingCount();
		for (int32 index = 0; index < count; index++)
		{
			// The pointer deletes each setting fetched, including those passed over. A null entry
			// is skipped, and of several with the same identifier only the first is tried.
			std::unique_ptr<Setting> setting(object->GetSetting(index));
			if ((!setting) || (setting->GetSettingIdentifier() != identifier)) continue;

			if (!setting->ReadText(text)) return (kSettingRefused);
			// The object is changed only after the text was accepted. SetSetting returns nothing,
			// so kEngineOkay does not tell whether the object kept the value.
			object->SetSetting(setting.get());
			return (kEngineOkay);
		}

		return (kSettingUnknown);
	}

	BooleanSetting::BooleanSetting(Type identifier, bool value, const char *label) : Setting(kSettingBoolean, identifier, label), booleanValue(value)
	{
	}

	BooleanSetting::~BooleanSetting() = default;

	bool BooleanSetting::ReadText(const char *text)
	{
		if (!text) return (false);

		// The match is exact, case included: "True" is refused.
		if ((std::strcmp(text, "1") == 0) || (std::strcmp(text, "true") == 0)) booleanValue = true;
		else if ((std::strcmp(text, "0") == 0) || (std::strcmp(text, "false") == 0)) booleanValue = false;
		else return (false);

		return (true);
	}

	// A negative limit becomes 0, which keeps the text empty; the limit must be set before SetText
	// uses it.
	TextSetting::TextSetting(Type identifier, const char *label, const char *text, int32 maxLength, EditableTextElement::KeyFilterProc *filter) : Setting(kSettingText, identifier, label), maxTextLength((maxLength > 0) ? maxLength : 0), keyFilter(filter)
	{
		SetText(text);
	}

	TextSetting::~TextSetting() = default;

	void TextSetting::SetText(const char *text)
	{
		settingText = (text) ? text : "";
		// Too long a text is cut here, not refused as in ReadText, and the key filter is not
		// asked: with a limit of 4, "abcdef" becomes "abcd".
		if (static_cast<int32>(settingText.size()) > maxTextLength) settingText.resize(maxTextLength);
	}

	bool TextSetting::TypeKey(uint32 code)
	{
		// Only codes 1 to 127 are stored, so ReadText refuses a text with a byte above that.
		if ((code == 0) || (code > 127) || (static_cast<int32>(settingText.size()) >= maxTextLength)) return (false);
		if ((keyFilter) && (!(*keyFilter)(code))) return (false);

		settingText.push_back(static_cast<char>(code));
		return (true);
	}

	bool TextSetting::ReadText(const char *text)
	{
		if ((!text) || (Text::GetTextLength(text) > maxTextLength)) return (false);

		std::string previous;
		// The text is emptied first because TypeKey appends and measures room from the current
		// length; the old text is swapped back if a key is refused.
		previous.swap(settingText);
		for (const char *c = text; *c; c++)
		{
			if (!TypeKey(static_cast<uint8>(*c)))
			{
				settingText.swap(previous);
				return (false);
			}
		}

		return (true);
	}

	FloatSetting::FloatSetting(Type identifier, float value, const char *label, float minimum, float maximum, float step) : Setting(kSettingFloat, identifier, label), floatValue(value), minValue(minimum), maxValue(maximum), stepValue(step)
	{
	}

	FloatSetting::~FloatSetting() = default;

	bool FloatSetting::ReadText(const char *text)
	{
		float value;
		// Both ends of the range are allowed. The step is not checked: with a range of 0 to 1 in
		// steps of 0.25, 0.3 is accepted.
		if ((!Text::ReadWholeFloat(text, &value)) || (value < minValue) || (value > maxValue)) return (false);

		floatValue = value;
		return (true);
	}

	IntegerSetting::IntegerSetting(Type identifier, int32 value, const char *label, int32 minimum, int32 maximum, int32 step) : Setting(kSettingInteger, identifier, label), integerValue(value), minValue(minimum), maxValue(maximum), stepValue(step)
	{
	}

	IntegerSetting::~IntegerSetting() = default;

	bool IntegerSetting::ReadText(const char *text)
	{
		int32 value;
		if ((!Text::ReadInteger(text, &value)) || (value < minValue) || (value > maxValue)) return (false);

		integerValue = value;
		return (true);
	}

	ColorSetting::ColorSetting(Type identifier, const ColorRGBA& color, const char *label, const char *picker, uint32 flags) : Setting(kSettingColor, identifier, label), settingColor(color), pickerLabel((picker) ? picker : ""), colorFlags(flags)
	{
	}

	ColorSetting::~ColorSetting() = default;

	bool ColorSetting::ReadText(const char *text)
	{
		uint32 rgba;
		if (!Text::StringToColor(text, &rgba)) return (false);

		constexpr float kScale = 1.0F / 255.0F;
		// Red sits in the highest byte and alpha in the lowest: 0xFF8000FF gives red 1, green
		// 128/255 or about 0.502, blue 0 and alpha 1.
		settingColor.Set(static_cast<float>(rgba >> 24) * kScale, static_cast<float>((rgba >> 16) & 0xFF) * kScale, static_cast<float>((rgba >> 8) & 0xFF) * kScale, static_cast<float>(rgba & 0xFF) * kScale);
		return (true);
	}

	HeadingSetting::HeadingSetting(Type identifier, float heading, const char *label) : Setting(kSettingHeading, identifier, label), settingHeading(heading)
	{
	}

	HeadingSetting::~HeadingSetting() = default;

	bool HeadingSetting::ReadText(const char *text)
	{
		float degrees;
		// Both -360 and 360 are accepted, and the angle is not wrapped; 90 is stored as about
		// 1.571.
		if ((!Text::ReadWholeFloat(text, &degrees)) || (std::fabs(degrees) > 360.0F)) return (false);

		settingHeading = degrees * K::radians;
		return (true);
	}

	ResourceSetting::ResourceSetting(Type identifier, const char *name, const char *label, const char *picker, const ResourceDescriptor *descriptor, const char *) : Setting(kSettingResource, identifier, label), pickerLabel((picker) ? picker : ""), resourceDescriptor(descriptor)
	{
		if ((name) && (ValidName(name))) resourceName = name;
	}

	ResourceSetting::~ResourceSetting() = default;

	bool ResourceSetting::ValidName(const char *name)
	{
		if (!name) return (false);
		if (name[0] == 0) return (true);
		return ((Text::GetTextLength(name) <= kMaxResourceNameLength) && (ResourceMgr::ValidResourceName(name)));
	}

	bool ResourceSetting::ReadText(const char *text)
	{
		// ValidName refuses null, so the assignment below never receives one.
		if (!ValidName(text)) return (false);

		resourceName = text;
		return (true);
	}
}
