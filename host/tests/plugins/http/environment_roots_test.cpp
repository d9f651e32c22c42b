/*
 * Checks how a TLS configuration is derived from SSL_CERT_FILE and SSL_CERT_DIR. With neither
 * variable set there is no configuration at all, which leaves Qt's default in force; with one set,
 * the certificates found are added to the system's own. Each test starts with both variables
 * cleared and a folder that holds one test certificate and one plain text file.
 */
#include "plugins/http/environment_roots.h"

#include "support/core_application.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QSslCertificate>

namespace corvanta {
namespace {

using http::environmentTlsConfig;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFile;

// A self-signed authority of no use beyond this file (valid until 2126).
constexpr const char* kTestRoot = R"(-----BEGIN CERTIFICATE-----
MIIBkjCCATegAwIBAgIUBic6NlsIPA9JnhIk4d70O3+TuiQwCgYIKoZIzj0EAwIw
HTEbMBkGA1UEAwwSQ29ydmFudGEgVGVzdCBSb290MCAXDTI2MTIxNjA4MDY0M1oY
DzIxMjYxMTIyMDgwNjQzWjAdMRswGQYDVQQDDBJDb3J2YW50YSBUZXN0IFJvb3Qw
WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAARvGnO7T0w5YLDF9KREsgtvHsYlHX0W
UXck2mLRES63grYrX8f/rLgsb9mpZkBlsWx6BKhUb2sWwvKsyEsr9QJuo1MwUTAd
BgNVHQ4EFgQUFp7DbZ9TfG2UnVWQrkXN1HKkVrgwHwYDVR0jBBgwFoAUFp7DbZ9T
fG2UnVWQrkXN1HKkVrgwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBG
AiEA9ypV0TLV8PKZfNNPY1qYewFEJRaAiUdYWglQWqJwyL4CIQCDv/mHfA8nr2Tv
D4m53Oth+NYeuoQyG4kfV6kz2ZTVHQ==
-----END CERTIFICATE-----
)";

class EnvironmentRoots : public ::testing::Test {
 protected:
  // Qt's network and TLS classes expect an application object, so one is made sure of before the
  // first test.
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }

  EnvironmentRoots() {
    writeFile(folder_.path() / "root.pem", kTestRoot);
    writeFile(folder_.path() / "notes.txt", "not a certificate");
    // Values from the environment of whoever runs the tests would otherwise decide the results.
    env_.set("SSL_CERT_FILE", nullptr);
    env_.set("SSL_CERT_DIR", nullptr);
  }

  static bool trusts(const QSslConfiguration& config, const QSslCertificate& root) {
    return config.caCertificates().contains(root);
  }

  TempDir folder_;
  ScopedEnv env_;
  // Parsed separately from the file on disk. Certificates compare by content, so finding this one
  // in a configuration shows that the file was read.
  const QSslCertificate root_ = QSslCertificate(QByteArray(kTestRoot), QSsl::Pem);
};

TEST_F(EnvironmentRoots, LeaveQtsOwnConfigurationWhenNeitherVariableIsSet) {
  EXPECT_FALSE(environmentTlsConfig().has_value());
}

TEST_F(EnvironmentRoots, AddTheNamedFileOrFolderToTheSystemsRoots) {
  const auto system = QSslConfiguration::systemCaCertificates();
  const std::string file = (folder_.path() / "root.pem").string();
  // The folder also holds notes.txt, so reading it has to get past a file that is not a
  // certificate.
  const std::string dir = folder_.path().string();
  for (auto [name, value] : {std::pair{"SSL_CERT_FILE", file}, std::pair{"SSL_CERT_DIR", dir}}) {
    SCOPED_TRACE(name);
    // Declared inside the loop so that its lifetime is one round and each variable is tried by
    // itself.
    ScopedEnv only;
    only.set(name, value.c_str());
    const auto config = environmentTlsConfig();
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(trusts(*config, root_));
    // The system's roots stay trusted beside it.
    if (!system.isEmpty()) EXPECT_TRUE(trusts(*config, system.front()));
    // Adding roots must leave the strictness of peer verification as it was.
    EXPECT_EQ(config->peerVerifyMode(), QSslConfiguration::defaultConfiguration().peerVerifyMode());
  }
}

TEST_F(EnvironmentRoots, TrustNothingExtraFromAFolderWithoutCertificates) {
  TempDir empty;
  env_.set("SSL_CERT_DIR", empty.path().string().c_str());
  const auto config = environmentTlsConfig();
  // A set variable is enough to yield a configuration, even when its folder is empty; only the
  // extra root is absent.
  ASSERT_TRUE(config.has_value());
  EXPECT_FALSE(trusts(*config, root_));
}

}  // namespace
}  // namespace corvanta
