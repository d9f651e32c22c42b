export { createDesktopTcpTransport } from "./desktopTcpTransport";
export type { TcpEvent } from "./tcpEvent";
