/*
 * Offers this program as a "mailto" handler in two places, the user's registry file and a desktop
 * entry. At start-up register_mailto_handler finds the running executable and passes its path to
 * writeRegistration, which writes the registry values first and the desktop entry last. A failed
 * write becomes one diagnostic line and does not stop the later ones.
 */
#include "mailto_registration.h"

#include "platform/current_executable.h"
#include "platform/desktop_entry.h"
#include "platform/ini_registry.h"
#include "platform/utf8_path.h"

#include <iostream>

namespace corvanta::default_mailer {

namespace {

// Used both as the key holding the capability values and as the data under RegisteredApplications
// that points to it, so the two cannot drift apart.
constexpr const char* kCapabilities = "Software\\Classes\\Applications\\Corvanta.exe\\Capabilities";

// Only %1 is filled in by arg(); %u stays in the text as the desktop entry's own field code for
// the link being opened.
QString desktopEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\nType=Application\nName=Corvanta Email Client\n"
             "Comment=Unified email client\nExec=%1 %u\nTerminal=false\nNoDisplay=true\n"
             "MimeType=x-scheme-handler/mailto;\n")
      .arg(platform::execQuoted(executable));
}

}  // namespace

std::vector<RegistrationValue> registrationValues(const std::string& executable) {
  const std::string capabilities = kCapabilities;
  return {
      {"Software\\Classes\\Corvanta.Mailto", "", "Corvanta Email Client"},
      {"Software\\Classes\\Corvanta.Mailto\\shell\\open\\command", "",
       "\"" + executable + "\" \"%1\""},
      {capabilities, "ApplicationName", "Corvanta"},
      {capabilities, "ApplicationDescription", "Unified email client"},
      {capabilities + "\\URLAssociations", "mailto", kProgId},
      {"Software\\RegisteredApplications", "Corvanta", capabilities},
  };
}

void writeRegistration(platform::Registry& registry, const QString& applicationsFolder,
                       const std::string& executable, std::ostream& diagnostics) {
  for (const RegistrationValue& value : registrationValues(executable))
    if (auto error = registry.writeText(value.key, value.name, value.data))
      diagnostics << "[mailto-reg] write HKCU\\" << value.key << "\\" << value.name
                  << " failed: " << *error << std::endl;
  // The file name must stay kProgId plus ".desktop", because the default-mailer commands set and
  // compare exactly that name.
  const QString entry = applicationsFolder + "/" + kProgId + ".desktop";
  if (auto error = platform::writeWholeFile(
          entry, desktopEntry(QString::fromStdString(executable)).toUtf8()))
    diagnostics << "[mailto-reg] write " << entry.toStdString()
                << " failed: " << error->toStdString() << std::endl;
}

void register_mailto_handler() {
  auto executable = platform::currentExecutable();
  // The string alternative means the path is unknown; nothing is written, so an earlier
  // registration stays as it was.
  if (std::holds_alternative<std::string>(executable)) {
    std::cerr << "[mailto-reg] current_exe() failed; skipping registration" << std::endl;
    return;
  }
  // Characters that cannot be represented are replaced, not refused.
  const std::string path =
      QString::fromUtf8(
          QByteArray::fromStdString(path_to_utf8(std::get<std::filesystem::path>(executable))))
          .toStdString();
  platform::IniRegistry registry(platform::userRegistryFile());
  writeRegistration(registry, platform::userApplicationsFolder(), path, std::cerr);
}

}  // namespace corvanta::default_mailer
