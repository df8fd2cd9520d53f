#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/C4Math.h"
#include "core/C4Resource.h"

namespace C4
{
	// Reads the fields of a JSON resource document (models, animations) with every value checked: the first fault
	// is kept with the path of the field, later reads fail at once, and nothing outside the document's limits is
	// accepted. Engine sources only; modules never see JSON.
	class DocumentReader
	{
		public:

			using Json = nlohmann::json;

			static constexpr float kMaxMagnitude = 1.0e6F;

			explicit DocumentReader(const char *name) : resourceName((name) ? name : "") {}

			bool Failed() const { return (!errorText.empty()); }
			const std::string& GetError() const { return (errorText); }

			// Parses text and checks "format" and "version": 1. False, with the fault kept, for anything else.
			bool Parse(const char *text, const char *format, Json *document);

			// Keeps the first fault; always false, so a reader can return Fail(...).
			bool Fail(const std::string& path, const std::string& text);

			// A missing optional field leaves the value as it was. Numbers must be finite and within kMaxMagnitude,
			// or within [minimum, maximum] when given.
			bool ReadNumber(const Json& object, const char *key, const std::string& path, float *value, bool required, float minimum = -kMaxMagnitude, float maximum = kMaxMagnitude);
			bool ReadVector(const Json& object, const char *key, const std::string& path, Vector3D *value, bool required, float minimum = -kMaxMagnitude, float maximum = kMaxMagnitude);

			// A string of 1 to maxLength characters.
			bool ReadName(const Json& object, const char *key, const std::string& path, std::string *value, bool required, int32 maxLength);

			// { "axis": [x, y, z], "angle": degrees }; the axis defaults to z and must have a length.
			bool ReadRotation(const Json& object, const char *key, const std::string& path, Quaternion *value);

			// Reports the kept fault as "<what> "<name>" is malformed: <fault>".
			void ReportError(const char *what) const;

			// Reads the resource file "<name>.json" and hands its text to parse; the resource manager's error when
			// the file cannot be read.
			template <class T> static EngineResult LoadDocument(const char *name, T *object, EngineResult (*parse)(const char *, const char *, T *))
			{
				std::string text;
				EngineResult result = ReadDocument(name, &text);
				return ((result == kResourceOkay) ? (*parse)(name, text.c_str(), object) : result);
			}

			// Reads the text of the resource file "<name>.json"; the resource manager's error when it cannot.
			static EngineResult ReadDocument(const char *name, std::string *text)
			{
				if (!TheResourceMgr) return (kResourceMissing);
				return (TheResourceMgr->LoadResource(name, ".json", text));
			}

		private:

			std::string resourceName;
			std::string errorText;
	};
}
