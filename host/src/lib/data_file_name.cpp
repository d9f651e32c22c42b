#include "data_file_name.h"

namespace corvanta {

bool is_plain_data_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // ':' makes "C:name" drive-relative and "name:stream" an alternate stream
  // on Windows; NUL would cut the name short at the system call.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace corvanta
