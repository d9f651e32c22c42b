import type { ImapTransport } from "@corvanta/core/platform/nativeTcpTransport";

import { installHostTransport } from "../platform/shell";
import { createDesktopTcpTransport } from "../platform/tcp";
import type { HostHarness } from "./hostHarness";

/**
 * The host's sockets for tests above this workspace: routes the page's
 * bridge to the harness and hands out transports over it, as the desktop
 * page's adapters get them.
 */
export function harnessSockets(host: HostHarness): () => ImapTransport {
  installHostTransport(host);
  return () => createDesktopTcpTransport();
}
