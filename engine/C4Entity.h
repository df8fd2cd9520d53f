#pragma once

#include <string>

#include "C4Node.h"

namespace C4
{
	class EntityRegistration;

	// What a model resource tells an entity: its size and colour.
	struct ModelDescription
	{
		float radius = 0.0F;
		ColorRGB color = ColorRGB(1.0F, 1.0F, 1.0F);
	};

	// An instance of a registered entity type: a node built from the type's model, usually with a controller.
	class Entity : public Node
	{
		public:

			Entity(Type type, const char *modelName, const ModelDescription& model, uint32 flags = 0);
			~Entity() override;

			Type GetEntityType() const { return (entityType); }
			Type GetNodeSubtype() const override { return (entityType); }
			uint32 GetEntityFlags() const { return (entityFlags); }
			const char *GetModelName() const { return (modelName.c_str()); }
			const ModelDescription& GetModel() const { return (modelDescription); }

			// Builds an entity of a registered type from its registration and model resource, with the registration's
			// controller when that controller type is registered. Null, with a reported line, for an unregistered type
			// or a model that cannot be read.
			static Entity *Get(Type type);

		private:

			Type entityType;
			uint32 entityFlags;
			std::string modelName;
			ModelDescription modelDescription;
	};
}
