import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { decideRemoteContent } from "@corvanta/core/rendering/remoteContentPolicy";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { addAccount, openTestMailStore, type TestMailStore } from "../testing/mailStoreFixtures";
import { SenderPermissionsRepo } from "./senderPermissionsRepo";

let host: HostHarness;
let store: TestMailStore;
let clock: number;
let repo: SenderPermissionsRepo;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  store = await openTestMailStore(host);
  await addAccount(store.db, "a1");
  await addAccount(store.db, "a2");
  clock = 1000;
  repo = new SenderPermissionsRepo(store.db, { now: () => clock });
});

describe("sender permissions", () => {
  it("stores addresses trimmed and lower-cased and finds them by any spelling", async () => {
    await repo.set("a1", "  News@Shop.EXAMPLE ", "remote_content", "allow");
    expect(await repo.get("a1", "news@shop.example", "remote_content")).toBe("allow");
    expect(await repo.get("a1", "NEWS@shop.example", "remote_content")).toBe("allow");
    expect(await repo.get("a2", "news@shop.example", "remote_content")).toBeNull();
    expect(await repo.get("a1", "news@shop.example", "other")).toBeNull();
    expect(store.events.at(-1)).toEqual({ kind: "sender_permissions", accountId: "a1" });
  });

  it("replaces a decision, with the time of the new one", async () => {
    await repo.set("a1", "x@y.example", "remote_content", "allow");
    clock = 2000;
    await repo.set("a1", "X@y.example", "remote_content", "block");
    expect(await repo.list("a1")).toEqual([
      { accountId: "a1", email: "x@y.example", feature: "remote_content", value: "block", decidedAt: 2000 },
    ]);
  });

  it("lists by address, then feature, and filters by feature", async () => {
    await repo.set("a1", "b@x.example", "remote_content", "allow");
    await repo.set("a1", "a@x.example", "zeta", "on");
    await repo.set("a1", "a@x.example", "remote_content", "block");
    await repo.set("a2", "c@x.example", "remote_content", "allow");
    const keys = (rows: { email: string; feature: string }[]) => rows.map((r) => `${r.email}/${r.feature}`);
    expect(keys(await repo.list("a1"))).toEqual([
      "a@x.example/remote_content",
      "a@x.example/zeta",
      "b@x.example/remote_content",
    ]);
    expect(keys(await repo.list("a1", "remote_content"))).toEqual([
      "a@x.example/remote_content",
      "b@x.example/remote_content",
    ]);
  });

  it("goes with its account", async () => {
    await repo.set("a1", "a@x.example", "remote_content", "allow");
    await store.db.driver.exec("DELETE FROM accounts WHERE id = ?", ["a1"]);
    expect(await repo.list("a1")).toEqual([]);
  });

  it("decides a message's remote content from the stored rows", async () => {
    await repo.set("a1", "Friend@X.example", "remote_content", "allow");
    await repo.set("a1", "spam@x.example", "remote_content", "block");
    const decide = (senderEmail: string) =>
      decideRemoteContent({
        globalMode: "allow-all",
        senderEmail,
        accountId: "a1",
        senderPermissions: store.db.senderPermissions,
      });
    expect(await decide(" friend@x.example")).toEqual({ allow: true, reason: "per-sender-allow" });
    expect(await decide("spam@x.example")).toEqual({ allow: false, reason: "per-sender-block" });
  });
});
