import type { TcpTransportFactory } from "../../platform/nativeTcpTransport";
import { AdapterError } from "../adapterError";
import { categorizeImapError } from "./categorizeImapError";
import { ImapClient } from "./client";

/** A connection idle longer than this may have been cut silently by a router or firewall. */
export const IMAP_REUSE_WINDOW_MS = 1_740_000;

export interface ImapLogin {
  host: string;
  port: number;
  secure: boolean;
  user: string;
  pass: string;
  createTransport: TcpTransportFactory;
}

export function missingCredentialsError(): AdapterError {
  return new AdapterError("auth", "credentials missing on this device", { provider: "imap" });
}

/** A new client on a new transport, logged in; a failed login closes it. */
export async function openImapClient(login: ImapLogin): Promise<ImapClient> {
  if (login.pass === "") throw missingCredentialsError();
  const client = new ImapClient(login.createTransport());
  try {
    await client.connect(login.host, login.port, login.secure, login.user, login.pass);
  } catch (error) {
    await client.logout();
    throw categorizeImapError(error);
  }
  return client;
}

/**
 * The adapter's one fetch-and-change connection: reused while it is
 * connected and recently active, replaced otherwise. Callers that ask while a
 * connection is being made share it.
 */
export class ImapConnection {
  private client: ImapClient | null = null;
  private opening: Promise<ImapClient> | null = null;

  constructor(
    private readonly login: ImapLogin,
    private readonly now: () => number = Date.now,
  ) {}

  get current(): ImapClient | null {
    return this.client;
  }

  isConnected(): boolean {
    return this.client?.connected ?? false;
  }

  ensureConnected(): Promise<ImapClient> {
    if (this.login.pass === "") return Promise.reject(missingCredentialsError());
    const current = this.client;
    if (current?.connected && this.now() - current.lastActivityAt <= IMAP_REUSE_WINDOW_MS) {
      return Promise.resolve(current);
    }
    if (current) {
      this.client = null;
      void current.logout();
    }
    this.opening ??= openImapClient(this.login)
      .then((client) => {
        this.client = client;
        return client;
      })
      .finally(() => {
        this.opening = null;
      });
    return this.opening;
  }

  async disconnect(): Promise<void> {
    const client = this.client;
    this.client = null;
    await client?.logout();
  }
}
