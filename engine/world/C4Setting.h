#pragma once

#include <string>

#include "interface/C4EditableTextElement.h"
#include "core/C4Types.h"

namespace C4
{
	using SettingType = Type;

	enum : SettingType
	{
		kSettingText = 'TEXT'
	};

	// One value of an object that the world editor shows and edits: the kind of setting, the identifier by which
	// the object knows it ('HITE') and the label shown beside it. An object hands out new settings and takes them
	// back through its SetSetting; whoever asked for a setting deletes it.
	class Setting
	{
		public:

			Setting(SettingType type, Type identifier, const char *label);
			virtual ~Setting();

			Setting(const Setting&) = delete;
			Setting& operator =(const Setting&) = delete;

			SettingType GetSettingType() const { return (settingType); }
			Type GetSettingIdentifier() const { return (settingIdentifier); }
			const char *GetSettingLabel() const { return (settingLabel.c_str()); }

		private:

			SettingType settingType;
			Type settingIdentifier;
			std::string settingLabel;
	};

	// A setting edited as a line of text of at most maxLength characters, whose keys pass a filter.
	class TextSetting : public Setting
	{
		public:

			// A text longer than maxLength is cut to it; a null filter accepts every key.
			TextSetting(Type identifier, const char *label, const char *text, int32 maxLength, EditableTextElement::KeyFilterProc *filter = nullptr);
			~TextSetting() override;

			const char *GetText() const { return (settingText.c_str()); }
			void SetText(const char *text);

			int32 GetMaxLength() const { return (maxTextLength); }
			EditableTextElement::KeyFilterProc *GetKeyFilter() const { return (keyFilter); }

			// Types a key as the editor would: appended when the filter lets it through and the text has room.
			bool TypeKey(uint32 code);

		private:

			std::string settingText;
			int32 maxTextLength;
			EditableTextElement::KeyFilterProc *keyFilter;
	};
}
