#pragma once

#include <QUrl>

namespace corvanta::shell {

// True for an object URL the application's own page made ("blob:" followed
// by the app origin and the object's id): the only kind of address a viewer
// window loads. Blobs of any other origin, and every other scheme, are refused.
bool isAppBlobUrl(const QUrl& url);

}  // namespace corvanta::shell
