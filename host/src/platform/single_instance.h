#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvanta::platform {

// One running instance per user: a later launch hands its arguments and
// working directory to the running one over a local socket and exits.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using SecondInstanceHandler =
      std::function<void(const QStringList& arguments, const QString& workingDirectory)>;

  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // The socket name for this user, application and data folder: one running
  // instance per set of local data.
  static QString defaultName(const QString& appId, const QString& dataDir);

  // True when an instance answers: it received `arguments` and acknowledged.
  bool handOver(const QStringList& arguments, const QString& workingDirectory) const;
  // True when an instance is running, without handing it anything.
  bool isRunning() const;
  // Becomes the running instance. False when another one holds the name.
  bool listen(SecondInstanceHandler handler);

 private:
  void accept();

  QString name_;
  SecondInstanceHandler handler_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace corvanta::platform
