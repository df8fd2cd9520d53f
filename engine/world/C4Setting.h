#pragma once

#include <string>

#include "interface/C4EditableTextElement.h"
#include "core/C4Math.h"
#include "core/C4Types.h"

namespace C4
{
	class ResourceDescriptor;

	using SettingType = Type;

	enum : SettingType
	{
		kSettingBoolean = 'BOOL',
		kSettingText = 'TEXT',
		kSettingFloat = 'FLOT',
		kSettingInteger = 'INTG',
		kSettingColor = 'COLR',
		kSettingHeading = 'HEAD',
		kSettingResource = 'RSRC'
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

			// Takes a value typed as text, as a world file gives it; false, and the value unchanged, for a text that
			// the setting's kind cannot hold (a number that is not finite or is outside the range, a name that leaves
			// the data folder, a text past the length or with a key the filter refuses).
			virtual bool ReadText(const char *text) = 0;

		private:

			SettingType settingType;
			Type settingIdentifier;
			std::string settingLabel;
	};

	// An object with editor settings: controllers, properties and script functions. GetSetting returns a new setting
	// (the caller deletes it) or null for an index outside 0 .. GetSettingCount() − 1; SetSetting takes back an edited
	// one and ignores one it does not know or whose value it refuses. The defaults have none.
	class Configurable
	{
		public:

			virtual ~Configurable();

			virtual int32 GetSettingCount() const;
			virtual Setting *GetSetting(int32 index) const;
			virtual void SetSetting(const Setting *setting);

		protected:

			Configurable() = default;
			Configurable(const Configurable&) = default;
			Configurable& operator =(const Configurable&) = default;
	};

	enum : EngineResult
	{
		kSettingUnknown = 'SUNK',       // the object has no setting with the identifier
		kSettingRefused = 'SBAD'        // the text does not fit the setting
	};

	// Gives the object's setting with the identifier a value typed as text, the way the editor would: the object's
	// own setting is fetched, takes the text and is handed back. Returns 0, kSettingUnknown or kSettingRefused
	// (the object unchanged in both cases).
	EngineResult ApplySettingText(Configurable *object, Type identifier, const char *text);

	// On or off.
	class BooleanSetting : public Setting
	{
		public:

			BooleanSetting(Type identifier, bool value, const char *label);
			~BooleanSetting() override;

			bool GetBooleanValue() const { return (booleanValue); }
			void SetBooleanValue(bool value) { booleanValue = value; }

			// "1", "0", "true" or "false".
			bool ReadText(const char *text) override;

		private:

			bool booleanValue;
	};

	// A line of text of at most maxLength characters, whose keys pass a filter.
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

			// The whole text must fit and every key pass the filter.
			bool ReadText(const char *text) override;

		private:

			std::string settingText;
			int32 maxTextLength;
			EditableTextElement::KeyFilterProc *keyFilter;
	};

	// A number edited on a slider from minimum to maximum in steps.
	class FloatSetting : public Setting
	{
		public:

			FloatSetting(Type identifier, float value, const char *label, float minimum, float maximum, float step);
			~FloatSetting() override;

			float GetFloatValue() const { return (floatValue); }
			float GetMinValue() const { return (minValue); }
			float GetMaxValue() const { return (maxValue); }
			float GetStepValue() const { return (stepValue); }

			bool ReadText(const char *text) override;

		private:

			float floatValue;
			float minValue;
			float maxValue;
			float stepValue;
	};

	// A whole number from minimum to maximum.
	class IntegerSetting : public Setting
	{
		public:

			IntegerSetting(Type identifier, int32 value, const char *label, int32 minimum, int32 maximum, int32 step = 1);
			~IntegerSetting() override;

			int32 GetIntegerValue() const { return (integerValue); }
			int32 GetMinValue() const { return (minValue); }
			int32 GetMaxValue() const { return (maxValue); }

			bool ReadText(const char *text) override;

		private:

			int32 integerValue;
			int32 minValue;
			int32 maxValue;
			int32 stepValue;
	};

	// A colour, typed as "RRGGBB" or "RRGGBBAA".
	class ColorSetting : public Setting
	{
		public:

			// The picker title heads the colour picker the editor opens; flag kColorPickerAlpha lets it edit alpha.
			ColorSetting(Type identifier, const ColorRGBA& color, const char *label, const char *pickerLabel = nullptr, uint32 flags = 0);
			~ColorSetting() override;

			static constexpr uint32 kColorPickerAlpha = 1 << 0;

			const ColorRGBA& GetColor() const { return (settingColor); }
			const char *GetPickerLabel() const { return (pickerLabel.c_str()); }
			uint32 GetColorFlags() const { return (colorFlags); }

			bool ReadText(const char *text) override;

		private:

			ColorRGBA settingColor;
			std::string pickerLabel;
			uint32 colorFlags;
	};

	// A direction in the horizontal plane, in radians; typed in degrees.
	class HeadingSetting : public Setting
	{
		public:

			HeadingSetting(Type identifier, float heading, const char *label);
			~HeadingSetting() override;

			float GetHeading() const { return (settingHeading); }

			bool ReadText(const char *text) override;

		private:

			float settingHeading;
	};

	// The name of a resource of one kind, picked from the data folder.
	class ResourceSetting : public Setting
	{
		public:

			static constexpr int32 kMaxResourceNameLength = 95;

			// A name that is not a resource name, or is longer than kMaxResourceNameLength, is left empty.
			ResourceSetting(Type identifier, const char *name, const char *label, const char *pickerLabel, const ResourceDescriptor *descriptor, const char *subfolder = nullptr);
			~ResourceSetting() override;

			const char *GetResourceName() const { return (resourceName.c_str()); }
			const char *GetPickerLabel() const { return (pickerLabel.c_str()); }
			const ResourceDescriptor *GetResourceDescriptor() const { return (resourceDescriptor); }

			// An empty text clears the name; any other must be a resource name of at most kMaxResourceNameLength characters.
			bool ReadText(const char *text) override;

			// Whether a name is one a resource setting holds: empty, or a resource name of at most kMaxResourceNameLength.
			static bool ValidName(const char *name);

		private:

			std::string resourceName;
			std::string pickerLabel;
			const ResourceDescriptor *resourceDescriptor;
	};
}
