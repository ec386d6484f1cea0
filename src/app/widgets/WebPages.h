#pragma once

#include "util/String.h"

namespace app
{

// The maker's web pages the File menu opens. This build has no web site: every address is
// empty, and the menu leaves out the entry of an empty address. Given one, the scene site's
// and the product page's addresses end in "/", the update page's in "update", and the query
// follows directly.
struct WebPages
{
    util::String findMoreScenes;
    util::String update;
    util::String product;
};

inline const WebPages kShippedWebPages = {"", "", ""};

// The addresses in force: the shipped ones unless a test puts others.
WebPages& GetWebPages();

} // namespace app
