/*
 * Connects a repeating timer to check, which asks the supplied today function for the day and
 * redraws the shared icon from the stored font bytes when the number has changed.
 */
#include "day_ticker.h"

#include "day_icon.h"

#include <QDate>

namespace corvanta::calendar_tray {

int today_day_of_month() { return QDate::currentDate().day(); }

DayTicker::DayTicker(std::shared_ptr<tray::TrayIcon> icon, std::optional<QByteArray> font,
                     int dayDrawn, std::function<int()> today, QObject* parent)
    : QObject(parent),
      icon_(std::move(icon)),
      font_(std::move(font)),
      dayDrawn_(dayDrawn),
      today_(std::move(today)) {
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &DayTicker::check);
}

void DayTicker::check() {
  const int day = today_();
  // Comparing for inequality also catches the step from 31 back to 1.
  if (day == dayDrawn_) return;
  icon_->setImage(render_calendar_day_icon(day, font_));
  dayDrawn_ = day;
}

}  // namespace corvanta::calendar_tray
