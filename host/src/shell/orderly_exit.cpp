/*
 * Runs the exit callback once, whether the page reports back, the grace timer fires or there is no
 * page to wait for.
 */
#include "orderly_exit.h"

namespace corvanta::shell {

OrderlyExit::OrderlyExit(std::function<bool()> announce, std::function<void(int)> exit, int graceMs,
                         QObject* parent)
    : QObject(parent), announce_(std::move(announce)), exit_(std::move(exit)) {
  grace_.setSingleShot(true);
  grace_.setInterval(graceMs);
  connect(&grace_, &QTimer::timeout, this, [this] { finish(); });
}

void OrderlyExit::request(int code) {
  if (pending_) return;
  // Set before announcing, so a pageDrained() call made during the announcement already counts.
  pending_ = code;
  if (!announce_()) {
    finish();
    return;
  }
  grace_.start();
}

void OrderlyExit::pageDrained() {
  if (pending_) finish();
}

void OrderlyExit::finish() {
  // The timer and the page can both lead here; the second is ignored.
  if (exited_) return;
  exited_ = true;
  grace_.stop();
  exit_(pending_.value_or(0));
}

}  // namespace corvanta::shell
