/*
 * Writes a file through QSaveFile, so the target changes only when commit succeeds. The two public
 * functions differ just in the fill callback they pass to replaceWith, which opens the temporary
 * file, runs the callback and commits or cancels.
 */
#include "file_replace.h"

#include "platform/utf8_path.h"

#include <QFile>
#include <QSaveFile>

namespace corvanta::fs_access {

namespace {

QString qtPath(const std::filesystem::path& path) {
  return QString::fromStdString(path_to_utf8(path));
}

// The callback returns an error text to abandon the write, or nothing to have it committed. It
// must not commit the file itself.
template <typename Fill>
std::optional<std::string> replaceWith(const std::filesystem::path& path, Fill fill,
                                       bool ownerOnly = false) {
  QSaveFile file(qtPath(path));
  // A link's target must never be written through; the scope check already
  // refused links, this keeps a late one from being followed.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  // Set before any byte is written, so the content is never readable by others.
  if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    file.cancelWriting();
    return file.errorString().toStdString();
  }
  if (auto failure = fill(file)) {
    file.cancelWriting();
    return failure;
  }
  // The rename over the target happens here. Until then the old file is untouched, and a late
  // write error also shows up here.
  if (!file.commit()) return file.errorString().toStdString();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& path,
                                        std::string_view contents, bool ownerOnly) {
  return replaceWith(
      path,
      [&](QSaveFile& file) -> std::optional<std::string> {
        // A short write counts as a failure; otherwise a truncated file would be committed.
        if (file.write(contents.data(), static_cast<qint64>(contents.size())) !=
            static_cast<qint64>(contents.size()))
          return file.errorString().toStdString();
        return std::nullopt;
      },
      ownerOnly);
}

std::optional<std::string> replace_file_with_copy(const std::filesystem::path& from,
                                                  const std::filesystem::path& path) {
  QFile source(qtPath(from));
  // The source is opened before the target is touched, so a missing source ends the copy without
  // creating a temporary file.
  if (!source.open(QIODevice::ReadOnly)) return source.errorString().toStdString();
  return replaceWith(path, [&](QSaveFile& file) -> std::optional<std::string> {
    constexpr qint64 kChunk = 256 * 1024;
    while (!source.atEnd()) {
      const QByteArray chunk = source.read(kChunk);
      // An empty chunk alone is no error, as it may just be the end of the file; only together
      // with an error status does it stop the copy.
      if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
        return source.errorString().toStdString();
      if (file.write(chunk) != chunk.size()) return file.errorString().toStdString();
    }
    return std::nullopt;
  });
}

}  // namespace corvanta::fs_access
