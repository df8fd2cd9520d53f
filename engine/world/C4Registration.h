#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Math.h"
#include "world/C4Function.h"
#include "world/C4Registered.h"

namespace C4
{
	class Node;
	class Controller;
	class ParticleSystem;

	// Registrations tell the engine which types a module provides, so worlds can name them by type code. Each one is
	// registered while it exists: construction adds it, destruction removes it. Lookups find the earliest registered.

	// An entity type: its model resource, flags, the controller it gets, three float parameters and a colour.
	class EntityRegistration : public Registered<EntityRegistration>
	{
		public:

			static constexpr int32 kParameterCount = 3;

			EntityRegistration(Type type, const char *modelName, uint32 flags = 0, Type controllerType = 0);
			~EntityRegistration() override;

			Type GetEntityType() const { return (GetRegistrationType()); }
			const char *GetModelName() const { return (modelName.c_str()); }
			uint32 GetEntityFlags() const { return (entityFlags); }
			Type GetControllerType() const { return (controllerType); }

			// Parameters 0..2, defaults 0.25, 1, 0; an index outside reads 0 and writes nothing.
			float GetEntityParameter(int32 index) const;
			void SetEntityParameter(int32 index, float value);

			// Default (0, 0.5, 1).
			const ColorRGB& GetEntityColor() const { return (entityColor); }
			void SetEntityColor(const ColorRGB& color) { entityColor = color; }

			// Whether the type was declared by a world or a saved game (WorldMgr::DeclareEntityType) rather than by code.
			bool GetDeclared() const { return (declared); }
			void SetDeclared(bool value) { declared = value; }


		private:

			std::string modelName;
			uint32 entityFlags;
			Type controllerType;
			float entityParameter[kParameterCount] = {0.25F, 1.0F, 0.0F};
			ColorRGB entityColor = ColorRGB(0.0F, 0.5F, 1.0F);
			bool declared = false;
	};

	// A controller type: a label, how to build one and which nodes it may drive.
	class ControllerRegistration : public Registered<ControllerRegistration>
	{
		public:

			using ConstructProc = Controller *();
			using NodeTestProc = bool (const Node *node);

			// A null node test means the engine's Controller::ValidNode.
			ControllerRegistration(Type type, const char *label, ConstructProc *construct, NodeTestProc *nodeTest = nullptr);
			~ControllerRegistration() override;

			Type GetControllerType() const { return (GetRegistrationType()); }

			// Null for a registration without a label.
			const char *GetControllerName() const { return ((hasLabel) ? controllerName.c_str() : nullptr); }

			// A new controller of the type, or null when it cannot be built.
			Controller *Construct() const;

			// Only a labelled registration accepts nodes, and only those its node test accepts; unlabelled types are made by code.
			bool ValidNode(const Node *node) const;

			// The node test alone, labelled or not: whether a controller of the type may drive the node at all. A saved
			// game, which holds controllers that code made, is checked with it.
			bool TestNode(const Node *node) const;

			// The script functions of the type, in the order they were made; each leaves when destroyed.
			const List<FunctionRegistration>& GetFunctionList() const { return (functionList); }
			void AddFunctionRegistration(FunctionRegistration *registration) { if (registration) functionList.Append(registration); }
			FunctionRegistration *FindFunctionRegistration(Type type) const;

		private:

			std::string controllerName;
			bool hasLabel;
			ConstructProc *constructProc;
			NodeTestProc *nodeTestProc;
			List<FunctionRegistration> functionList;
	};

	// A particle-system type the engine can create by itself (from a world file).
	class ParticleSystemRegistration : public Registered<ParticleSystemRegistration>
	{
		public:

			using ConstructProc = ParticleSystem *();

			ParticleSystemRegistration(Type type, const char *label, ConstructProc *construct);
			~ParticleSystemRegistration() override;

			Type GetParticleSystemType() const { return (GetRegistrationType()); }
			const char *GetParticleSystemName() const { return (particleSystemName.c_str()); }

			ParticleSystem *Construct() const;

		private:

			std::string particleSystemName;
			ConstructProc *constructProc;
	};

	// A locator type with its label.
	class LocatorRegistration : public Registered<LocatorRegistration>
	{
		public:

			LocatorRegistration(Type type, const char *label);
			~LocatorRegistration() override;

			Type GetLocatorType() const { return (GetRegistrationType()); }
			const char *GetLocatorName() const { return (locatorName.c_str()); }


		private:

			std::string locatorName;
	};
}
