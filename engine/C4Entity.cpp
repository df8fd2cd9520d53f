/*
 * Builds entities from their registered type. Get looks up the registration, reads the model it
 * names, and only then allocates the entity and attaches a controller.
 */
#include "C4Entity.h"

#include <new>

#include "C4Controller.h"
#include "C4Engine.h"
#include "C4Registration.h"
#include "C4WorldFile.h"

namespace C4
{
	// A null model name becomes an empty string, since a std::string cannot be built from a null
	// pointer.
	Entity::Entity(Type type, const char *model, const ModelDescription& description, uint32 flags) : Node(kNodeEntity), entityType(type), entityFlags(flags), modelName((model) ? model : ""), modelDescription(description)
	{
	}

	Entity::~Entity() = default;

	Entity *Entity::Get(Type type)
	{
		char text[5];
		const EntityRegistration *registration = EntityRegistration::Find(type);
		if (!registration)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Entity type '%s' is not registered", TypeToText(type, text));
			return (nullptr);
		}

		ModelDescription model;
		if (ReadModelResource(registration->GetModelName(), &model) != kEngineOkay) return (nullptr);

		Entity *entity = new (std::nothrow) Entity(type, registration->GetModelName(), model, registration->GetEntityFlags());
		if (!entity) return (nullptr);

		Type controllerType = registration->GetControllerType();
		if (controllerType != 0)
		{
			// An entity whose controller type is unregistered, or whose controller cannot be
			// constructed, is still returned, just without a controller.
			const ControllerRegistration *controllerRegistration = ControllerRegistration::Find(controllerType);
			if (controllerRegistration)
			{
				Controller *controller = controllerRegistration->Construct();
				if (controller) entity->SetController(controller);
			}
		}

		return (entity);
	}
}
