#pragma once

#include "SiteServer.h"

#include <vector>

// A pass in the program's own window, shown on the display (a virtual one under xvfb-run), to see
// whether a long status list stays responsive. The pass's first `stretch` sites run with the
// window left alone; its last 2 x `stretch` sites run in blocks of a quarter stretch: left alone,
// with the list scrolled all the time, left alone, with the window resized in drags (every 30 ms for
// one second in five), left alone, scrolled, left alone, resized slowly (every 120 ms throughout).
// Prints per kind of block the time per site and how late the window's event loop answered;
// returns the process exit code.
int WindowPass(const SiteServer& server, const std::vector<Site>& sites, int stretch, bool viewHtml);
