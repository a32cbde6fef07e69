// JSON text the page's script reads from the program. No GL here.
//
// Strings are the program's bytes (UTF-8) with '"', '\' and the control
// characters escaped; numbers are written with 17 significant digits, so a
// double read back by JavaScript is the same double.
#pragma once

#include "KeyControls.h"

#include <string>

void AppendJsonString(std::string& out, const std::string& text);
void AppendJsonNumber(std::string& out, double value);

// What a Lab control label shows: the text before "##" (the rest is the
// control's identity, not shown); all of it when it has no "##".
std::string ControlLabelText(const char* label);

// The key table as the page builds its controls from it, one object a row
// in table order:
//   {"name":"M","key":77,"mods":1,"label":"+","guide":"Press 'M' ..."}
// name as the Lab's --keys names it; key and mods what the page hands to
// kelmira_key for it (Shift for a row that needs it, else none); label the
// text its control shows (ControlLabelText; "" for a control that shows no
// text, null for a key without a control); guide its key guide line, or the
// line of the nearest row above that tells it, without the surrounding blanks.
std::string KeyTableJson(KeyTable keys);
