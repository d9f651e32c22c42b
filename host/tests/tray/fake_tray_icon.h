#pragma once

#include "tray/tray_icon.h"

#include <vector>

namespace corvanta::testing {

// A tray icon that records what it was told.
class FakeTrayIcon : public tray::TrayIcon {
 public:
  void setImage(const tray::RgbaImage& image) override { images.push_back(image); }
  void setVisible(bool visible) override { shown = visible; }

  bool shown = true;
  std::vector<tray::RgbaImage> images;
};

}  // namespace corvanta::testing
