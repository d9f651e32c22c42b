import { registerTcpTransportFactory } from "@corvanta/core/platform/nativeTcpTransport";
import { createDesktopTcpTransport } from "@corvanta/desktop-shared/platform/tcp";

registerTcpTransportFactory(createDesktopTcpTransport);
