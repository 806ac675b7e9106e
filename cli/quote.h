// Names in the tools' messages.
#pragma once

#include <string>

// A name for messages: in single quotes, with control characters and bytes
// that are not text shown as $'\n'-style escapes, as GNU tools show them.
std::string quoted(const std::string& name);
