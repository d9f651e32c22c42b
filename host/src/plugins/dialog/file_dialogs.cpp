/*
 * Builds the open and save dialogs, and turns the user's choice into path grants and an answer for
 * the page. Both show functions create the dialog through newDialog, set its mode and pass it to
 * answerWhenDone, which connects the finished handler and opens it. The handler grants the chosen
 * paths first and replies after that, so the page can use a path as soon as it learns of it.
 */
#include "file_dialogs.h"

#include "file_read/read_grants.h"
#include "platform/utf8_path.h"
#include "plugins/fs/path_grants.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace corvanta::dialogs {

namespace {

using fs_access::GrantKind;

// Only a bare "~" or one followed by a slash or backslash is expanded; "~bob/x" stays as it is.
// mid(1) drops just the tilde, so "~/a" becomes the home path plus "/a".
QString homeExpanded(const std::string& path) {
  QString text = QString::fromStdString(path);
  if (text == QLatin1String("~")) return QDir::homePath();
  if (text.startsWith(QLatin1String("~/")) || text.startsWith(QLatin1String("~\\")))
    return QDir::homePath() + text.mid(1);
  return text;
}

// A proposal whose name came from a message ("~/Downloads/" + a sender's file
// name) must not pick the folder: a "." or ".." part ends the folder there,
// and the file keeps only its last part without leading dots, so
// "~/Downloads/../../.config/autostart/x.desktop" proposes Downloads/x.desktop.
QString confinedProposal(const QString& path) {
  // Splits at both kinds of slash, so a part set off by backslashes is recognised too.
  const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
  const auto climbing = std::find_if(parts.begin(), parts.end(), [](const QString& part) {
    return part == QLatin1String(".") || part == QLatin1String("..");
  });
  // Without a "." or ".." part the proposal is kept unchanged, leading dots in its name included.
  if (climbing == parts.end()) return path;
  // Takes the last part of the whole path, not the one before the climb. For "/d/a/../.b/.x" the
  // parts before ".." are "", "d" and "a", and the name ".x" becomes "x", which gives "/d/a/x".
  // The empty first part is what restores the leading slash in the join.
  QString name = parts.last();
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  QStringList folder(parts.begin(), climbing);
  // Reached when the last part is empty or only dots, as in "/d/..", which proposes
  // "/d/attachment".
  if (name.isEmpty()) name = QStringLiteral("attachment");
  folder << name;
  return folder.join(QLatin1Char('/'));
}

// Parented to the calling window, so it is modal to that window only and
// goes with it; deleted once closed.
QFileDialog* newDialog(QWidget* parent, const FileDialogRequest& request) {
  auto* dialog = new QFileDialog(parent, QString::fromStdString(request.title.value_or("")));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (request.defaultPath) {
    const QFileInfo proposed(confinedProposal(homeExpanded(*request.defaultPath)));
    // An existing folder is opened itself. Anything else counts as a file to propose, even if it
    // does not exist yet: its parent is opened and its name filled in.
    if (proposed.isDir()) {
      dialog->setDirectory(proposed.absoluteFilePath());
    } else {
      dialog->setDirectory(proposed.absolutePath());
      dialog->selectFile(proposed.fileName());
    }
  }
  if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
  return dialog;
}

// Stops at the first path that cannot be granted and returns its error text; paths before it in
// the list have been granted by then.
std::optional<std::string> grantAll(GrantKind kind, const QStringList& paths) {
  for (const QString& chosen : paths) {
    const std::filesystem::path path = path_from_utf8(chosen.toStdString());
    if (auto failure = fs_access::grant_path(kind, path, "dialog")) return failure;
    // Picked files are also readable by the unscoped reads, like dropped ones.
    if (kind == GrantKind::PickedForRead)
      if (auto failure = grant_native_file_path_for_read(path)) return failure;
  }
  return std::nullopt;
}

// The reply is moved into the handler and lives as long as the connection. The dialog is also the
// connection's context object, so the handler cannot run after the dialog is gone.
void answerWhenDone(QFileDialog* dialog, GrantKind kind, bool many, shell::Reply reply) {
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, kind, many, reply = std::move(reply)](int result) {
                     // Cancelling is a success without a value, not a failure. The check for an
                     // empty selection also guards the front() call below.
                     if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
                       reply(shell::Answer::success());
                       return;
                     }
                     const QStringList paths = dialog->selectedFiles();
                     // If a grant fails, the page gets the error and none of the paths.
                     if (auto failure = grantAll(kind, paths)) {
                       reply(shell::Answer::failure(*failure));
                       return;
                     }
                     shell::Json chosen = shell::Json::array();
                     for (const QString& path : paths) chosen.push_back(path.toStdString());
                     reply(shell::Answer::success(many ? chosen : chosen.front()));
                   });
  // Returns at once, unlike exec(), so the handler has to be connected before this.
  dialog->open();
}

}  // namespace

// Builds one Qt filter per entry: the name "Images" with the extensions "png" and "jpg" gives
// "Images (*.png *.jpg)". The first malformed entry ends the work with an argument error, and the
// names built so far are dropped.
std::variant<QStringList, std::string> nameFiltersOf(const std::string& command,
                                                     const shell::JsonList& filters) {
  QStringList names;
  for (const shell::Json& filter : filters) {
    // The is_object test comes first because looking up a key is only valid on an object, and
    // contains because the const operator[] must not be used with a missing key.
    const shell::Json* name =
        filter.is_object() && filter.contains("name") ? &filter["name"] : nullptr;
    const shell::Json* extensions =
        filter.is_object() && filter.contains("extensions") ? &filter["extensions"] : nullptr;
    if (!name || !name->is_string() || !extensions || !extensions->is_array())
      return shell::argumentError(command, "filters",
                                  "each filter is {name: string, extensions: string[]}");
    QStringList patterns;
    for (const shell::Json& extension : *extensions) {
      if (!extension.is_string())
        return shell::argumentError(command, "filters", "an extension is not a string");
      const QString text = QString::fromStdString(extension.get<std::string>());
      // A lone "*" matches all files and stays as it is; as "*.*" it would ask for a dot in the
      // name.
      patterns << (text == QLatin1String("*") ? text : QStringLiteral("*.") + text);
    }
    names << QString::fromStdString(name->get<std::string>()) + QStringLiteral(" (") +
                 patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return names;
}

void showOpenDialog(QWidget* parent, const FileDialogRequest& request, shell::Reply reply) {
  QFileDialog* dialog = newDialog(parent, request);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The directory flag is looked at first, so multiple does not change the file mode when folders
  // are picked.
  if (request.directory) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  answerWhenDone(dialog, GrantKind::PickedForRead, request.multiple, std::move(reply));
}

void showSaveDialog(QWidget* parent, const FileDialogRequest& request, shell::Reply reply) {
  QFileDialog* dialog = newDialog(parent, request);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // Lets the user enter a name that does not exist yet, which the open modes refuse.
  dialog->setFileMode(QFileDialog::AnyFile);
  answerWhenDone(dialog, GrantKind::SavedForWrite, false, std::move(reply));
}

}  // namespace corvanta::dialogs
