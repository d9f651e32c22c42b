#include "avatar_cache.h"

#include "platform/data_dir.h"
#include "platform/utf8_path.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace corvanta::notify {

namespace {

std::string sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool holdsBytesOf(const QString& path, const std::string& sha) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return sha256Hex(file.readAll()) == sha;
}

}  // namespace

std::string avatarExtension(const std::string& contentType) {
  static const std::map<std::string, std::string> extensions{
      {"image/png", "png"}, {"image/jpg", "jpg"},   {"image/jpeg", "jpg"},
      {"image/gif", "gif"}, {"image/webp", "webp"}, {"image/svg+xml", "svg"}};
  auto found = extensions.find(contentType);
  return found == extensions.end() ? "bin" : found->second;
}

AvatarCache::AvatarCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::variant<std::filesystem::path, std::string> AvatarCache::store(
    const std::string& sha, const std::string& contentType, const shell::Bytes& bytes) const {
  if (sha.empty()) return std::string("empty sha");
  if (!std::all_of(sha.begin(), sha.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return "non-hex sha: " + sha;
  const QByteArray content(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
  const std::string expected = lowerCase(sha);
  if (sha256Hex(content) != expected) return "sha does not match the bytes: " + sha;

  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return "create " + path_to_utf8(folder_) + " failed: " + error.message();

  const std::filesystem::path file = folder_ / (sha + "." + avatarExtension(contentType));
  const QString filePath = QString::fromStdString(path_to_utf8(file));
  if (holdsBytesOf(filePath, expected)) return file;
  // Written whole or not at all, so a reader never sees half a picture.
  QSaveFile out(filePath);
  if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
    return "write " + path_to_utf8(file) + " failed: " + out.errorString().toStdString();
  return file;
}

std::filesystem::path avatarFolder() { return data_dir() / "avatars"; }

}  // namespace corvanta::notify
