#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

// Runs an optional desktop part of start-up (a tray icon, the calendar tray)
// so that neither its failure nor its crash stops start-up: an error result
// is written to standard error as "[tag] build returned err (continuing
// without <what>): <error>", a thrown fault as "[tag] init panicked
// (continuing without <what>): <message>". Returns whether the part is up.
bool run_optional_part(const std::string& tag, const std::string& what,
                       const std::function<std::optional<std::string>()>& build);

}  // namespace corvanta
