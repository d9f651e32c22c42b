#pragma once

#include "tray/tray_icon.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace corvanta::calendar_tray {

// Today's day of the month (1 to 31) in the local time zone.
int today_day_of_month();

// Redraws the calendar tray icon when the date changes: it looks once a
// minute, the first time a minute after it starts, and draws only when the
// day differs from the one drawn last. Runs on the event-loop thread, where
// the icon lives.
class DayTicker : public QObject {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 60'000;

  DayTicker(std::shared_ptr<tray::TrayIcon> icon, std::optional<QByteArray> font, int dayDrawn,
            std::function<int()> today, QObject* parent = nullptr);

  void start() { timer_.start(); }
  // One look at the date.
  void check();
  int dayDrawn() const { return dayDrawn_; }

 private:
  std::shared_ptr<tray::TrayIcon> icon_;
  std::optional<QByteArray> font_;
  int dayDrawn_;
  std::function<int()> today_;
  QTimer timer_;
};

}  // namespace corvanta::calendar_tray
