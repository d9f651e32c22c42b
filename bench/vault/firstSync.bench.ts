// A new device signing in to a vault of 20 IMAP accounts on a loopback Dovecot,
// through the real host (bridge harness: mail store, credential store, sockets):
// from the first sync's start to all 20 accounts in the inbox store, and to the
// default account's first inbox page stored. Aim: under 1 s each.
import { afterAll, beforeAll, it } from "vitest";

import { useInboxStore } from "../../packages/app-shell/src/stores/inboxStore";
import { registerSyncEngine } from "../../packages/app-shell/src/startup/syncEngineRegistry";
import {
  freshSignedInDevice,
  imapAccount,
  putVaultRecord,
  startVaultApplyDevice,
  stopLogCapture,
  type VaultApplyDevice,
} from "../../packages/app-shell/src/testing/vaultApplyDevice";
import { runFirstSync } from "../../packages/app-shell/src/vault/vaultFacades";
import { setLogLevels } from "../../packages/core/src/observability/logger";
import { registerCreateAdapterFor } from "../../packages/core/src/platform/adapterFactory";
import { nullPowerEvents } from "../../packages/core/src/platform/powerEvents";
import { SyncEngine } from "../../packages/core/src/sync/syncEngine";
import { createAdapterFor } from "../../desktop-shared/src/platform/createAdapterFor";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { message } from "../../packages/database/src/testing/imapAccounts";

const ACCOUNTS = 20;
const INBOX_MESSAGES = 200;

let pki: TestPki;
let dovecot: DovecotPeer;
let device: VaultApplyDevice;

beforeAll(async () => {
  pki = makeTestPki();
  dovecot = await startDovecot(pki, { plaintext: true, configExtra: "ssl = no" });
  device = await startVaultApplyDevice();
  // The real IMAP adapter over the harness's sockets, and the engine that pages the inbox in.
  registerCreateAdapterFor(createAdapterFor);
  registerSyncEngine(
    new SyncEngine({
      db: device.db,
      resolver: (id) => useInboxStore.getState().accounts.find((e) => e.account.id === id)?.adapter ?? null,
      bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
      onNewEmails: () => undefined,
      powerEvents: nullPowerEvents,
    }),
  );
  for (let n = 0; n < INBOX_MESSAGES; n += 1) dovecot.deliver("user0", message(`Inbox message ${n}`));
}, 300_000);

afterAll(async () => {
  stopLogCapture();
  await device?.env.close();
  await dovecot?.stop();
  pki?.remove();
});

const vaultAccount = (n: number) =>
  imapAccount(`acct${String(n).padStart(2, "0")}`, {
    email: `user${n}@example.test`,
    displayName: `User ${n}`,
    imap: { host: "127.0.0.1", port: dovecot.port, secure: false, user: `user${n}`, pass: "pass" },
    smtp: { host: "127.0.0.1", port: 1, secure: false, user: `user${n}`, pass: "pass" },
  });

async function until(condition: () => boolean | Promise<boolean>, what: string): Promise<number> {
  const deadline = performance.now() + 60_000;
  while (!(await condition())) {
    if (performance.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 5));
  }
  return performance.now();
}

it("a new device's first sync of a vault of 20 IMAP accounts", async () => {
  await freshSignedInDevice(device);
  setLogLevels({ "corvanta.vault": "error", "corvanta.imap": "error", "corvanta.sync": "error" });
  for (let n = 0; n < ACCOUNTS; n += 1) await putVaultRecord(device, vaultAccount(n));
  const defaultId = vaultAccount(0).id;

  let allInStoreAt = 0;
  const stop = useInboxStore.subscribe((state) => {
    if (!allInStoreAt && state.accounts.length >= ACCOUNTS) allInStoreAt = performance.now();
  });
  const start = performance.now();
  const firstSync = runFirstSync();
  const firstPageAt = await until(
    async () => (await device.db.emails.countForAccount(defaultId)) > 0,
    "the default account's first inbox page",
  );
  await firstSync;
  await until(() => allInStoreAt > 0, "all accounts in the store");
  const firstSyncMs = performance.now() - start;
  stop();
  const store = useInboxStore.getState();
  console.log(
    JSON.stringify({
      name: "first sync of a 20-account vault",
      accounts: ACCOUNTS,
      inStore: store.accounts.length,
      working: store.accounts.filter((e) => e.adapter !== null).length,
      allInStoreMs: Math.round(allInStoreAt - start),
      defaultFirstPageMs: Math.round(firstPageAt - start),
      firstSyncSettledMs: Math.round(firstSyncMs),
      storedOnFirstPage: await device.db.emails.countForAccount(defaultId),
    }),
  );
});
