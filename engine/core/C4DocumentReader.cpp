/*
 * Checks a JSON document field by field and copies its values into the caller's variables. Parse
 * comes first and fills the Json object from which the Read methods then take their fields. They
 * share one stored error text that doubles as the failure flag, so a caller may run a series of
 * reads and test Failed once at the end. A target variable is written after its checks have
 * passed.
 */
#include "core/C4DocumentReader.h"

#include <cmath>

#include "core/C4Engine.h"

namespace C4
{
	bool DocumentReader::Fail(const std::string& path, const std::string& text)
	{
		// Failed tests errorText for content, so text must not be empty. Path "node.size" with
		// text "expected a number" is kept as "node.size: expected a number".
		if (errorText.empty()) errorText = (path.empty()) ? text : path + ": " + text;
		return (false);
	}

	bool DocumentReader::Parse(const char *text, const char *format, Json *document)
	{
		try
		{
			*document = Json::parse((text) ? text : "");
		}
		catch (const Json::exception& exception)
		{
			// A null text was replaced by an empty string, which the parser rejects, so it ends up
			// here too.
			return (Fail("", exception.what()));
		}

		if (!document->is_object()) return (Fail("", "the document is not an object"));

		auto formatItem = document->find("format");
		auto version = document->find("version");
		// Json values of another type compare unequal, so "version": "1" is refused without a
		// separate type check.
		if ((formatItem == document->end()) || (*formatItem != format) || (version == document->end()) || (*version != 1))
		{
			return (Fail("", std::string("expected \"format\": \"") + format + "\" and \"version\": 1"));
		}

		return (true);
	}

	bool DocumentReader::ReadNumber(const Json& object, const char *key, const std::string& path, float *value, bool required, float minimum, float maximum)
	{
		if (Failed()) return (false);

		auto item = object.find(key);
		if (item == object.end()) return ((required) ? Fail(path, std::string("'") + key + "' is missing") : true);
		if (!item->is_number()) return (Fail(path + "." + key, "expected a number"));

		double number = item->get<double>();
		// The range is tested on the double, before narrowing, so 1.0e300 is refused here and
		// never reaches the cast to float.
		if ((!std::isfinite(number)) || (number < minimum) || (number > maximum)) return (Fail(path + "." + key, "number out of range"));

		*value = static_cast<float>(number);
		return (true);
	}

	bool DocumentReader::ReadVector(const Json& object, const char *key, const std::string& path, Vector3D *value, bool required, float minimum, float maximum)
	{
		if (Failed()) return (false);

		auto item = object.find(key);
		if (item == object.end()) return ((required) ? Fail(path, std::string("'") + key + "' is missing") : true);
		if ((!item->is_array()) || (item->size() != 3)) return (Fail(path + "." + key, "expected an array of 3 numbers"));

		// Filled apart from the target, so a bad third element leaves the whole of *value as it
		// was.
		Vector3D v;
		for (int32 k = 0; k < 3; k++)
		{
			const Json& element = (*item)[k];
			if (!element.is_number()) return (Fail(path + "." + key, "expected an array of 3 numbers"));

			double number = element.get<double>();
			if ((!std::isfinite(number)) || (number < minimum) || (number > maximum)) return (Fail(path + "." + key, "number out of range"));
			v[k] = static_cast<float>(number);
		}

		*value = v;
		return (true);
	}

	bool DocumentReader::ReadName(const Json& object, const char *key, const std::string& path, std::string *value, bool required, int32 maxLength)
	{
		if (Failed()) return (false);

		auto item = object.find(key);
		if (item == object.end()) return ((required) ? Fail(path, std::string("'") + key + "' is missing") : true);
		if (!item->is_string()) return (Fail(path + "." + key, "expected a string"));

		const std::string& text = item->get_ref<const std::string&>();
		// size() counts bytes, so a character that takes two bytes in UTF-8 uses up two of
		// maxLength.
		if ((text.empty()) || (static_cast<int32>(text.size()) > maxLength)) return (Fail(path + "." + key, "a name has 1 to " + std::to_string(maxLength) + " characters"));

		*value = text;
		return (true);
	}

	bool DocumentReader::ReadRotation(const Json& object, const char *key, const std::string& path, Quaternion *value)
	{
		if (Failed()) return (false);

		auto item = object.find(key);
		if (item == object.end()) return (true);

		std::string rotationPath = path + "." + key;
		if (!item->is_object()) return (Fail(rotationPath, "expected an object with 'axis' and 'angle'"));

		Vector3D axis(0.0F, 0.0F, 1.0F);
		float angle = 0.0F;
		// ReadVector returns true for a missing axis and leaves the z axis set above. Both readers
		// keep their own fault, so none is added here.
		if ((!ReadVector(*item, "axis", rotationPath, &axis, false)) || (!ReadNumber(*item, "angle", rotationPath, &angle, true))) return (false);
		// A squared length below 1.0e-12 is a length below 1.0e-6, too short to give a direction.
		if (SquaredMag(axis) < 1.0e-12F) return (Fail(rotationPath + ".axis", "the axis has no length"));

		value->SetRotationAboutAxis(angle * K::radians, axis);
		return (true);
	}

	void DocumentReader::ReportError(const char *what) const
	{
		if (TheEngine) TheEngine->Reportf(kReportError, "%s \"%s\" is malformed: %s", what, resourceName.c_str(), errorText.c_str());
	}
}
