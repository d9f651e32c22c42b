import { registerTcpTransportFactory } from "@corvanta/core/platform/nativeTcpTransport";
import { createDesktopTcpTransport } from "@corvanta/desktop-shared/platform/tcp";

export const registerTcpTransport = (): void => registerTcpTransportFactory(createDesktopTcpTransport);
