// JSON text the page's script reads from the program, written with the
// project's one JSON writer (JsonText.h). No GL here.
#pragma once

#include "JsonText.h"
#include "KeyTable.h"

#include <string>

// The key table as the page builds its controls from it, one object a row
// in table order:
//   {"name":"M","key":77,"mods":1,"label":"+","guide":"Press 'M' ..."}
// name as the Lab's --keys names it; key and mods what the page hands to
// kelmira_key for it (Shift for a row that needs it, else none); label the
// text its control shows (the table's plain label; "" for a control that
// shows no text, null for a key without a control); guide its key guide line, or the
// line of the nearest row above that tells it, without the surrounding blanks.
std::string KeyTableJson(KeyTable keys);
