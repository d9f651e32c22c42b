import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { IdleLoop } from "@corvanta/core/adapters/imap";
import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";

import { applyChanges, message, openImapAccount, storedIds } from "../testing/imapAccounts";

let host: HostHarness;
let pki: TestPki;
let dovecot: DovecotPeer;

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  dovecot = await startDovecot(pki, { imaps: true });
}, 90_000);

afterAll(async () => {
  await dovecot?.stop();
  await host?.close();
  pki?.remove();
});

async function until(ready: () => Promise<boolean> | boolean, what: string, ms = 10_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await ready())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

describe("IDLE", () => {
  it("stores a message another client delivers, through one debounced change", async () => {
    const subject = await openImapAccount(host, dovecot);
    const pull = async () =>
      applyChanges(
        subject.db,
        subject.accountId,
        await subject.adapter.getChanges({ cursor: null, lastSyncedAt: null }),
      );
    await pull();
    let changes = 0;
    const loop = new IdleLoop({
      accountId: subject.accountId,
      mailbox: "INBOX",
      connect: () => subject.adapter.createIdleClient("INBOX"),
      onChange: async () => {
        changes += 1;
        await pull();
      },
    });
    try {
      loop.start();
      await until(() => subject.transcript.lines.some((line) => / IDLE$/.test(line)), "IDLE to start");
      subject.deliver(message("woken"));
      await until(
        async () => (await storedIds(subject.db, subject.accountId, "INBOX")).includes("INBOX\u00001"),
        "the delivered message to be stored",
      );
      // Nothing more arrives: the burst of EXISTS and RECENT made one pull.
      await new Promise((done) => setTimeout(done, 1_000));
      expect(changes).toBe(1);
      // The IDLE connection is its own: the adapter's fetch connection stayed one.
      expect(subject.transcript.connections).toBe(2);
    } finally {
      loop.stop();
      await subject.dispose();
    }
  });
});
