#pragma once

#include "shell/async_runtime.h"
#include "sign_in_popup.h"

#include <QPointer>

#include <functional>
#include <future>

namespace corvanta::oauth {

// The one open window of a sign-in label. Used on the event-loop thread only;
// a window still open when the slot goes (the application ending) is torn
// down without reporting a cancellation.
class PopupSlot {
 public:
  PopupSlot() = default;
  PopupSlot(const PopupSlot&) = delete;
  PopupSlot& operator=(const PopupSlot&) = delete;
  ~PopupSlot() {
    if (!window_) return;
    window_->forgetCloseHandler();
    delete window_.data();
  }

  SignInPopup* window() const { return window_.data(); }
  void hold(SignInPopup* window) { window_ = window; }

 private:
  QPointer<SignInPopup> window_;
};

// Runs `work` on the event-loop thread and waits for its result. For
// asynchronous command bodies, which never run on that thread.
template <typename Work>
auto onEventLoop(Work work) -> decltype(work()) {
  std::packaged_task<decltype(work())()> task(std::move(work));
  auto result = task.get_future();
  shell::runOnEventLoop([&task] { task(); });
  return result.get();
}

// Asks `window` to close once the current event is handled: a page is never
// torn down inside its own navigation callback.
inline void closeSoon(SignInPopup* window) {
  QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace corvanta::oauth
