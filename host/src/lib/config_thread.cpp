/*
 * Runs the configuration builder on a short-lived thread of fixed stack size and hands the result
 * back, or ends the process. The worker writes three locals by reference; the caller reads them
 * only after `wait` has returned, so they need no lock.
 */
#include "config_thread.h"

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace corvanta {

namespace {
constexpr uint kConfigStackBytes = 8u * 1024u * 1024u;
}

app_config::AppConfig buildConfigOnThread() {
  std::optional<app_config::AppConfig> config;
  std::string failure;
  // QThread::start returns no result, so a flag still false after the wait is how a thread that
  // never ran is noticed.
  bool started = false;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    started = true;
    try {
      config = app_config::build_context();
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unknown panic";
    }
  }));
  thread->setStackSize(kConfigStackBytes);
  thread->start();
  thread->wait();
  if (!started) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(1);
  }
  if (!config) {
    std::fprintf(stderr, "the generated application configuration panicked during creation: %s\n",
                 failure.c_str());
    std::exit(101);
  }
  return std::move(*config);
}

}  // namespace corvanta
