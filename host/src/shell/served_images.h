#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace corvanta::shell {

// Stored images handed to one window's page as an address of the app scheme,
// so the engine reads their bytes itself instead of as text over the bridge.
// An address is unguessable, answers only the window it was made for, once,
// and only for a short while; a page that goes away loses its addresses.
//
// Offered on a command's thread; admitted and taken on the event loop.
class ServedImages {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLifetime{30};

  struct Image {
    QByteArray bytes;
    QByteArray mimeType;
  };

  explicit ServedImages(std::function<Clock::time_point()> now = Clock::now)
      : now_(std::move(now)) {}

  // The address under which `image` is served once to `window`'s page.
  QUrl offer(const std::string& window, Image image);

  // Whether `url` is of the form offer() answers (whatever its token).
  static bool isServedUrl(const QUrl& url);

  // Called as `window`'s page starts the request for `url`: true when the
  // address was made for that window and is still unused; it may then be
  // taken once. False for every other address, which the caller blocks.
  bool admit(const std::string& window, const QUrl& url);

  // The image of an admitted address, which is forgotten here.
  std::optional<Image> take(const QUrl& url);

  // Forgets every address made for `window` (its page reloaded or closed).
  void releaseWindow(const std::string& window);

  std::size_t size() const;

 private:
  struct Entry {
    std::string window;
    Image image;
    Clock::time_point expires;
    bool admitted = false;
  };

  // Drops expired entries; the lock is held.
  void forgetExpired();

  std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace corvanta::shell
