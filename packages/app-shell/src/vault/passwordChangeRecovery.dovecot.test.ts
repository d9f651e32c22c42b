import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { harnessSockets } from "@corvanta/desktop-shared/testing/harnessSockets";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { registerCreateAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { nullPowerEvents } from "@corvanta/core/platform/powerEvents";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import { ImapSyncStateRepo } from "@corvanta/database/repositories/imapSyncStateRepo";
import { message } from "@corvanta/database/testing/imapAccounts";

import { makeCreateAdapterFor } from "../lib/makeCreateAdapterFor";
import { wireSyncStatusToStore, unwireSyncStatusFromStore } from "../startup/syncStatusBridge";
import { registerSyncEngine } from "../startup/syncEngineRegistry";
import { useInboxStore } from "../stores/inboxStore";
import {
  freshSignedInDevice,
  imapAccount,
  putVaultRecord,
  startVaultApplyDevice,
  stopLogCapture,
  storeEntry,
  until,
  type VaultApplyDevice,
} from "../testing/vaultApplyDevice";
import { registerVaultAccountHealth } from "./registerVaultAccountHealth";
import { runFirstSync } from "./vaultFacades";

// The server's password changed and the user typed the new one on another device, which put it in
// the vault. This device's next sync is refused; it takes the password from the vault and goes on,
// never asking the user to reconnect. Real IMAP over the host's sockets, real vault and store.

let pki: TestPki;
let dovecot: DovecotPeer;
let device: VaultApplyDevice;
let engine: SyncEngine;

const ada = (password: string): StoredAccount =>
  imapAccount("ada-imap", {
    email: "ada@example.test",
    imap: { host: "127.0.0.1", port: dovecot.port, secure: false, user: "ada", pass: password },
    smtp: { host: "127.0.0.1", port: 1, secure: false, user: "ada", pass: password },
  });

function changeServerPassword(next: string): void {
  const config = readFileSync(dovecot.config, "utf8");
  writeFileSync(dovecot.config, config.replace(/password=\S+/, `password=${next}`));
  execFileSync("doveadm", ["-c", dovecot.config, "reload"]);
  try {
    // Open connections keep their login: the next one logs in again.
    execFileSync("doveadm", ["-c", dovecot.config, "kick", "ada"], { stdio: "ignore" });
  } catch {
    // Nobody was connected.
  }
}

const stored = () => device.db.emails.countForAccount("ada-imap");

beforeAll(async () => {
  pki = makeTestPki();
  dovecot = await startDovecot(pki, { plaintext: true, configExtra: "ssl = no" });
  device = await startVaultApplyDevice();
  // The desktop's IMAP adapters, over the host's sockets.
  registerCreateAdapterFor(
    makeCreateAdapterFor({
      getTokenStore,
      supportedProviders: ["imap"],
      createTcpTransport: harnessSockets(device.env.device.host),
      getImapSyncStateRepo: () => new ImapSyncStateRepo(device.db.driver),
      getEmailRepo: () => device.db.emails,
    }),
  );
  engine = new SyncEngine({
    db: device.db,
    resolver: (id) => storeEntry(id)?.adapter ?? null,
    bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
    onNewEmails: () => undefined,
    powerEvents: nullPowerEvents,
  });
  registerSyncEngine(engine);
  registerVaultAccountHealth();
  wireSyncStatusToStore();
}, 120_000);
afterAll(async () => {
  unwireSyncStatusFromStore();
  stopLogCapture();
  await device?.env.close();
  await dovecot?.stop();
  pki?.remove();
});

describe("a password changed at the server and re-entered on another device", () => {
  it("is recovered from the vault at this device's next sync, and the account is never flagged", async () => {
    await freshSignedInDevice(device);
    dovecot.deliver("ada", message("Before the change"));
    await putVaultRecord(device, ada("pass"));
    await runFirstSync();
    await until(async () => (await stored()) === 1, "the first inbox page");

    changeServerPassword("changed-at-server");
    await putVaultRecord(device, ada("changed-at-server"));
    dovecot.deliver("ada", message("After the change"));
    const flags: boolean[] = [];
    const stop = useInboxStore.subscribe((state) => {
      const entry = state.accounts.find((e) => e.account.id === "ada-imap");
      if (entry?.needsReconnect) flags.push(true);
    });

    await engine.pullChanges("ada-imap");
    await until(
      () => storeEntry("ada-imap")?.account.imap?.pass === "changed-at-server",
      "the vault's password",
    );
    await engine.pullChanges("ada-imap");
    await until(async () => (await stored()) === 2, "the message sent after the change");
    stop();

    expect(flags).toEqual([]);
    const saved = (await device.tokenStore.loadAll()).find((account) => account.id === "ada-imap");
    expect(saved?.imap?.pass).toBe("changed-at-server");
    expect(device.lines.join("\n")).not.toContain("changed-at-server");
  });
});
