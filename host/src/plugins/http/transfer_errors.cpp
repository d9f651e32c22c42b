/*
 * Sorts Qt's network errors into failed transfers and HTTP answers, and words the failures. Both
 * functions rely on the numeric order of Qt's enum, where connection errors come first, then proxy
 * errors, then content errors.
 */
#include "transfer_errors.h"

namespace corvanta::http {

bool isTransferFailure(QNetworkReply::NetworkError error) {
  // Content errors begin at ContentAccessDenied (201), so a 404, which is code 203, is not a
  // failure. ProtocolFailure (399) lies above that limit and has to be named separately.
  return (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolFailure;
}

std::string describeTransferFailure(QNetworkReply::NetworkError error) {
  std::string what;
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      what = "connection refused";
      break;
    case QNetworkReply::RemoteHostClosedError:
      what = "connection closed by the server";
      break;
    case QNetworkReply::HostNotFoundError:
      what = "host not found";
      break;
    case QNetworkReply::TimeoutError:
      what = "connection timed out";
      break;
    case QNetworkReply::SslHandshakeFailedError:
      what = "TLS handshake failed";
      break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      what = "network unavailable";
      break;
    case QNetworkReply::ProtocolFailure:
      what = "malformed HTTP response";
      break;
    default:
      // Proxy errors fill the range 101 to 199. Whatever is left, such as a cancelled operation
      // (5), reads "network error (code 5)".
      what = error >= QNetworkReply::ProxyConnectionRefusedError &&
                     error <= QNetworkReply::UnknownProxyError
                 ? "proxy failure"
                 : "network error";
  }
  // The code is appended in every case, so errors that share a wording can still be told apart.
  return what + " (code " + std::to_string(static_cast<int>(error)) + ")";
}

}  // namespace corvanta::http
