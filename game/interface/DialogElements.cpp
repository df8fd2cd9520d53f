/*
 * Builds the controls that dialogs share and carries their settings to the engine. The Add
 * functions create an element, place it, append it to the given parent and, apart from AddHeading,
 * return it for the caller to keep using. The variable functions tolerate a missing engine or
 * variable, and the two save functions pass their results to ReportUnsaved, which turns a failure
 * into an error report.
 */
#include "game/interface/DialogElements.h"

#include <cstdio>
#include <string>

#include "core/C4Engine.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ArenaWindow.h"

using namespace C4;

namespace DialogElements
{
	const Font *GuiFont()
	{
		return (Font::Get("font/Gui"));
	}

	const Font *HeadingFont()
	{
		return (Font::Get("font/Heading"));
	}

	TextElement *AddText(Element *window, float x, float y, const char *text)
	{
		// The text may be null for an element filled in later, as the control window does with its
		// sensitivity number.
		TextElement *element = new TextElement(text, GuiFont());
		element->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(element);
		return (element);
	}

	TextElement *AddLabel(Element *window, float x, float y, const StringID& label, const Font *font)
	{
		TextElement *element = AddText(window, x, y, ArenaWindow::GetLabel(label));
		if (font) element->SetFont(font);
		return (element);
	}

	PushButtonElement *AddButton(Element *window, const Point3D& position, const StringID& label, bool defaultButton)
	{
		PushButtonElement *button = new PushButtonElement(ArenaWindow::GetLabel(label), HeadingFont());
		button->SetElementPosition(position);
		// The flag is added to the element's present state so that the other bits survive.
		if (defaultButton) button->SetElementState(button->GetElementState() | kElementDefault);
		window->AppendSubElement(button);
		return (button);
	}

	PushButtonElement *AddDefaultButton(ArenaWindow *window, const StringID& label)
	{
		return (AddButton(window, window->GetDefaultButtonPosition(), label, true));
	}

	PushButtonElement *AddCancelButton(ArenaWindow *window)
	{
		return (AddButton(window, window->GetCancelButtonPosition(), StringID('BTTN', 'CANC')));
	}

	CheckBoxElement *AddCheckBox(Element *window, float x, float y, const StringID& label, bool ticked)
	{
		CheckBoxElement *box = new CheckBoxElement(ArenaWindow::GetLabel(label), GuiFont(), (ticked) ? 1 : 0);
		box->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(box);
		return (box);
	}

	SliderElement *AddSlider(Element *window, float x, float y, float width, int32 maxValue, int32 value)
	{
		// The range begins at 0, so a caller whose values begin elsewhere shifts them both ways,
		// as the control window does for its sensitivity.
		SliderElement *slider = new SliderElement(width, 0, maxValue, value);
		slider->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(slider);
		return (slider);
	}

	ListBoxElement *AddListBox(Element *window, float x, float y, float width, float height, int32 visibleItems, int32 borderStyle)
	{
		// Border and list are siblings with the same rectangle, and only the list is returned, so
		// a caller that moves it leaves the border where it was.
		BorderElement *border = new BorderElement(width, height, borderStyle);
		border->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(border);

		ListBoxElement *list = new ListBoxElement(width, height, GuiFont());
		list->SetElementPosition(Point3D(x, y, 0.0F));
		list->SetDisplayItemCount(visibleItems);
		list->SetItemSpacing(13.0F);
		window->AppendSubElement(list);
		return (list);
	}

	void AddHeading(Element *window, float x, float y, float width, const StringID& label)
	{
		QuadElement *bar = new QuadElement(width, 19.0F);
		bar->SetElementPosition(Point3D(x, y, 0.0F));
		ColorRGBA strong = (TheInterfaceMgr) ? TheInterfaceMgr->GetHeadingColor(true) : K::opaque;
		ColorRGBA weak = (TheInterfaceMgr) ? TheInterfaceMgr->GetHeadingColor(false) : K::opaque;
		bar->SetVertexColor(0, strong);
		bar->SetVertexColor(1, strong);
		bar->SetVertexColor(2, weak);
		bar->SetVertexColor(3, weak);
		window->AppendSubElement(bar);

		// Appended after the bar so that the text lies over it, 4 units in from its left end.
		AddLabel(window, x + 4.0F, y, label, HeadingFont());
	}

	void SetNumberText(TextElement *text, int32 value)
	{
		// The longest value, -2147483648, takes 11 characters and the terminator.
		char number[16];
		std::snprintf(number, sizeof(number), "%d", value);
		text->SetText(number);
	}

	int32 GetIntegerVariable(const char *name, int32 fallback)
	{
		const Variable *variable = (TheEngine) ? TheEngine->GetVariable(name) : nullptr;
		return ((variable) ? variable->GetIntegerValue() : fallback);
	}

	void SetIntegerVariable(const char *name, int32 value)
	{
		Variable *variable = (TheEngine) ? TheEngine->GetVariable(name) : nullptr;
		if (variable) variable->SetIntegerValue(value);
	}

	namespace
	{
		void ReportUnsaved(const char *name, EngineResult result)
		{
			if (result == kEngineOkay) return;

			// The engine is used unchecked from here on; both callers test it first.
			std::string path = TheEngine->GetUserFilePath(name, ".cfg");
			// Without a path the message still names the file, for example Engine/variables.cfg.
			if (path.empty()) path = std::string(name) + ".cfg";
			std::string reason = Engine::GetWriteResultText(result);
			// Only a file error has further text to add, and it goes in brackets when it is not
			// empty.
			if ((result == kEngineFileError) && (!TheEngine->GetFileErrorText().empty())) reason += " (" + TheEngine->GetFileErrorText() + ")";
			TheEngine->Reportf(kReportError, "Settings not saved in \"%s\": %s", path.c_str(), reason.c_str());
		}
	}

	void SaveVariables()
	{
		if (TheEngine) ReportUnsaved("Engine/variables", TheEngine->WriteVariables("Engine/variables"));
	}

	void SaveBindings()
	{
		// The input manager writes the file and the engine reports a failure, so both must exist.
		if ((TheEngine) && (TheInputMgr)) ReportUnsaved("Engine/engine", TheInputMgr->WriteBindingsFile("Engine/engine"));
	}

	bool HandleDialogKey(EventType eventType, uint32 key, Element *defaultButton, Element *cancelButton)
	{
		if (eventType != kEventKeyDown) return (false);

		Element *button = (key == kKeyCodeEnter) ? defaultButton : ((key == kKeyCodeEscape) ? cancelButton : nullptr);
		// A dialog may pass null for a button it lacks; that key then counts as not handled, like
		// any other, and the caller can pass it on.
		if (!button) return (false);

		button->Trigger();
		return (true);
	}
}
