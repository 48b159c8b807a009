// The name of a GIS source as messages show it. Kept apart from the GIS reader: a run names its source
// before the reader is loaded, and when the reader cannot be loaded at all.
#pragma once

#include <string>

/// The source's name as messages show it: the value of a password in a connection string is hidden.
std::string OgrDisplayName(const std::string& name);
