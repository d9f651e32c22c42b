/*
 * Judges a TLS server's certificate chain by the host's own rules and words the reasons for a
 * refusal. The chain arrives as Qt certificates, which are re-read through OpenSSL so that names,
 * key strength and signature digests can be examined there. The resulting fault texts are then
 * merged with the errors Qt reported, minus its name check, into one line for the user. Nothing
 * here keeps state between calls.
 */
#include "certificate_policy.h"

#include <QHostAddress>

#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace corvanta::tcp {

namespace {

constexpr int kMinimumSecurityBits = 112;  // RSA 2048, EC 224
constexpr int kMinimumRsaBits = 2048;

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// `d2i_X509` moves the pointer it is given, so it gets a separate one while `der` keeps the bytes
// alive. The result is null when the bytes do not parse, and callers must test for that.
X509Ptr parse(const QSslCertificate& certificate) {
  const QByteArray der = certificate.toDer();
  const auto* data = reinterpret_cast<const unsigned char*>(der.constData());
  return X509Ptr(d2i_X509(nullptr, &data, der.size()));
}

std::string subjectOf(const QSslCertificate& certificate) {
  const QStringList names = certificate.subjectInfo(QSslCertificate::CommonName);
  return names.isEmpty() ? std::string("(no common name)") : names.first().toStdString();
}

std::string alternativeNames(const QSslCertificate& certificate) {
  std::string listed;
  const auto names = certificate.subjectAlternativeNames();
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    const char* kind = it.key() == QSsl::DnsEntry         ? "DNS:"
                       : it.key() == QSsl::IpAddressEntry ? "IP:"
                                                          : "email:";
    if (!listed.empty()) listed += ", ";
    listed += kind + it.value().toStdString();
  }
  return listed.empty() ? std::string("no subjectAltName") : listed;
}

bool namesHost(X509* leaf, const std::string& host) {
  // An address is matched only against iPAddress entries; written as a DNS
  // entry it does not count.
  if (QHostAddress address; address.setAddress(QString::fromStdString(host)))
    return X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
  // A fully qualified `example.com.` is compared as `example.com`, since certificates list names
  // without the final dot.
  std::string name = host;
  if (!name.empty() && name.back() == '.') name.pop_back();
  const unsigned flags = X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
  return X509_check_host(leaf, name.data(), name.size(), flags, nullptr) == 1;
}

std::string keyFault(X509* cert) {
  EVP_PKEY* key = X509_get0_pubkey(cert);
  if (key == nullptr) return "unreadable public key";
  const int bits = EVP_PKEY_get_bits(key);
  const bool rsa = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA;
  // Strength makes different key types comparable: a 256-bit EC key rates 128 and passes, a
  // 1024-bit RSA key rates 80 and fails. RSA length is tested as well, so a modulus under 2048
  // bits fails however the library rates it.
  if (EVP_PKEY_get_security_bits(key) >= kMinimumSecurityBits && (!rsa || bits >= kMinimumRsaBits))
    return {};
  const char* type = OBJ_nid2sn(EVP_PKEY_get_base_id(key));
  return std::string("weak key: ") + (type ? type : "key") + " of " + std::to_string(bits) +
         " bits";
}

std::string signatureFault(X509* cert) {
  int digest = NID_undef;
  int publicKey = NID_undef;
  // Splits the combined signature id into digest and key type; `sha1WithRSAEncryption` yields
  // SHA-1 and is reported as "weak signature: SHA1".
  if (OBJ_find_sigid_algs(X509_get_signature_nid(cert), &digest, &publicKey) == 0) return {};
  if (digest == NID_sha1 || digest == NID_md5 || digest == NID_md2 || digest == NID_md4)
    return std::string("weak signature: ") + OBJ_nid2sn(digest);
  return {};
}

std::string reasonFor(const QSslError& error) {
  const std::string text = error.errorString().toStdString();
  switch (error.error()) {
    case QSslError::CertificateExpired:
      return "certificate expired (" + text + ")";
    case QSslError::CertificateNotYetValid:
      return "certificate not yet valid (" + text + ")";
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
      return "untrusted certificate (" + text + ")";
    case QSslError::CertificateRevoked:
      return "certificate revoked";
    case QSslError::UnspecifiedError:
      return "certificate refused by the TLS library";
    default:
      return text;
  }
}

}  // namespace

std::vector<std::string> certificatePolicyFaults(const QList<QSslCertificate>& chain,
                                                 const std::string& host) {
  if (chain.isEmpty()) return {"the server sent no certificate"};
  std::vector<std::string> faults;
  const X509Ptr leaf = parse(chain.first());
  // Without a readable leaf there is no name to check, so this one fault is the whole answer.
  if (!leaf) return {"unreadable server certificate"};
  if (!namesHost(leaf.get(), host))
    faults.push_back("host name mismatch: the certificate for " + subjectOf(chain.first()) +
                     " names " + alternativeNames(chain.first()) + ", not " + host);
  for (const QSslCertificate& certificate : chain) {
    const X509Ptr cert = parse(certificate);
    // A trust anchor's own signature proves nothing; what it signed is checked.
    if (!cert || X509_self_signed(cert.get(), 0) == 1) continue;
    // A certificate can fail both tests and then adds two faults, each naming its subject so that
    // the right link of the chain can be found.
    for (std::string fault : {keyFault(cert.get()), signatureFault(cert.get())})
      if (!fault.empty())
        faults.push_back(fault + " in the certificate for " + subjectOf(certificate));
  }
  return faults;
}

QList<QSslError> errorsBeyondPolicy(const QList<QSslError>& errors) {
  QList<QSslError> kept;
  for (const QSslError& error : errors)
    if (error.error() != QSslError::HostNameMismatch) kept.append(error);
  return kept;
}

std::string refusalCause(const std::vector<std::string>& faults, const QList<QSslError>& errors) {
  std::vector<std::string> reasons = faults;
  for (const QSslError& error : errorsBeyondPolicy(errors)) {
    // The library's unspecified error adds nothing beside a concrete fault, but with no faults it
    // may be the only explanation and is kept.
    if (error.error() == QSslError::UnspecifiedError && !faults.empty()) continue;
    std::string reason = reasonFor(error);
    bool seen = false;
    // Several Qt errors can map to the same text, for instance when two certificates in the chain
    // are revoked; it is listed once.
    for (const std::string& earlier : reasons) seen = seen || earlier == reason;
    if (!seen) reasons.push_back(std::move(reason));
  }
  std::string cause;
  for (const std::string& reason : reasons) {
    if (!cause.empty()) cause += "; ";
    cause += reason;
  }
  // Empty when there are no faults and Qt reported nothing but a name mismatch; the caller then
  // needs another source for its message.
  return cause;
}

}  // namespace corvanta::tcp
