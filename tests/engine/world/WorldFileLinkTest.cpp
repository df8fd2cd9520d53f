// World files that give nodes properties (with their settings) and connections to other nodes.

#include <memory>
#include <string>

#include "world/C4Geometry.h"
#include "world/C4Property.h"
#include "world/C4Setting.h"
#include "core/C4Text.h"
#include "world/C4WorldFile.h"
#include "world/C4Zone.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// A property with one float setting 'VALU', offered for geometry only.
	class ValueProperty : public Property
	{
		public:

			float value = 1.0F;

			ValueProperty() : Property('tval') {}

			void SetSetting(const Setting *setting) override
			{
				if ((setting->GetSettingIdentifier() == 'VALU') && (setting->GetSettingType() == kSettingText)) value = Text::StringToFloat(static_cast<const TextSetting *>(setting)->GetText());
			}

			static Property *Construct() { return (new ValueProperty); }
			static bool GeometryOnly(const Node *node) { return (node->GetNodeType() == kNodeGeometry); }
	};

	class WorldFileLinkTest : public TestSupport::EngineTest
	{
		protected:

			PropertyRegistration registration = PropertyRegistration('tval', "Value", &ValueProperty::Construct, &ValueProperty::GeometryOnly);

			std::unique_ptr<Zone> Read(const std::string& nodes, EngineResult expected = kEngineOkay)
			{
				std::string text = R"({"format": "varnu-world", "version": 1, "zone": {"name": "Root", "nodes": [)" + nodes + "]}}";
				Zone *zone = nullptr;
				EXPECT_EQ(ReadWorldText("test", text.c_str(), &zone), expected);
				return (std::unique_ptr<Zone>(zone));
			}

			static Node *Find(Zone *root, const char *name)
			{
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if (Text::CompareText(node->GetNodeName(), name)) return (node);
				}

				return (nullptr);
			}
	};
}

TEST_F(WorldFileLinkTest, PropertiesWithSettingsAndConnectionsToLaterNodes)
{
	std::unique_ptr<Zone> root = Read(R"(
		{"kind": "geometry", "name": "Pad", "shape": "box", "min": [0, 0, -1], "max": [1, 1, 0],
		 "properties": [{"type": "tval", "settings": {"VALU": "2.5"}}], "connections": {"JUMP": "Landing", "EXCL": "Root"}},
		{"kind": "node", "name": "Room", "nodes": [{"kind": "node", "name": "Landing", "position": [5, 0, 0]}]})");
	ASSERT_NE(root, nullptr);

	Node *pad = Find(root.get(), "Pad");
	ASSERT_NE(pad, nullptr);
	ValueProperty *property = static_cast<ValueProperty *>(pad->GetProperty('tval'));
	ASSERT_NE(property, nullptr);
	EXPECT_FLOAT_EQ(property->value, 2.5F);

	EXPECT_EQ(pad->GetConnectedNode('JUMP'), Find(root.get(), "Landing"));
	EXPECT_EQ(pad->GetConnectedNode('EXCL'), root.get());
}

TEST_F(WorldFileLinkTest, WhatCannotBeMadeIsLeftOutAndReported)
{
	std::unique_ptr<Zone> root = Read(R"(
		{"kind": "geometry", "name": "Pad", "shape": "box", "min": [0, 0, -1], "max": [1, 1, 0],
		 "properties": [{"type": "none"}, {"type": "tval"}, {"type": "tval", "settings": {"VALU": "3"}}],
		 "connections": {"JUMP": "Nowhere"}},
		{"kind": "node", "name": "Plain", "properties": [{"type": "tval"}]})");
	ASSERT_NE(root, nullptr);

	Node *pad = Find(root.get(), "Pad");
	ASSERT_NE(pad, nullptr);
	EXPECT_EQ(pad->GetPropertyCount(), 1);
	EXPECT_FLOAT_EQ(static_cast<ValueProperty *>(pad->GetProperty('tval'))->value, 1.0F);
	EXPECT_EQ(pad->GetConnectedNode('JUMP'), nullptr);
	EXPECT_EQ(Find(root.get(), "Plain")->GetPropertyCount(), 0);

	EXPECT_TRUE(GetReports().Contains("property type 'none' is not registered"));
	EXPECT_TRUE(GetReports().Contains("already has a property of type 'tval'"));
	EXPECT_TRUE(GetReports().Contains("does not accept this node"));
	EXPECT_TRUE(GetReports().Contains("no node is named \"Nowhere\""));
}

TEST_F(WorldFileLinkTest, MalformedPropertiesAndConnectionsFailTheLoad)
{
	const char *cases[] =
	{
		R"({"kind": "node", "properties": {"type": "tval"}})",
		R"({"kind": "node", "properties": [{"settings": {}}]})",
		R"({"kind": "geometry", "shape": "plane", "properties": [{"type": "tval", "settings": {"VALU": 2.5}}]})",
		R"({"kind": "geometry", "shape": "plane", "properties": [{"type": "tval", "settings": {"TOOLONG": "1"}}]})",
		R"({"kind": "geometry", "shape": "plane", "properties": [{"type": "tval", "settings": ["1"]}]})",
		R"({"kind": "node", "connections": ["JUMP"]})",
		R"({"kind": "node", "connections": {"JUMP": 5}})",
		R"({"kind": "node", "connections": {"": "Root"}})",
		R"({"kind": "node", "connections": {"JUMP": ""}})"
	};

	for (const char *nodes : cases)
	{
		SCOPED_TRACE(nodes);
		GetReports().Clear();
		EXPECT_EQ(Read(nodes, kWorldMalformed), nullptr);
		EXPECT_TRUE(GetReports().Contains("is malformed"));
	}

	// A setting text longer than any setting takes.
	std::string longText(256, '1');
	EXPECT_EQ(Read(R"({"kind": "geometry", "shape": "plane", "properties": [{"type": "tval", "settings": {"VALU": ")" + longText + R"("}}]})", kWorldMalformed), nullptr);
}
