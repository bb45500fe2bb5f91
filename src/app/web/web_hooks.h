// The browser front end's plain parts, kept free of emscripten so they build and are tested on
// the desktop too: reading the page address's options, which addresses may be opened, and the
// JSON answers of the hooks the browser test uses (named points in CSS pixels, the next drag
// that solves the level, the game screen's report).
#pragma once

#include <string>
#include <string_view>

#include "app/runner.h"
#include "platform/runtime.h"

namespace app::web {

// Options a page address may carry: "level=N" (the game screen on level N) and "screen=NAME".
// Anything else is ignored; a malformed value is ignored with a log line.
Options parseQuery(std::string_view query);

// True for an http or https address without spaces or quotes.
bool isWebAddress(std::string_view url);

// Where a named script point ("cell:2:3", "button:Next", ...) is on the page, as
// {"x":..,"y":..} in CSS pixels from the canvas's top left; "null" when there is no such point.
std::string pointJson(platform::Runtime& rt, std::string_view name, int drawW, int drawH, double cssW,
                      double cssH);

// The next block drag of the planned solution, as {"from":{x,y},"to":{x,y}} in CSS pixels
// (press at "from", carry to "to", release); "null" when there is none to make.
std::string nextDragJson(platform::Runtime& rt, int drawW, int drawH, double cssW, double cssH);

// The game screen's report (content::gameReport) plus {"screen": ...}; the screen alone elsewhere.
std::string reportJson(platform::Runtime& rt);

}  // namespace app::web
