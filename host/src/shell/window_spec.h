#pragma once

#include <string>

namespace corvanta::shell {

// A window as the configuration or host code declares it. The label is the
// key: opening a label that is open already replaces that window.
struct WindowSpec {
  std::string label;
  std::string url;  // an embedded asset path such as "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  int minWidth = 0;
  int minHeight = 0;
  bool visible = false;     // shown at creation; else shown later by host code
  bool decorations = true;  // the system's title bar and frame
};

}  // namespace corvanta::shell
