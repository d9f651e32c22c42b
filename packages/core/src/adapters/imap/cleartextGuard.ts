/** Loopback names and addresses: the only hosts a password may reach without TLS. */
export function isLoopbackHost(host: string): boolean {
  const name = host
    .trim()
    .toLowerCase()
    .replace(/^\[|\]$/g, "");
  return (
    name === "localhost" || name.endsWith(".localhost") || /^127\.\d+\.\d+\.\d+$/.test(name) || name === "::1"
  );
}

/** What the guard needs of a connection between its greeting and its login. */
export interface CleartextConnection {
  hasCapability(name: string): boolean;
  /** Sends STARTTLS; resolves once the server answered OK. */
  requestStartTls(): Promise<void>;
  /** Upgrades the socket and forgets what the server said before it. */
  upgrade(): Promise<void>;
}

/**
 * Keeps a password off the network in the clear on a connection that began
 * without TLS: STARTTLS when the server offers it, else only loopback.
 */
export async function protectCleartextLogin(connection: CleartextConnection, host: string): Promise<void> {
  if (connection.hasCapability("STARTTLS")) {
    await connection.requestStartTls();
    await connection.upgrade();
    return;
  }
  if (!isLoopbackHost(host)) {
    throw new Error(
      `IMAP: ${host} offers no STARTTLS; refusing to send the password unencrypted (use TLS or a server that offers STARTTLS)`,
    );
  }
}
