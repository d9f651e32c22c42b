#pragma once

class QWebEngineProfile;

namespace corvanta::shell {

// Downloads the web engine starts (an attachment the page saves or opens
// without a viewer) are taken only from the application's own pages, go to
// the user's downloads folder under a free name, and are never executable.
// Anything else asking to download is refused.
void acceptEngineDownloads(QWebEngineProfile& profile);

}  // namespace corvanta::shell
