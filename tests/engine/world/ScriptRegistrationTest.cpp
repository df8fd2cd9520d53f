// Registrations of controller, property, method and script-function types: who they accept, and what they build.

#include <gtest/gtest.h>

#include <memory>

#include "world/C4Controller.h"
#include "world/C4Function.h"
#include "world/C4Geometry.h"
#include "world/C4Method.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"

using namespace C4;

namespace
{
	// The code handed to Property is the one the tests register. Lookup goes by that code, so it
	// and the registration's code must stay the same.
	class TestProperty : public Property
	{
		public:

			TestProperty() : Property('tprp') {}
	};

	// Adds nothing to Method but its code. The completion test therefore relies on the inherited
	// Execute reporting completion by itself.
	class TestMethod : public Method
	{
		public:

			TestMethod() : Method('tmth') {}
	};

	// The second code matches the controller registration on which this function's registration is
	// hung.
	class TestFunction : public Function
	{
		public:

			TestFunction() : Function('tfun', 'tctl') {}
	};

	// These four return a raw new object that the caller owns. The tests hold it in a unique_ptr
	// or delete it themselves.
	Controller *ConstructController() { return (new Controller('tctl')); }
	Property *ConstructProperty() { return (new TestProperty); }
	Method *ConstructMethod() { return (new TestMethod); }
	Function *ConstructFunction() { return (new TestFunction); }

	// Dereferences its argument unchecked, so a registration must turn away a null node before it
	// runs this filter.
	bool GeometryOnly(const Node *node) { return (node->GetNodeType() == kNodeGeometry); }

	// The cookie must point to an int that is still alive when the completion is reported.
	void CountCompletion(Method *, void *cookie) { ++*static_cast<int *>(cookie); }
	void CountFunctionCompletion(Function *, void *cookie) { ++*static_cast<int *>(cookie); }
}

TEST(ScriptRegistration, OnlyLabelledRegistrationsAcceptNodes)
{
	Node plain;
	Geometry floor(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));

	struct Case
	{
		// A null label means the type accepts no node at all, whatever its filter says.
		const char *label;
		// A null filter lets through any node, provided there is a label.
		PropertyRegistration::NodeTestProc *nodeTest;
		bool acceptsPlain;
		bool acceptsGeometry;
	};

	// The four pairings of label and filter. The last row shows that a filter which would pass the
	// geometry cannot make up for a missing label.
	const Case cases[] =
	{
		{"Any", nullptr, true, true},
		{"Floors", &GeometryOnly, false, true},
		{nullptr, nullptr, false, false},
		{nullptr, &GeometryOnly, false, false}
	};

	for (const Case& c : cases)
	{
		// Both registrations end with the loop body, which frees their codes for the next row.
		ControllerRegistration controller('tctl', c.label, &ConstructController, c.nodeTest);
		PropertyRegistration property('tprp', c.label, &ConstructProperty, c.nodeTest);

		EXPECT_EQ(controller.ValidNode(&plain), c.acceptsPlain) << ((c.label) ? c.label : "no label");
		EXPECT_EQ(controller.ValidNode(&floor), c.acceptsGeometry) << ((c.label) ? c.label : "no label");
		EXPECT_EQ(property.ValidNode(&plain), c.acceptsPlain) << ((c.label) ? c.label : "no label");
		EXPECT_EQ(property.ValidNode(&floor), c.acceptsGeometry) << ((c.label) ? c.label : "no label");
		// Run for all four rows, including "Floors", whose filter would dereference the null.
		EXPECT_FALSE(property.ValidNode(nullptr));

		EXPECT_EQ(property.GetPropertyName() == nullptr, c.label == nullptr);
	}
}

TEST(ScriptRegistration, TypesAreBuiltByCodeOnlyWhileRegistered)
{
	// Establishes that nothing holds these codes beforehand, so the results inside the block come
	// from its own registrations.
	EXPECT_EQ(Controller::Construct('tctl'), nullptr);
	EXPECT_EQ(Property::Construct('tprp'), nullptr);

	{
		// Unlabelled types, which no world editor offers, are still built while unpacking.
		ControllerRegistration controller('tctl', nullptr, &ConstructController);
		PropertyRegistration property('tprp', nullptr, &ConstructProperty);

		// Declared after the registrations, so the built objects are destroyed before the
		// registrations that made them.
		std::unique_ptr<Controller> c(Controller::Construct('tctl'));
		std::unique_ptr<Property> p(Property::Construct('tprp'));
		ASSERT_NE(c, nullptr);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(c->GetControllerType(), Type('tctl'));
		EXPECT_EQ(p->GetPropertyType(), Type('tprp'));
		EXPECT_EQ(Controller::Construct('none'), nullptr);
	}

	// The block's end has destroyed both registrations, and that alone takes their codes out of
	// the lookup.
	EXPECT_EQ(Controller::Construct('tctl'), nullptr);
	EXPECT_EQ(Property::Construct('tprp'), nullptr);
	EXPECT_EQ(PropertyRegistration::Find('tprp'), nullptr);
}

TEST(ScriptRegistration, FunctionRegistrationsHangOnTheirControllerRegistration)
{
	// Held by unique_ptr so that the test can choose the order in which the three registrations
	// are destroyed.
	auto controller = std::make_unique<ControllerRegistration>('tctl', "Test", &ConstructController);
	auto first = std::make_unique<FunctionRegistration>(controller.get(), 'tfun', "First", &ConstructFunction);
	// With neither name nor constructor it still joins the list and can be found; Construct then
	// yields null instead of calling through a null pointer.
	auto second = std::make_unique<FunctionRegistration>(controller.get(), 'scnd', nullptr, nullptr);

	ASSERT_EQ(controller->GetFunctionList().GetElementCount(), 2);
	EXPECT_EQ(controller->GetFunctionList().First(), first.get());
	EXPECT_EQ(controller->FindFunctionRegistration('scnd'), second.get());
	EXPECT_STREQ(first->GetFunctionName(), "First");
	EXPECT_EQ(second->GetFunctionName(), nullptr);
	EXPECT_EQ(second->Construct(), nullptr);

	// Counts are compared with this starting value, so blocks that are already live do not matter.
	int live = ScriptState::GetLiveBlockCount();
	Function *function = first->Construct();
	ASSERT_NE(function, nullptr);
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), live + 1);

	int completions = 0;
	function->SetCompletionProc(&CountFunctionCompletion, &completions);
	// Completion is reported before Execute returns, as the counter is read straight afterwards.
	function->Execute(nullptr, nullptr);
	EXPECT_EQ(completions, 1);
	delete function;
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), live);

	// Either side may go first: a function registration that goes leaves the list, a controller registration that
	// goes lets its functions go.
	second.reset();
	EXPECT_EQ(controller->GetFunctionList().GetElementCount(), 1);
	controller.reset();
	// The list died with the controller registration. The function registration must no longer
	// point to it, or its own destructor would reach into freed memory.
	EXPECT_EQ(first->GetOwningList(), nullptr);
	first.reset();
}

TEST(ScriptRegistration, MethodsComeFromTheScriptPool)
{
	MethodRegistration registration('tmth', "Kill", "Characters", 0, &ConstructMethod);
	EXPECT_EQ(MethodRegistration::Find('tmth'), &registration);
	EXPECT_STREQ(registration.GetMethodName(), "Kill");
	EXPECT_STREQ(registration.GetGroupName(), "Characters");
	EXPECT_EQ(registration.GetMethodFlags(), 0U);

	int live = ScriptState::GetLiveBlockCount();
	Method *method = registration.Construct();
	ASSERT_NE(method, nullptr);
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), live + 1);

	Node *target = new Node;
	// This state lives on the stack and is not part of the pool's count: it still exists when the
	// count is back at its starting value.
	ScriptState state(target);
	EXPECT_EQ(Method::GetTargetNode(&state), target);

	int completions = 0;
	method->SetCompletionProc(&CountCompletion, &completions);
	method->Execute(&state);
	EXPECT_EQ(completions, 1);

	delete target;
	// Deleting the node clears the state's reference to it, so a script that outlives its target
	// sees null and not a dangling pointer.
	EXPECT_EQ(Method::GetTargetNode(&state), nullptr);
	EXPECT_EQ(Method::GetTargetNode(nullptr), nullptr);

	delete method;
	EXPECT_EQ(ScriptState::GetLiveBlockCount(), live);
}
