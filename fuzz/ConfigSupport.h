#pragma once

// What the configuration and settings targets check alike: the permanent variables and the bindings an engine holds,
// and that a variables file read into a fresh engine holds what was saved and writes the same bytes again.

#include <string>
#include <utility>
#include <vector>

#include "core/C4Engine.h"
#include "interface/C4Input.h"

#include "FuzzSupport.h"

namespace ConfigSupport
{
	using VariableTable = std::vector<std::pair<std::string, std::string>>;

	inline VariableTable GetPermanentVariables(const C4::Engine *engine)
	{
		VariableTable table;
		for (const C4::Variable *variable = engine->GetVariableList().First(); variable; variable = variable->Next())
		{
			if (variable->GetVariableFlags() & C4::kVariablePermanent) table.emplace_back(variable->GetName(), variable->GetValue());
		}

		return (table);
	}

	inline std::vector<C4::Type> GetBindings()
	{
		std::vector<C4::Type> bindings;
		for (C4::int32 i = 0; i < C4::TheInputMgr->GetControlCount(); i++) bindings.push_back(C4::TheInputMgr->GetControl(i)->GetActionType());
		return (bindings);
	}

	// Reads the user file name into a fresh engine, which must hold the variables expected, then writes them to again,
	// which must give the same bytes as name.
	inline void RequireVariablesReadBack(const char *name, const VariableTable& expected, const char *again)
	{
		using FuzzSupport::GameSession;
		using FuzzSupport::Require;

		C4::Engine engine;
		engine.SetQuietConsole(true);
		engine.SetUserFolder((FuzzSupport::GetTempFolder() / "user").c_str());
		Require(engine.ReadVariables(name) == C4::kEngineOkay, "written settings cannot be read");
		Require(GetPermanentVariables(&engine) == expected, "written settings read back different");
		Require(engine.WriteVariables(again) == C4::kEngineOkay, "settings read back cannot be written");
		Require(FuzzSupport::ReadFile(GameSession::GetUserPath(name, ".cfg")) == FuzzSupport::ReadFile(GameSession::GetUserPath(again, ".cfg")), "settings read back write different bytes");
	}
}
