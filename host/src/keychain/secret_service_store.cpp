/*
 * Reads, writes and deletes credentials by running one QtKeychain job per call on a dedicated
 * thread while the caller blocks. Each operation passes a job factory to `run`, which starts the
 * job under a local event loop and a timer and brings back an Outcome. The operation then
 * translates the outcome's error code into its own result. A read that finds nothing also searches
 * the Secret Service directly before it reports absence.
 */
#include "secret_service_store.h"

#include <qt6keychain/keychain.h>
#include "secret_service_search.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace corvanta::keychain {

// Starts out unfinished but with NoError, so `finished` has to be checked before `error` means
// anything; `run` does that before it returns.
struct SecretServiceStore::Outcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::NoError;
  std::string errorText;
  std::string data;
};

namespace {

template <typename JobType>
JobType* newJob(const std::string& user) {
  auto* job = new JobType(QString::fromUtf8(kServiceName));  // deletes itself once finished
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(QString::fromStdString(user));
  return job;
}

std::string describe(const std::string& text, QKeychain::Error error) {
  if (!text.empty()) return text;
  return "credential store error " + std::to_string(static_cast<int>(error));
}

// The thread every job runs on, and an object living there to start them
// through. Stopped when the process ends.
class StoreThread {
 public:
  StoreThread() {
    thread_.setObjectName(QStringLiteral("credential-store"));
    // Functors invoked through the anchor run on the thread it belongs to, so it has to move
    // before anything is queued to it.
    anchor_.moveToThread(&thread_);
    thread_.start();
  }
  ~StoreThread() {
    thread_.quit();
    thread_.wait();
  }
  QObject* anchor() { return &anchor_; }

 private:
  QThread thread_;
  QObject anchor_;
};

QObject* storeThreadAnchor() {
  // Built on first use and shared by all stores; the initialization of a local static lets only
  // one caller create the thread.
  static StoreThread thread;
  return thread.anchor();
}

}  // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

SecretServiceStore::Outcome SecretServiceStore::run(
    const std::function<QKeychain::Job*()>& makeJob) {
  Outcome outcome;
  // The functor can capture locals by reference because the blocking queued call returns only
  // after it has ended. Called from the store thread itself, this would deadlock.
  QMetaObject::invokeMethod(
      storeThreadAnchor(),
      [&] {
        QEventLoop loop;
        // Made here and not by the caller, so that the job belongs to the store thread and its
        // signals and deletion are handled there.
        QKeychain::Job* job = makeJob();
        // Connected through the loop, so an abandoned job that ends later
        // reaches nothing of this call.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
          outcome.finished = true;
          outcome.error = done->error();
          outcome.errorText = done->errorString().toStdString();
          if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.data = reader->binaryData().toStdString();
          loop.quit();
        });
        // On a timeout the loop ends with `finished` still false. The job is abandoned, not
        // cancelled, so a write reported as failed may yet reach the store.
        QTimer::singleShot(timeout_, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
      },
      Qt::BlockingQueuedConnection);
  if (!outcome.finished) {
    outcome.error = QKeychain::OtherError;
    outcome.errorText =
        "the credential store did not answer within " + std::to_string(timeout_.count()) + " ms";
  }
  return outcome;
}

StoreRead SecretServiceStore::read(const std::string& user) {
  const Outcome outcome = run([&] { return newJob<QKeychain::ReadPasswordJob>(user); });
  if (outcome.error == QKeychain::NoError) return StoreRead::found(outcome.data);
  if (outcome.error != QKeychain::EntryNotFound)
    return StoreRead::failed(describe(outcome.errorText, outcome.error));
  // Only an entry that exists nowhere, locked or not, is absent.
  std::string error;
  switch (search_secret_service(kServiceName, user, error)) {
    case SecretServiceMatch::None:
    // With no service on the bus there is nothing to check against, so the job's own "not found"
    // stands.
    case SecretServiceMatch::NoService:
      return StoreRead::absent();
    case SecretServiceMatch::Locked:
      return StoreRead::failed("the keyring holding the entry is locked");
    case SecretServiceMatch::Unlocked:
      return StoreRead::failed("the keyring holds the entry but did not return it");
    case SecretServiceMatch::Failed:
      break;
  }
  return StoreRead::failed(error);
}

StoreChange SecretServiceStore::write(const std::string& user, const std::string& secret) {
  const Outcome outcome = run([&] {
    auto* job = newJob<QKeychain::WritePasswordJob>(user);
    // The secret passes through a QString and so has to be UTF-8: malformed bytes would be stored
    // as U+FFFD.
    job->setTextData(QString::fromStdString(secret));
    return job;
  });
  if (outcome.error == QKeychain::NoError) return StoreChange::done();
  return StoreChange::failed(describe(outcome.errorText, outcome.error));
}

StoreChange SecretServiceStore::remove(const std::string& user) {
  const Outcome outcome = run([&] { return newJob<QKeychain::DeletePasswordJob>(user); });
  if (outcome.error == QKeychain::NoError) return StoreChange::done();
  if (outcome.error == QKeychain::EntryNotFound) return StoreChange::absent();
  return StoreChange::failed(describe(outcome.errorText, outcome.error));
}

}  // namespace corvanta::keychain
