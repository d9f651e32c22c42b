#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace corvanta::shell {

// The page's files as stored in the executable: URL path ("/index.html") to
// brotli-compressed bytes.
class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::map<std::string, QByteArray> entries) : entries_(std::move(entries)) {}

  // Every file stored under the Qt resource folder `root`, keyed by its path
  // below that folder with a leading "/".
  static AssetTable fromResources(const QString& root);

  const QByteArray* find(const std::string& key) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, QByteArray> entries_;
};

struct ServedAsset {
  std::string key;  // the entry that answered, e.g. "/index.html"
  QByteArray body;  // decoded
  QByteArray mimeType;
};

// Resolves a request path against the table the way the single-page
// application expects: unknown routes and missing files fall back to the main
// page. nullopt only when even "index.html" is missing or a file is corrupt.
std::optional<ServedAsset> serveAsset(const AssetTable& table, const std::string& requestPath);

// Content type from the file extension of `key`.
QByteArray mimeTypeFor(const std::string& key);

}  // namespace corvanta::shell
