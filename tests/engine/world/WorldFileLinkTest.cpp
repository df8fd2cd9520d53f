// World files that give nodes properties (with their settings) and connections to other nodes.

#include <memory>
#include <string>

#include "world/C4Geometry.h"
#include "world/C4Marker.h"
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

			// The starting value tells a property whose settings were never applied from one that
			// received them.
			float value = 1.0F;

			ValueProperty() : Property('tval') {}

			void SetSetting(const Setting *setting) override
			{
				// Both the identifier and the type are checked before the cast, since static_cast
				// would not notice a setting of another class. The file gives setting values as
				// strings, which is why a float arrives here as text.
				if ((setting->GetSettingIdentifier() == 'VALU') && (setting->GetSettingType() == kSettingText)) value = Text::StringToFloat(static_cast<const TextSetting *>(setting)->GetText());
			}

			static Property *Construct() { return (new ValueProperty); }
			static bool GeometryOnly(const Node *node) { return (node->GetNodeType() == kNodeGeometry); }
	};

	class WorldFileLinkTest : public TestSupport::EngineTest
	{
		protected:

			// As a fixture member it is registered before each test body and unregistered after
			// it, so all the worlds read here know 'tval'.
			PropertyRegistration registration = PropertyRegistration('tval', "Value", &ValueProperty::Construct, &ValueProperty::GeometryOnly);

			// Wraps the given node list in a complete world text. The zone pointer starts out null
			// and the caller owns whatever comes back, so a refused load gives an empty pointer.
			std::unique_ptr<Zone> Read(const std::string& nodes, EngineResult expected = kEngineOkay)
			{
				std::string text = R"({"format": "varnu-world", "version": 1, "zone": {"name": "Root", "nodes": [)" + nodes + "]}}";
				Zone *zone = nullptr;
				EXPECT_EQ(ReadWorldText("test", text.c_str(), &zone), expected);
				return (std::unique_ptr<Zone>(zone));
			}

			// Searches from the root itself onwards in tree order and returns the first match, or
			// null when no node has the name.
			static Node *Find(Zone *root, const char *name)
			{
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					// CompareText returns true for equal texts, unlike strcmp.
					if (Text::CompareText(node->GetNodeName(), name)) return (node);
				}

				return (nullptr);
			}
	};
}

TEST_F(WorldFileLinkTest, PropertiesWithSettingsAndConnectionsToLaterNodes)
{
	// "Landing" comes after the pad in the text and one level deeper, so its name can be resolved
	// only once the nodes exist. "Root" shows that the zone itself can be a target.
	std::unique_ptr<Zone> root = Read(R"(
		{"kind": "geometry", "name": "Pad", "shape": "box", "min": [0, 0, -1], "max": [1, 1, 0],
		 "properties": [{"type": "tval", "settings": {"VALU": "2.5"}}], "connections": {"JUMP": "Landing", "EXCL": "Root"}},
		{"kind": "node", "name": "Room", "nodes": [{"kind": "node", "name": "Landing", "position": [5, 0, 0]}]})");
	ASSERT_NE(root, nullptr);

	Node *pad = Find(root.get(), "Pad");
	ASSERT_NE(pad, nullptr);
	// The cast is unchecked; it holds because the registration for 'tval' builds a ValueProperty.
	ValueProperty *property = static_cast<ValueProperty *>(pad->GetProperty('tval'));
	ASSERT_NE(property, nullptr);
	EXPECT_FLOAT_EQ(property->value, 2.5F);

	EXPECT_EQ(pad->GetConnectedNode('JUMP'), Find(root.get(), "Landing"));
	EXPECT_EQ(pad->GetConnectedNode('EXCL'), root.get());
}

TEST_F(WorldFileLinkTest, WhatCannotBeMadeIsLeftOutAndReported)
{
	// These mistakes are well-formed text that asks for something impossible. The load still
	// succeeds, and the item concerned is dropped with a report.
	std::unique_ptr<Zone> root = Read(R"(
		{"kind": "geometry", "name": "Pad", "shape": "box", "min": [0, 0, -1], "max": [1, 1, 0],
		 "properties": [{"type": "none"}, {"type": "tval"}, {"type": "tval", "settings": {"VALU": "3"}}],
		 "connections": {"JUMP": "Nowhere"}},
		{"kind": "node", "name": "Plain", "properties": [{"type": "tval"}]})");
	ASSERT_NE(root, nullptr);

	Node *pad = Find(root.get(), "Pad");
	ASSERT_NE(pad, nullptr);
	EXPECT_EQ(pad->GetPropertyCount(), 1);
	// The first 'tval' stays and the duplicate is dropped together with its settings, so the value
	// is still 1 and not 3.
	EXPECT_FLOAT_EQ(static_cast<ValueProperty *>(pad->GetProperty('tval'))->value, 1.0F);
	EXPECT_EQ(pad->GetConnectedNode('JUMP'), nullptr);
	// The node is of plain kind, so GeometryOnly turns the property away.
	EXPECT_EQ(Find(root.get(), "Plain")->GetPropertyCount(), 0);

	EXPECT_TRUE(GetReports().Contains("property type 'none' is not registered"));
	EXPECT_TRUE(GetReports().Contains("already has a property of type 'tval'"));
	EXPECT_TRUE(GetReports().Contains("does not accept this node"));
	EXPECT_TRUE(GetReports().Contains("no node is named \"Nowhere\""));
}

TEST_F(WorldFileLinkTest, MalformedPropertiesAndConnectionsFailTheLoad)
{
	// Here the structure itself is wrong: an array where an object belongs or the reverse, a
	// missing type, a number in place of a string, a key of the wrong length, or an empty name.
	// Any one of them refuses the whole world.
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
		// Without this, a message left by an earlier row could satisfy the check below.
		GetReports().Clear();
		EXPECT_EQ(Read(nodes, kWorldMalformed), nullptr);
		EXPECT_TRUE(GetReports().Contains("is malformed"));
	}

	// A setting text longer than any setting takes.
	std::string longText(256, '1');
	// The value is all digits and would pass as text; its length of 256 is what refuses the load.
	EXPECT_EQ(Read(R"({"kind": "geometry", "shape": "plane", "properties": [{"type": "tval", "settings": {"VALU": ")" + longText + R"("}}]})", kWorldMalformed), nullptr);
}

TEST_F(WorldFileLinkTest, NamesLocatorTypesAndConnectionCountsHaveTheirLimits)
{
	// Exactly at the limit. The first row below puts one more 'n' after it to go over, and the
	// final load uses it unchanged.
	const std::string longest(static_cast<std::size_t>(Text::kMaxNameLength), 'n');
	std::string connections;
	// The <= makes one connection too many, 257 for a limit of 256. Counting from 1000 gives
	// distinct keys of four characters, so the number of connections is the only thing wrong.
	for (int32 k = 0; k <= Node::kMaxConnectorCount; k++) connections += std::string((k == 0) ? "" : ", ") + "\"" + std::to_string(1000 + k) + "\": \"Root\"";

	struct Case
	{
		std::string nodes;
		const char *message;
	};

	const Case cases[] =
	{
		{R"({"kind": "node", "name": ")" + longest + R"(n"})", "a name has at most 1023 characters"},
		{R"({"kind": "marker", "type": "LOCA"})", "must be of kind \"locator\""},
		{R"({"kind": "node", "connections": {)" + connections + "}}", "at most 256 connections"},
		{R"({"kind": "node", "flags": 4294967296})", "expected an unsigned 32-bit number"},
		{R"({"kind": "marker", "type": "ab\u007f"})", "printable characters only"},
		{R"({"kind": "node", "rotation": {"axis": [0, 0, 0], "angle": 90}})", "the axis has no length"},
		{R"({"kind": "geometry", "shape": "plane", "normal": [0, 0, 0]})", "the normal has no length"},
		{R"({"kind": "light", "color": [1, 1, -0.5]})", "a colour component is below 0"},
		{R"({"kind": "trigger", "size": [1, 1, 0]})", "every half extent must be above 0"},
		{R"({"kind": "node", "controller": {"type": "proj", "radius": 20000}})", "the radius must be above 0 and at most 10000"}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.message);
		GetReports().Clear();
		EXPECT_EQ(Read(c.nodes, kWorldMalformed), nullptr);
		EXPECT_TRUE(GetReports().Contains(c.message));
	}

	// At the limits everything is taken; a locator is one, a marker of any other type is not.
	std::unique_ptr<Zone> root = Read(R"({"kind": "node", "name": ")" + longest + R"("}, {"kind": "locator", "name": "L", "type": "spwn"}, {"kind": "marker", "name": "M", "type": "spwn"})");
	ASSERT_NE(root, nullptr);
	EXPECT_NE(Find(root.get(), longest.c_str()), nullptr);
	// Both nodes are markers, so the cast holds for either; GetLocatorMarker is what tells a
	// locator from the rest by returning null.
	EXPECT_NE(static_cast<Marker *>(Find(root.get(), "L"))->GetLocatorMarker(), nullptr);
	EXPECT_EQ(static_cast<Marker *>(Find(root.get(), "M"))->GetLocatorMarker(), nullptr);
}

TEST_F(WorldFileLinkTest, ManyConnectionsResolveToTheFirstNodeOfTheirName)
{
	// Two nodes share a name: the first in tree order is the one a connection reaches, however many there are.
	std::string nodes = R"({"kind": "node", "name": "Twin", "nodes": [{"kind": "node", "name": "Deep"}]}, {"kind": "node", "name": "Twin"})";
	// Adds 2000 nodes with three connections each, 6000 names to resolve. PREV leads to the node
	// before, except that N0 has none and names itself.
	for (int32 k = 0; k < 2000; k++) nodes += R"(, {"kind": "node", "name": "N)" + std::to_string(k) + R"(", "connections": {"TWIN": "Twin", "DEEP": "Deep", "PREV": "N)" + std::to_string((k > 0) ? k - 1 : 0) + R"("}})";

	std::unique_ptr<Zone> root = Read(nodes);
	ASSERT_NE(root, nullptr);
	// The first "Twin" is the first node in the list, and "Deep" is its only child.
	Node *first = root->GetFirstSubnode();
	// Samples the self-connected node, the first with a real predecessor, and the last one.
	for (int32 k : {0, 1, 1999})
	{
		Node *node = Find(root.get(), ("N" + std::to_string(k)).c_str());
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(node->GetConnectedNode('TWIN'), first);
		EXPECT_EQ(node->GetConnectedNode('DEEP'), first->GetFirstSubnode());
		EXPECT_EQ(node->GetConnectedNode('PREV'), Find(root.get(), ("N" + std::to_string((k > 0) ? k - 1 : 0)).c_str()));
	}
}
