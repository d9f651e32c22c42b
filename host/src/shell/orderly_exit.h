#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace corvanta::shell {

// Quitting in two steps: the page is told to finish its work (the web
// engine fires no unload events when the process quits), and the process
// exits once the page reports it is done, or after the grace period.
class OrderlyExit : public QObject {
 public:
  static constexpr int kGraceMs = 2000;

  // `announce` tells the page and answers false when there is no page to wait for.
  OrderlyExit(std::function<bool()> announce, std::function<void(int)> exit, int graceMs = kGraceMs,
              QObject* parent = nullptr);

  // A second request while waiting changes nothing; the first code is kept.
  void request(int code);
  // The page finished its work.
  void pageDrained();
  bool waiting() const { return pending_.has_value(); }

 private:
  void finish();

  std::function<bool()> announce_;
  std::function<void(int)> exit_;
  QTimer grace_;
  std::optional<int> pending_;
  bool exited_ = false;
};

}  // namespace corvanta::shell
