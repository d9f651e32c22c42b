#pragma once

#include "answer.h"
#include "managed_state.h"
#include "window_control.h"

#include <string>

namespace corvanta::shell {

// The application as commands see it (their implicit "app" argument): managed
// state, host-to-page events and the exit request. The desktop shell and the
// test harness each implement it.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual ManagedState& state() = 0;
  // Emits an application-wide event, received by every page that listens.
  virtual void emitAll(const std::string& event, const Json& payload) = 0;
  // Emits an event to the page of one window; unknown labels are ignored.
  virtual void emitTo(const std::string& windowLabel, const std::string& event,
                      const Json& payload) = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void requestExit(int code) = 0;
  // The page of `windowLabel` finished its shutdown work (an exit may be waiting for it).
  virtual void pageDrained(const std::string&) {}
  // The open window with `label`, or nullptr (always, where no windows exist).
  virtual WindowControl* windowControl(const std::string&) { return nullptr; }
};

}  // namespace corvanta::shell
