#pragma once

#include <string_view>

namespace corvanta {

// True for a name that stays a single entry of the data directory: not empty,
// not "." or "..", no separator of either platform, no drive colon, no NUL.
// Joining anything else could reach outside the folder or name the folder
// itself.
bool is_plain_data_file_name(std::string_view name);

}  // namespace corvanta
