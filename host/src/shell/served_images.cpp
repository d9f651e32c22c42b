/*
 * Hands out single-use addresses for images held in memory. offer stores an image under a random
 * token, admit lets the owning window's request through once, and take then gives the image away
 * and removes the entry. The order matters: take refuses a token that has not been admitted. The
 * entries are shared by these calls and guarded by lock_.
 */
#include "served_images.h"

#include "app_url.h"

#include <QRandomGenerator>

#include <array>

namespace corvanta::shell {

namespace {

// Outside every asset path the page build writes.
constexpr const char* kServedPrefix = "/.served/";
// Written as 32 hex digits, the exact length tokenOf demands.
constexpr int kTokenBytes = 16;

std::string newToken() {
  std::array<quint32, kTokenBytes / 4> words{};
  QRandomGenerator::system()->generate(words.begin(), words.end());
  return QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex().toStdString();
}

// The token an address names, or empty when it is not a served address.
std::string tokenOf(const QUrl& url) {
  if (!isAppUrl(url) || url.hasQuery() || url.hasFragment()) return {};
  const QString path = url.path();
  if (!path.startsWith(QLatin1String(kServedPrefix))) return {};
  const QString token =
      path.mid(static_cast<qsizetype>(std::char_traits<char>::length(kServedPrefix)));
  if (token.size() != kTokenBytes * 2) return {};
  // Lowercase only, as toHex writes it.
  for (const QChar c : token)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return {};
  return token.toStdString();
}

}  // namespace

QUrl ServedImages::offer(const std::string& window, Image image) {
  const std::string token = newToken();
  {
    std::lock_guard guard(lock_);
    // Sweeping on each offer keeps images nobody fetched from piling up.
    forgetExpired();
    entries_[token] = Entry{window, std::move(image), now_() + kLifetime};
  }
  return appUrl(std::string(kServedPrefix + 1) + token);
}

bool ServedImages::isServedUrl(const QUrl& url) {
  // Tests the prefix alone, more loosely than tokenOf. An address with a malformed token still
  // counts as served, so the gate asks admit, which refuses it.
  return isAppUrl(url) && url.path().startsWith(QLatin1String(kServedPrefix));
}

bool ServedImages::admit(const std::string& window, const QUrl& url) {
  const std::string token = tokenOf(url);
  if (token.empty()) return false;
  std::lock_guard guard(lock_);
  forgetExpired();
  auto found = entries_.find(token);
  if (found == entries_.end() || found->second.window != window || found->second.admitted)
    return false;
  // The entry stays for take to collect, but a second request for the same address now fails.
  found->second.admitted = true;
  return true;
}

std::optional<ServedImages::Image> ServedImages::take(const QUrl& url) {
  const std::string token = tokenOf(url);
  if (token.empty()) return std::nullopt;
  std::lock_guard guard(lock_);
  auto found = entries_.find(token);
  if (found == entries_.end() || !found->second.admitted) return std::nullopt;
  // Moved out before the erase, which destroys the entry.
  Image image = std::move(found->second.image);
  entries_.erase(found);
  return image;
}

void ServedImages::releaseWindow(const std::string& window) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.window == window; });
}

std::size_t ServedImages::size() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

// The caller must hold lock_. An entry whose expiry equals the current time is already dropped.
void ServedImages::forgetExpired() {
  const Clock::time_point now = now_();
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace corvanta::shell
