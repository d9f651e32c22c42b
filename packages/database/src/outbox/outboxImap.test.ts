import { createConnection, createServer, type Server, type Socket } from "node:net";

import { afterEach, describe, expect, it, vi } from "vitest";

import type { ImapSmtpOptions } from "@corvanta/core/adapters/imap";
import type { DraftEmail } from "@corvanta/core/models/draft";
import { OutboxService, type OutboxServiceOptions } from "@corvanta/core/sync/outbox/outboxService";
import { createSecureSendOutboxHooks } from "@corvanta/core/features/secureSend/secureSendOutboxHooks";
import {
  createSecureSendClient,
  registerSecureSendClient,
} from "@corvanta/core/features/secureSend/secureSendClient";
import { InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";
import { securePasswordName, secureResultName } from "@corvanta/core/sync/outbox/secureSend";
import { FakeAuthBackend } from "@corvanta/core/testing/fakeAuthBackend";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { createDesktopTcpTransport } from "@corvanta/desktop-shared/platform/tcp";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import type { DovecotPeer } from "@corvanta/desktop-shared/testing/loopbackPeers";
import type { SmtpServer, SmtpServerEvent } from "@corvanta/desktop-shared/testing/smtpServer";

import { openImapAccount, type ImapTestAccount } from "../testing/imapAccounts";
import { SMTP_PASSWORD, startMailPeersForFile } from "../testing/mailPeersForFile";
import { headerOf, parseAllWithPython, parseWithPython, partBytes } from "../testing/parsedMessage";

const SPECIAL_FOLDERS =
  "namespace inbox {\n  inbox = yes\n  mailbox Sent {\n    special_use = \\Sent\n    auto = create\n  }\n}";

// Each case runs several real TLS sessions, IMAP and SMTP, and spawns doveadm and Python.
vi.setConfig({ testTimeout: 60_000 });

let host: HostHarness;
let dovecot: DovecotPeer;
let smtp: SmtpServer;
const cleanups: Array<() => Promise<void> | void> = [];

startMailPeersForFile(SPECIAL_FOLDERS, (peers) => {
  ({ host, dovecot, smtp } = peers);
});

afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
  vi.restoreAllMocks();
});

type Received = Extract<SmtpServerEvent, { event: "message" }>;

function receivedSince(from: number): Received[] {
  return smtp.events.slice(from).filter((event): event is Received => event.event === "message");
}

const implicitTls: ImapSmtpOptions = {
  host: "localhost",
  port: 0,
  security: "implicit",
  user: "ann-login",
  pass: SMTP_PASSWORD,
};

interface Bed {
  account: ImapTestAccount;
  outbox: OutboxService;
  clock: ManualClock;
}

async function bed(
  smtpSettings: ImapSmtpOptions = { ...implicitTls, port: smtp.ports.implicit },
  more: Partial<OutboxServiceOptions> = {},
): Promise<Bed> {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  const account = await openImapAccount(host, dovecot, { smtp: smtpSettings, openTracking: null });
  account.adapter.setIdentities([
    {
      id: "ann",
      accountId: account.accountId,
      email: "ann@example.org",
      displayName: "Ann",
      isPrimary: true,
    },
  ]);
  const clock = new ManualClock();
  const outbox = new OutboxService({
    db: account.db,
    resolveAdapter: (id) => (id === account.accountId ? account.adapter : null),
    clock,
    ...more,
  });
  cleanups.push(
    () => account.dispose(),
    () => outbox.stop(),
  );
  return { account, outbox, clock };
}

function draft(accountId: string, subject: string, more: Partial<DraftEmail> = {}): DraftEmail {
  return {
    accountId,
    to: [{ email: "bob@example.net" }],
    cc: [],
    bcc: [],
    subject,
    bodyText: `Body of ${subject}`,
    bodyHtml: "",
    attachments: [],
    ...more,
  };
}

/** Lets the drains the last step woke finish. */
async function settle(subject: Bed): Promise<void> {
  for (let round = 0; round < 5; round++) {
    await new Promise((done) => setTimeout(done, 20));
    await subject.outbox.drainAccount(subject.account.accountId);
  }
}

function sentMessageIds(account: ImapTestAccount): string[] {
  const out = account.doveadm("fetch", "hdr.message-id", "mailbox", "Sent", "all");
  return [...out.matchAll(/hdr\.message-id: *(\S+)/gi)].map((match) => match[1] as string);
}

async function storedMessageId(subject: Bed, id: number): Promise<string> {
  return ((await subject.account.db.outbox.get(id))?.draft as DraftEmail).messageId as string;
}

describe("the outbox with the IMAP adapter", () => {
  it("delivers a queued message and files it in Sent with the queued Message-ID, then deletes the row", async () => {
    const subject = await bed();
    const from = smtp.events.length;
    const id = await subject.outbox.enqueue(
      subject.account.accountId,
      draft(subject.account.accountId, "queued"),
    );
    const messageId = await storedMessageId(subject, id);
    await subject.outbox.start();
    await settle(subject);
    const received = receivedSince(from);
    expect(received).toHaveLength(1);
    expect(headerOf(parseWithPython(Buffer.from(received[0]?.data as string, "base64")), "Message-ID")).toBe(
      messageId,
    );
    expect(sentMessageIds(subject.account)).toEqual([messageId]);
    expect(await subject.account.db.outbox.get(id)).toBeNull();
  });

  it("sends a retry with the same Message-ID, once", async () => {
    let connections = 0;
    const subject = await bed({
      ...implicitTls,
      port: smtp.ports.implicit,
      createTransport: () => {
        connections += 1;
        const transport = createDesktopTcpTransport();
        // The first submission finds nothing listening.
        return connections === 1
          ? { ...transport, connect: (h, _p, s) => transport.connect(h, 1, s) }
          : transport;
      },
    });
    const from = smtp.events.length;
    const id = await subject.outbox.enqueue(
      subject.account.accountId,
      draft(subject.account.accountId, "retried"),
    );
    const messageId = await storedMessageId(subject, id);
    await subject.outbox.start();
    await settle(subject);
    expect(await subject.account.db.outbox.get(id)).toMatchObject({ status: "pending", attempts: 1 });
    subject.clock.advance(60_000);
    await settle(subject);
    const received = receivedSince(from);
    expect(
      received.map((message) => headerOf(parseWithPython(Buffer.from(message.data, "base64")), "Message-ID")),
    ).toEqual([messageId]);
    expect(await subject.account.db.outbox.get(id)).toBeNull();
  });

  it("deletes a row left sending whose message is already in Sent, sending nothing", async () => {
    const subject = await bed();
    const from = smtp.events.length;
    const id = await subject.outbox.enqueue(
      subject.account.accountId,
      draft(subject.account.accountId, "landed"),
    );
    const messageId = await storedMessageId(subject, id);
    subject.account.deliver(`Subject: landed\nMessage-ID: ${messageId}\n\nx\n`, "Sent");
    await subject.account.db.outbox.markSending(id);
    await subject.outbox.start();
    await settle(subject);
    expect(receivedSince(from)).toEqual([]);
    expect(await subject.account.db.outbox.get(id)).toBeNull();
  });

  it("times out a send whose reply is late, sends the next row, and lets the late one stand alone", async () => {
    const proxy = await startHoldingProxy(smtp.ports.plain);
    cleanups.push(() => proxy.stop());
    const subject = await bed({ ...implicitTls, host: "127.0.0.1", port: proxy.port, security: "plain" });
    const from = smtp.events.length;
    const accountId = subject.account.accountId;
    const late = await subject.outbox.enqueue(accountId, draft(accountId, "late"));
    const next = await subject.outbox.enqueue(accountId, draft(accountId, "next"));
    await subject.outbox.start();
    await proxy.holding;
    subject.clock.advance(120_000);
    await settle(subject);
    expect(await subject.account.db.outbox.get(late)).toMatchObject({
      status: "pending",
      lastError: "Send timed out after 120000ms (no response from the mail server)",
    });
    expect(await subject.account.db.outbox.get(next)).toBeNull();
    // The retry's time comes while the first send still waits for its reply.
    subject.clock.advance(60_000);
    await settle(subject);
    proxy.release();
    await vi.waitFor(async () => expect(await subject.account.db.outbox.get(late)).toBeNull(), {
      timeout: 10_000,
    });
    await settle(subject);
    const subjects = parseAllWithPython(
      receivedSince(from).map((message) => Buffer.from(message.data, "base64")),
    ).map((parsed) => headerOf(parsed, "Subject"));
    expect(subjects.sort()).toEqual(["late", "next"]);
    expect(sentMessageIds(subject.account)).toHaveLength(2);
  });
});

/**
 * A loopback proxy to an SMTP server that holds back the server's reply to the
 * end of the first message's data until released: a reply after the deadline.
 */
async function startHoldingProxy(targetPort: number) {
  const sockets = new Set<Socket>();
  let held: Array<() => void> | null = null;
  let used = false;
  let startHolding: () => void = () => undefined;
  const holding = new Promise<void>((done) => (startHolding = done));
  const server: Server = createServer((client) => {
    const upstream = createConnection(targetPort, "127.0.0.1");
    sockets.add(client).add(upstream);
    let holdThis = false;
    client.on("data", (chunk) => {
      if (!used && chunk.toString("latin1").endsWith("\r\n.\r\n")) {
        used = true;
        holdThis = true;
        held = [];
        startHolding();
      }
      upstream.write(chunk);
    });
    upstream.on("data", (chunk) => {
      if (holdThis && held) held.push(() => client.write(chunk));
      else client.write(chunk);
    });
    client.on("close", () => upstream.destroy());
    upstream.on("close", () => client.destroy());
    client.on("error", () => undefined);
    upstream.on("error", () => undefined);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("no port");
  return {
    port: address.port,
    holding,
    release() {
      const queued = held ?? [];
      held = null;
      for (const write of queued) write();
    },
    stop: () =>
      new Promise<void>((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
  };
}

describe("a Secure Send message through the outbox", () => {
  const PASSWORD = "Tangerine-Kite-42";

  it("leaves as the notice after one failed submission, with one upload and the password nowhere in the row or the log", async () => {
    const backend = await new FakeAuthBackend().start();
    cleanups.push(() => backend.stop());
    const token = backend.openSession("ann@example.org");
    registerSecureSendClient(
      createSecureSendClient({
        fetchImpl: (input, init) => fetch(input, init),
        baseUrl: backend.base,
        getSessionToken: async () => token,
      }),
    );
    cleanups.push(() => registerSecureSendClient(null));
    const secrets = new InMemorySecretStorage();
    let connections = 0;
    const subject = await bed(
      {
        ...implicitTls,
        port: smtp.ports.implicit,
        createTransport: () => {
          connections += 1;
          const transport = createDesktopTcpTransport();
          // The first submission finds nothing listening.
          return connections === 1
            ? { ...transport, connect: (h, _p, s) => transport.connect(h, 1, s) }
            : transport;
        },
      },
      {
        secrets,
        secureSend: {
          ...createSecureSendOutboxHooks({
            secrets,
            platform: createWebCryptoPlatform(),
            viewerBaseUrl: "https://view.example/",
          }),
          resolveSenderName: () => "Ann",
        },
      },
    );
    const logged: unknown[][] = [];
    for (const level of ["log", "info", "warn", "error"] as const)
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void logged.push(args));
    const from = smtp.events.length;
    const id = await subject.outbox.enqueue(
      subject.account.accountId,
      draft(subject.account.accountId, "Contract", {
        bodyText: "The confidential terms",
        bodyHtml: "<p>The confidential terms</p>",
        attachments: [
          {
            id: "c",
            filename: "terms.pdf",
            contentType: "application/pdf",
            size: 4,
            inline: false,
            contentId: null,
            data: new Uint8Array([1, 2, 3, 4]),
          },
        ],
        secureSend: { password: PASSWORD, hint: "fruit and toy" },
      }),
    );
    const messageId = await storedMessageId(subject, id);
    await subject.outbox.start();
    await settle(subject);
    expect(await subject.account.db.outbox.get(id)).toMatchObject({ status: "pending", attempts: 1 });
    // The first upload is kept for the retry beside the password, in the secret storage.
    expect(await secrets.get(secureResultName(messageId))).toContain("sec1");
    const queuedRows = await subject.account.db.driver.query("SELECT * FROM outbox");
    subject.clock.advance(60_000);
    await settle(subject);

    expect(backend.privacy.uploads).toHaveLength(1);
    const received = receivedSince(from);
    expect(received).toHaveLength(1);
    const parsed = parseWithPython(Buffer.from(received[0]?.data as string, "base64"));
    expect(parsed.parts.map((part) => part.type)).toEqual(["text/plain", "text/html"]);
    const text = partBytes(parsed.parts[0]).toString("utf8");
    expect(text).toMatch(/https:\/\/view\.example\/s\/sec1#[A-Za-z0-9_-]{22}\b/);
    expect(text).toContain("Hint: fruit and toy");
    expect(partBytes(parsed.parts[1]).toString("utf8")).toContain("Corvanta Secure Send");
    for (const part of parsed.parts) expect(partBytes(part).toString("utf8")).not.toContain("confidential");

    expect(await subject.account.db.outbox.get(id)).toBeNull();
    expect(JSON.stringify(queuedRows)).not.toContain(PASSWORD);
    expect(JSON.stringify(logged)).not.toContain(PASSWORD);
    // The password and the link secret left with the row.
    expect(await secrets.get(securePasswordName(messageId))).toBeNull();
    expect(await secrets.get(secureResultName(messageId))).toBeNull();
  });
});
