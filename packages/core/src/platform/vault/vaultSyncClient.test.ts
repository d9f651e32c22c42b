import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { FakeAuthBackend } from "../../testing/fakeAuthBackend";
import { initBackendSessionSentinel } from "../backend/sessionSentinel";
import {
  allIssuesAreMutationScoped,
  VaultBatchInvalidError,
  VaultKekVersionStaleError,
} from "./vaultClientErrors";
import type { VaultAccount, VaultMutation } from "./vaultRecords";
import { VaultSyncClient } from "./vaultSyncClient";

let backend: FakeAuthBackend;
let token: string;

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
});
afterAll(() => backend.stop());
beforeEach(() => {
  backend.received.length = 0;
  backend.answers.clear();
  backend.vault.vaults.clear();
  backend.addAccount(`u${Math.random()}@example.com`, "pw", {
    kekSalt: "s",
    wrappedVek: "w",
    kekVersion: 3,
    vaultWrapCheck: "check",
  });
  const email = [...backend.accounts.keys()].at(-1) ?? "";
  token = backend.openSession(email);
});

const client = (base = backend.base) =>
  new VaultSyncClient({
    baseUrl: base,
    getSessionToken: () => token,
    getExtraHeaders: () => ({ "x-corvanta-device-id": "device-7" }),
  });

const account = (id: string): VaultAccount => ({
  id,
  provider: "google",
  email: `${id}@example.com`,
  displayName: id,
  secretCiphertext: "AQ-envelope",
  status: "active",
  version: 0,
  updatedAt: "2026-01-01T00:00:00.000Z",
});
const upsert = (id: string): VaultMutation => ({ op: "upsertAccount", account: account(id) });

describe("VaultSyncClient", () => {
  it("reads a snapshot and a delta, 304 as null, with the session and device headers", async () => {
    const vault = client(`${backend.base}/`);
    expect(await vault.getSnapshot()).toMatchObject({
      vaultVersion: 0,
      kekVersion: 3,
      vaultWrapCheck: "check",
    });
    expect(await vault.getDelta(0)).toBeNull();
    const answer = await vault.batch({
      idempotencyKey: "k1",
      mutations: [upsert("a1")],
      expectedKekVersion: 3,
    });
    expect(answer.results).toEqual([{ ok: true, version: 1 }]);
    const delta = await vault.getDelta(0);
    expect(delta?.changedAccounts.map((entry) => entry.id)).toEqual(["a1"]);
    expect(backend.received.map((request) => request.url)).toEqual([
      "/api/vault",
      "/api/vault?since=0",
      "/api/vault/batch",
      "/api/vault?since=0",
    ]);
    for (const request of backend.received) {
      expect(request.headers.authorization).toBe(`Bearer ${token}`);
      expect(request.headers["x-corvanta-device-id"]).toBe("device-7");
      expect(request.headers["content-type"]).toBe("application/json");
    }
  });

  it("answers a repeated idempotency key as the first time", async () => {
    const first = await client().batch({ idempotencyKey: "same", mutations: [upsert("a1")] });
    const again = await client().batch({ idempotencyKey: "same", mutations: [upsert("a1")] });
    expect(again).toEqual(first);
    expect(backend.vault.vaultOf([...backend.accounts.keys()].at(-1) ?? "").version).toBe(1);
  });

  it.each([
    ["a JSON body", { status: 412, body: { error: "kek_version_stale", currentKekVersion: 5 } }, 5],
    ["a body that is not JSON", { status: 412, body: "<html>stale</html>" }, undefined],
  ])("turns 412 with %s into a stale key version error", async (_name, forced, current) => {
    backend.answers.set("POST /api/vault/batch", forced);
    const error = await client()
      .batch({ idempotencyKey: "k", mutations: [upsert("a1")] })
      .catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(VaultKekVersionStaleError);
    expect((error as VaultKekVersionStaleError).currentKekVersion).toBe(current);
    expect((error as Error).message).toBe(
      `vault batch rejected: kek_version_stale (server's current=${current ?? "unknown"})`,
    );
  });

  it.each([
    ["issues inside numbered mutations", [{ path: "mutations.0.account.id", message: "Required" }], true],
    [
      "one issue on the idempotency key",
      [
        { path: "mutations.1.op", message: "bad" },
        { path: "idempotencyKey", message: "Required" },
      ],
      false,
    ],
    ["a path that only starts like one", [{ path: "mutationsX.0.id", message: "bad" }], false],
  ])("400 with %s: tells whether the issues are mutation-scoped", async (_name, issues, scoped) => {
    backend.answers.set("POST /api/vault/batch", { status: 400, body: { error: "invalid body", issues } });
    const error = await client()
      .batch({ idempotencyKey: "k", mutations: [upsert("a1")] })
      .catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(VaultBatchInvalidError);
    expect((error as Error).message).toMatch(/^batch: HTTP 400 — \{"error":"invalid body"/);
    expect(allIssuesAreMutationScoped(error as VaultBatchInvalidError)).toBe(scoped);
  });

  it.each([
    [
      "getSnapshot",
      "GET /api/vault",
      (vault: VaultSyncClient) => vault.getSnapshot(),
      "getSnapshot: HTTP 503 — down",
    ],
    [
      "getDelta",
      "GET /api/vault?since=4",
      (vault: VaultSyncClient) => vault.getDelta(4),
      "getDelta: HTTP 503 — down",
    ],
    [
      "batch",
      "POST /api/vault/batch",
      (vault: VaultSyncClient) => vault.batch({ idempotencyKey: "k", mutations: [] }),
      "batch: HTTP 503 — down",
    ],
    [
      "init",
      "POST /api/vault/init",
      (vault: VaultSyncClient) => vault.init({ accounts: [] }),
      "init: HTTP 503 — down",
    ],
  ])("%s reports other statuses with their body", async (_name, route, call, message) => {
    backend.answers.set(route, { status: 503, body: "down" });
    await expect(call(client())).rejects.toThrow(message);
  });

  it("reports a 401 on any operation to the session sentinel, then fails as usual", async () => {
    const sources: string[] = [];
    initBackendSessionSentinel(() => void sources.push("revalidate"));
    token = "not-a-session";
    await expect(client().getDelta(2)).rejects.toThrow("getDelta: HTTP 401");
    expect(sources).toEqual(["revalidate"]);
  });

  it.each([
    ["a snapshot without its version", { kekVersion: 1, accounts: [] }],
    [
      "an account without an id",
      { vaultVersion: 1, kekVersion: 1, accounts: [{ provider: "imap", email: "x" }] },
    ],
  ])("refuses %s on arrival", async (_name, body) => {
    backend.answers.set("GET /api/vault", { status: 200, body });
    await expect(client().getSnapshot()).rejects.toMatchObject({ name: "VaultRecordError" });
  });

  it("refuses a batch answer whose results do not match the mutations", async () => {
    backend.answers.set("POST /api/vault/batch", {
      status: 200,
      body: { vaultVersion: 1, kekVersion: 1, results: [] },
    });
    await expect(client().batch({ idempotencyKey: "k", mutations: [upsert("a1")] })).rejects.toThrow(
      "batch.results: 0 results for 1 mutations",
    );
  });
});
