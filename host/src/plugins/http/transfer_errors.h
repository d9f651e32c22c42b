#pragma once

#include <QNetworkReply>

#include <string>

namespace corvanta::http {

// A failure of the transfer itself, as opposed to an HTTP status that Qt also
// reports as an error (a 404 is a response, not a failure).
bool isTransferFailure(QNetworkReply::NetworkError error);

// A short description that never carries the URL (Qt's own error strings do,
// query included).
std::string describeTransferFailure(QNetworkReply::NetworkError error);

}  // namespace corvanta::http
