/*
 * Keeps one list per kind of registration and turns type codes into new objects through them.
 * Constructing a registration appends it to its kind's list, Find searches that list, and
 * Construct calls the function the registration was given. The bodies of the Registered template
 * are defined here, not in its header, so a new kind needs an explicit instantiation below or code
 * that uses it will not link.
 */
#include "world/C4Registration.h"

#include "world/C4Controller.h"
#include "world/C4Method.h"
#include "world/C4Property.h"
#include "effects/C4Particles.h"

namespace C4
{
	template <class T> Registered<T>::Registered(Type type) : registrationType(type)
	{
		// The members of T are not built yet at this point, so nothing here may read them.
		Registry().Append(static_cast<T *>(this));
	}

	template <class T> T *Registered<T>::Find(Type type)
	{
		// New registrations go to the end, so of two with the same type the first one answers, and
		// the second takes over once the first is destroyed.
		for (T *registration = Registry().First(); registration; registration = registration->Next())
		{
			if (registration->GetRegistrationType() == type) return (registration);
		}

		return (nullptr);
	}

	template <class T> const List<T>& Registered<T>::GetRegistrationList()
	{
		return (Registry());
	}

	template <class T> List<T>& Registered<T>::Registry()
	{
		// The list is created on first use, so registrations that are static objects in other
		// source files can register in whatever order those are initialized.
		static List<T> *registry = new List<T>;
		return (*registry);
	}

	// The registration kinds, each with its list here in the engine, so every module registers into the same one.
	template class Registered<EntityRegistration>;
	template class Registered<ControllerRegistration>;
	template class Registered<ParticleSystemRegistration>;
	template class Registered<LocatorRegistration>;
	template class Registered<PropertyRegistration>;
	template class Registered<MethodRegistration>;

	EntityRegistration::EntityRegistration(Type type, const char *model, uint32 flags, Type controller) : Registered<EntityRegistration>(type), modelName((model) ? model : ""), entityFlags(flags), controllerType(controller)
	{
	}

	EntityRegistration::~EntityRegistration() = default;

	float EntityRegistration::GetEntityParameter(int32 index) const
	{
		return (((index >= 0) && (index < kParameterCount)) ? entityParameter[index] : 0.0F);
	}

	void EntityRegistration::SetEntityParameter(int32 index, float value)
	{
		if ((index >= 0) && (index < kParameterCount)) entityParameter[index] = value;
	}

	// A null label and an empty one store the same string, so hasLabel keeps them apart: with an
	// empty label ValidNode can still accept nodes, with a null one it cannot.
	ControllerRegistration::ControllerRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest) : Registered<ControllerRegistration>(type), controllerName((label) ? label : ""), hasLabel(label != nullptr), constructProc(construct), nodeTestProc(nodeTest)
	{
	}

	ControllerRegistration::~ControllerRegistration() = default;

	Controller *ControllerRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}

	bool ControllerRegistration::ValidNode(const Node *node) const
	{
		return ((hasLabel) && (TestNode(node)));
	}

	bool ControllerRegistration::TestNode(const Node *node) const
	{
		// Null is turned away first, so a module's node test is not called with it.
		if (!node) return (false);
		return ((nodeTestProc) ? (*nodeTestProc)(node) : Controller::ValidNode(node));
	}

	FunctionRegistration *ControllerRegistration::FindFunctionRegistration(Type type) const
	{
		for (FunctionRegistration *registration = functionList.First(); registration; registration = registration->Next())
		{
			if (registration->GetFunctionType() == type) return (registration);
		}

		return (nullptr);
	}

	Controller *Controller::Construct(Type type)
	{
		const ControllerRegistration *registration = ControllerRegistration::Find(type);
		return ((registration) ? registration->Construct() : nullptr);
	}

	// Unlike a controller's, this name is never null: a missing label reads as an empty string.
	ParticleSystemRegistration::ParticleSystemRegistration(Type type, const char *label, ConstructProc *construct) : Registered<ParticleSystemRegistration>(type), particleSystemName((label) ? label : ""), constructProc(construct)
	{
	}

	ParticleSystemRegistration::~ParticleSystemRegistration() = default;

	ParticleSystem *ParticleSystemRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}

	LocatorRegistration::LocatorRegistration(Type type, const char *label) : Registered<LocatorRegistration>(type), locatorName((label) ? label : "")
	{
	}

	LocatorRegistration::~LocatorRegistration() = default;
}
