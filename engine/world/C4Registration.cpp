#include "world/C4Registration.h"

#include "world/C4Controller.h"
#include "effects/C4Particles.h"

namespace C4
{
	namespace
	{
		// Function-local lists exist before any registration is constructed, and are never destroyed, so a registration
		// that outlives static destruction can still leave its list.
		List<EntityRegistration>& EntityRegistry()
		{
			static List<EntityRegistration> *registry = new List<EntityRegistration>;
			return (*registry);
		}

		List<ControllerRegistration>& ControllerRegistry()
		{
			static List<ControllerRegistration> *registry = new List<ControllerRegistration>;
			return (*registry);
		}

		List<ParticleSystemRegistration>& ParticleSystemRegistry()
		{
			static List<ParticleSystemRegistration> *registry = new List<ParticleSystemRegistration>;
			return (*registry);
		}

		List<LocatorRegistration>& LocatorRegistry()
		{
			static List<LocatorRegistration> *registry = new List<LocatorRegistration>;
			return (*registry);
		}
	}

	EntityRegistration::EntityRegistration(Type type, const char *model, uint32 flags, Type controller) : entityType(type), modelName((model) ? model : ""), entityFlags(flags), controllerType(controller)
	{
		EntityRegistry().Append(this);
	}

	EntityRegistration::~EntityRegistration()
	{
		EntityRegistry().Remove(this);
	}

	float EntityRegistration::GetEntityParameter(int32 index) const
	{
		return (((index >= 0) && (index < kParameterCount)) ? entityParameter[index] : 0.0F);
	}

	void EntityRegistration::SetEntityParameter(int32 index, float value)
	{
		if ((index >= 0) && (index < kParameterCount)) entityParameter[index] = value;
	}

	EntityRegistration *EntityRegistration::Find(Type type)
	{
		for (EntityRegistration *registration = EntityRegistry().First(); registration; registration = registration->Next())
		{
			if (registration->entityType == type) return (registration);
		}

		return (nullptr);
	}

	const List<EntityRegistration>& EntityRegistration::GetRegistrationList()
	{
		return (EntityRegistry());
	}

	ControllerRegistration::ControllerRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest) : controllerType(type), controllerName((label) ? label : ""), hasLabel(label != nullptr), constructProc(construct), nodeTestProc(nodeTest)
	{
		ControllerRegistry().Append(this);
	}

	ControllerRegistration::~ControllerRegistration()
	{
		ControllerRegistry().Remove(this);
	}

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

	ControllerRegistration *ControllerRegistration::Find(Type type)
	{
		for (ControllerRegistration *registration = ControllerRegistry().First(); registration; registration = registration->Next())
		{
			if (registration->controllerType == type) return (registration);
		}

		return (nullptr);
	}

	const List<ControllerRegistration>& ControllerRegistration::GetRegistrationList()
	{
		return (ControllerRegistry());
	}

	ParticleSystemRegistration::ParticleSystemRegistration(Type type, const char *label, ConstructProc *construct) : particleSystemType(type), particleSystemName((label) ? label : ""), constructProc(construct)
	{
		ParticleSystemRegistry().Append(this);
	}

	ParticleSystemRegistration::~ParticleSystemRegistration()
	{
		ParticleSystemRegistry().Remove(this);
	}

	ParticleSystem *ParticleSystemRegistration::Construct() const
	{
		return ((constructProc) ? (*constructProc)() : nullptr);
	}

	ParticleSystemRegistration *ParticleSystemRegistration::Find(Type type)
	{
		for (ParticleSystemRegistration *registration = ParticleSystemRegistry().First(); registration; registration = registration->Next())
		{
			if (registration->particleSystemType == type) return (registration);
		}

		return (nullptr);
	}

	const List<ParticleSystemRegistration>& ParticleSystemRegistration::GetRegistrationList()
	{
		return (ParticleSystemRegistry());
	}

	LocatorRegistration::LocatorRegistration(Type type, const char *label) : locatorType(type), locatorName((label) ? label : "")
	{
		LocatorRegistry().Append(this);
	}

	LocatorRegistration::~LocatorRegistration()
	{
		LocatorRegistry().Remove(this);
	}

	LocatorRegistration *LocatorRegistration::Find(Type type)
	{
		for (LocatorRegistration *registration = LocatorRegistry().First(); registration; registration = registration->Next())
		{
			if (registration->locatorType == type) return (registration);
		}

		return (nullptr);
	}

	const List<LocatorRegistration>& LocatorRegistration::GetRegistrationList()
	{
		return (LocatorRegistry());
	}
}
