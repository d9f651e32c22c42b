/** One message of a connection's channel, as the host sends it. */
export type TcpEvent =
  | { event: "data"; id: string; data: string }
  | { event: "error"; id: string; error: string }
  | { event: "close"; id: string };
