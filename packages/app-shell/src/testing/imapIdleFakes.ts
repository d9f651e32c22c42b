import { IMAPAdapter } from "@corvanta/core/adapters/imap";
import type { PowerEventKind, PowerEvents } from "@corvanta/core/platform/powerEvents";
import { FakeImapServer } from "@corvanta/core/testing/fakeImapServer";

/** A server that refuses every connection, counting them. */
export class RefusingServer extends FakeImapServer {
  static attempts = 0;
  override async connect(): Promise<void> {
    RefusingServer.attempts += 1;
    throw new Error("tcp_connect: connection refused");
  }
}

/** A server that accepts, logs in and idles until told otherwise. */
export function idlingServer(connects: { count: number }): FakeImapServer {
  connects.count += 1;
  const server = new FakeImapServer();
  server.greeting = "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN IDLE] ready\r\n";
  server.on(/^IDLE/, () => "+ idling\r\n");
  return server;
}

export class ScriptedPower implements Pick<PowerEvents, "on"> {
  private handlers = new Map<PowerEventKind, Array<() => void>>();
  on: PowerEvents["on"] = (kind, handler) => {
    const list = this.handlers.get(kind) ?? [];
    list.push(handler as () => void);
    this.handlers.set(kind, list);
    return () =>
      this.handlers.set(
        kind,
        (this.handlers.get(kind) ?? []).filter((each) => each !== handler),
      );
  };
  emit(kind: PowerEventKind): void {
    for (const handler of this.handlers.get(kind) ?? []) handler();
  }
}

/** An IMAP adapter whose every connection goes to a fresh scripted server. */
export function adapterOn(createTransport: () => FakeImapServer): IMAPAdapter {
  return new IMAPAdapter({
    host: "localhost",
    port: 143,
    secure: false,
    user: "me",
    pass: "pw",
    accountId: "ignored",
    accountName: "Work",
    createTransport,
    syncStateRepo: { get: async () => null, put: async () => undefined },
    emailRepo: {
      listSyncKeysByMailbox: async () => ({ keys: [], next: null }),
      listSyncKeysInMailbox: async () => [],
      getMany: async () => new Map(),
      listByThread: async () => [],
    },
  });
}
