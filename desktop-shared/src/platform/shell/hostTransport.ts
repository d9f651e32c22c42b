/**
 * How page calls reach the native host. The desktop build speaks QWebChannel;
 * tests speak the bridge harness's JSON lines. Arguments and values travel as
 * JSON text so the host's reader sees exactly what the page wrote.
 */
export interface HostTransport {
  /** Resolves with the JSON text of the answer; rejects with the host's error text. */
  invoke(command: string, argsJson: string): Promise<string>;
  /**
   * Resolves with the answer's value itself. Offered by transports that can
   * hand over a value already decoded, so the facade does not decode it again.
   */
  invokeValue?(command: string, argsJson: string): Promise<unknown>;
  onEvent(handler: (event: string, payloadJson: string) => void): void;
  /** Each channel message in order, already decoded from the JSON it crossed as. */
  onChannelMessage(handler: (channelId: number, message: unknown) => void): void;
}
