#include "scene_graph_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace corvanta {

bool is_software_gl_renderer(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> kCpuRasterisers = {"llvmpipe", "softpipe", "swrast",
                                                               "software rasterizer"};
  return std::any_of(kCpuRasterisers.begin(), kCpuRasterisers.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace corvanta
