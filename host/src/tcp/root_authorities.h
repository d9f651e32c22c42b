#pragma once

#include <span>
#include <string_view>

namespace corvanta::tcp {

// The public root certification authorities compiled into the host, one PEM
// text each. Generated at build time from Debian's ca-certificates bundle;
// the system's store is never read at run time.
std::span<const std::string_view> compiledRootAuthorities();

}  // namespace corvanta::tcp
