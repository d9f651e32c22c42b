#pragma once

namespace corvanta::sqlite {

// Installs, once for the process and before the first keyed connection, a
// SQLCipher crypto provider that is SQLCipher's OpenSSL provider except for
// each page's MAC and cipher. Those compute the same HMAC and AES-256-CBC
// (so files stay readable both ways), but each connection keeps its MAC and
// cipher contexts keyed: the stock functions look the algorithms up, make
// the contexts and expand the key again for every page, which cost about a
// third of each page's crypto time. Holds SQLCipher active for the rest of
// the process, so the provider is never freed under a connection.
void installPageCipher();

}  // namespace corvanta::sqlite
