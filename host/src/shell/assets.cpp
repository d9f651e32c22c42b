/*
 * Turns a Qt resource folder into a table of brotli-compressed files and answers request paths
 * from it. serveAsset tries a few keys through find, falls back to the main page, then decodes the
 * match with brotliDecode and types it with mimeTypeFor. The table keeps the compressed bytes, so
 * each request decodes its file again.
 */
#include "assets.h"

#include "brotli.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QResource>

#include <array>
#include <utility>

namespace corvanta::shell {

namespace {
Q_LOGGING_CATEGORY(lcAssets, "corvanta.assets", QtInfoMsg)

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

AssetTable AssetTable::fromResources(const QString& root) {
  std::map<std::string, QByteArray> entries;
  QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QResource resource(path);
    QByteArray bytes;
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
      // Wraps the resource's memory without copying or owning it, so that memory must outlive the
      // table and its copies.
      bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                      static_cast<qsizetype>(resource.size()));
    } else {
      bytes = resource.uncompressedData();
    }
    // With root ":/web", ":/web/index.html" becomes "/index.html"; a root ending in "/" would lose
    // the leading slash that serveAsset's keys need.
    entries.emplace(path.mid(root.size()).toStdString(), std::move(bytes));
  }
  return AssetTable(std::move(entries));
}

const QByteArray* AssetTable::find(const std::string& key) const {
  auto found = entries_.find(key);
  // Points into the map, so it is valid only while the table lives.
  return found == entries_.end() ? nullptr : &found->second;
}

QByteArray mimeTypeFor(const std::string& key) {
  static const std::array<std::pair<const char*, const char*>, 17> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  // The whole suffix must match, so ".js" does not catch "a.json" and the order of the entries is
  // free.
  for (const auto& [extension, type] : kTypes)
    if (endsWith(key, extension)) return type;
  return "application/octet-stream";
}

std::optional<ServedAsset> serveAsset(const AssetTable& table, const std::string& requestPath) {
  std::string path = requestPath;
  // "/docs/" becomes "docs", and "/" becomes empty, which means the main page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // For "docs": "/docs", then "/docs.html", then "/docs/index.html"; the first one stored wins.
  const std::array<std::string, 3> candidates{"/" + path, "/" + path + ".html",
                                              "/" + path + "/index.html"};
  std::string key;
  const QByteArray* compressed = nullptr;
  for (const std::string& candidate : candidates) {
    if ((compressed = table.find(candidate))) {
      key = candidate;
      break;
    }
  }
  if (!compressed) {
    qCDebug(lcAssets, "Asset `%s` not found; fallback to index.html", path.c_str());
    // The key changes too, so the fallback is typed as HTML whatever extension was asked for.
    key = "/index.html";
    compressed = table.find(key);
    if (!compressed) return std::nullopt;
  }
  std::optional<QByteArray> body = brotliDecode(*compressed);
  if (!body) return std::nullopt;
  return ServedAsset{key, std::move(*body), mimeTypeFor(key)};
}

}  // namespace corvanta::shell
