import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { BodyHydrator, type BodyHydratorDeps } from "@corvanta/core/sync/hydration/bodyHydrator";
import { ScriptedActivity } from "@corvanta/core/testing/scriptedActivity";
import { sha256Hex } from "@corvanta/core/utils/hashHex";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { openSyncTestBed, seedInbox, type SyncTestBed } from "../testing/syncTestBed";

function deferred() {
  let release!: () => void;
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let host: HostHarness;
let bed: SyncTestBed;
let hydrator: BodyHydrator | null = null;
const hydrated: string[] = [];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  bed = await openSyncTestBed(host);
  hydrated.length = 0;
  seedInbox(bed.adapter, 6);
  for (let i = 1; i <= 6; i++)
    bed.adapter.server.update(`m${i}`, () => ({
      bodyText: `Body ${i}\n\nOn Mon, Ann wrote:\n> earlier\n> words`,
    }));
  await bed.engine.bootstrapFirstPage("a1");
});
afterEach(() => {
  hydrator?.stop();
  hydrator = null;
  bed.close();
});

function start(deps: Partial<BodyHydratorDeps> = {}): BodyHydrator {
  hydrator = new BodyHydrator({
    db: bed.db,
    resolve: (accountId) => (accountId === "a1" ? bed.adapter : null),
    blobs: createInlineBlobStore(bed.db),
    clock: bed.clock,
    onBodyHydrated: (accountId, emailId) => hydrated.push(`${accountId}/${emailId}`),
    ...deps,
  });
  return hydrator;
}

const fetchedIds = () => bed.adapter.callsOf("getEmail").map(([id]) => id);
const storedBody = async (id: string) => (await bed.db.bodies.get("a1", id))?.bodyText ?? null;

describe("the background gate", () => {
  it.each<[string, (bus: ScriptedActivity) => void, number]>([
    ["idle from the start: the lockout's end", () => undefined, 600_000],
    ["input until 590 s: two minutes of idleness after it", (bus) => bus.set("active"), 710_000],
    ["in the background: the lockout's end", (bus) => bus.set("background"), 600_000],
  ])("%s", async (_name, before, opensAt) => {
    const bus = new ScriptedActivity("idle");
    const started = bed.clock.now();
    start({ bus });
    before(bus);
    hydrator?.enqueue("a1", "m1", -1);
    if (bus.getState() === "active") {
      bed.clock.advance(590_000);
      bus.set("idle");
    }
    await settle();
    bed.clock.advance(started + opensAt - 1 - bed.clock.now());
    // Long enough for a fetch that began to reach the adapter: it first reads the store.
    await new Promise((resume) => setTimeout(resume, 50));
    expect(fetchedIds()).toEqual([]);
    bed.clock.advance(1);
    await vi.waitFor(() => expect(fetchedIds()).toEqual(["m1"]));
  });

  it("lets a click through at once, during the lockout and while the user works", async () => {
    const bus = new ScriptedActivity("active");
    start({ bus }).prioritize("a1", "m2");
    await hydrator?.drain();
    expect(fetchedIds()).toEqual(["m2"]);
    expect(await storedBody("m2")).toContain("Body 2");
    expect(hydrated).toEqual(["a1/m2"]);
  });
});

describe("fetching", () => {
  it("stores the body, its whittled text and preview, and attachment bytes in the blob store", async () => {
    const bytes = new TextEncoder().encode("attached bytes");
    bed.adapter.server.update("m3", () => ({
      attachments: [
        {
          id: "p2",
          filename: "a.txt",
          contentType: "text/plain",
          size: 14,
          inline: false,
          contentId: null,
          data: bytes,
        },
      ],
    }));
    start().enqueue("a1", "m3", -3);
    await hydrator?.drain();
    const row = await bed.db.emails.get("a1", "m3");
    expect(row).toMatchObject({ bodyHydrated: true, preview: "Body 3" });
    expect(await bed.db.emails.listStrippedTexts("a1", { ids: ["m3"] })).toEqual(new Map([["m3", "Body 3"]]));
    const [attachment] = await bed.db.attachments.listForEmail("a1", "m3");
    expect(attachment).toMatchObject({ id: "p2", filename: "a.txt", blobRef: sha256Hex(bytes) });
    expect((await bed.db.blobs.get(sha256Hex(bytes)))?.bytes).toEqual(bytes);
    expect(hydrated).toEqual(["a1/m3"]);
  });

  it("fetches newest first, at most 3 at a time for the account", async () => {
    const hold = deferred();
    bed.adapter.scriptAlways("getEmail", { until: hold.promise });
    const h = start();
    for (let i = 1; i <= 6; i++) h.enqueue("a1", `m${i}`, -i);
    await vi.waitFor(() => expect(fetchedIds()).toHaveLength(3));
    await new Promise((resume) => setTimeout(resume, 50));
    expect(fetchedIds()).toEqual(["m6", "m5", "m4"]);
    hold.release();
    await h.drain();
    expect(fetchedIds()).toEqual(["m6", "m5", "m4", "m3", "m2", "m1"]);
  });

  it.each<[string, Partial<BodyHydratorDeps>, Record<string, number | undefined>, string[]]>([
    ["the queued messages in run order", {}, {}, ["m5", "m4", "m3", "m2", "m1"]],
    ["none over 5 MB, which wait for a click", {}, { m4: 6_000_000 }, ["m5", "m3", "m2", "m1"]],
    ["none past the byte budget", { upcomingHintBytes: 2_500 }, {}, ["m5", "m4"]],
    ["none past the count", { upcomingHint: 2 }, {}, ["m5", "m4"]],
    ["none from one of unknown size on", {}, { m3: undefined }, ["m5", "m4"]],
  ])("names as coming next %s", async (_name, deps, sizes, upcoming) => {
    const h = start({ concurrency: 1, ...deps });
    for (let i = 6; i >= 1; i--) h.enqueue("a1", `m${i}`, -i, `m${i}` in sizes ? sizes[`m${i}`] : 1_000);
    await h.drain();
    const [first, second] = bed.adapter.callsOf("getEmail");
    expect(first).toEqual(["m6", expect.objectContaining({ upcoming })]);
    expect(second?.[0]).toBe(upcoming[0]);
    expect(await storedBody("m1")).toContain("Body 1");
  });

  it("names each message once, and more once half of those named have started", async () => {
    const h = start({ concurrency: 1, upcomingHint: 2 });
    for (let i = 6; i >= 1; i--) h.enqueue("a1", `m${i}`, -i, 1_000);
    await h.drain();
    const calls = bed.adapter.callsOf("getEmail");
    expect(calls.map(([id, options]) => [id, options?.upcoming])).toEqual([
      ["m6", ["m5", "m4"]],
      ["m5", []],
      ["m4", ["m3", "m2"]],
      ["m3", []],
      ["m2", ["m1"]],
      ["m1", []],
    ]);
  });

  it("names nothing coming next for a click", async () => {
    const h = start();
    for (let i = 1; i <= 5; i++) h.enqueue("a1", `m${i}`, -i, 1_000);
    h.setConcurrency(0);
    h.prioritize("a1", "m2");
    await vi.waitFor(() => expect(hydrated).toEqual(["a1/m2"]));
    expect(bed.adapter.callsOf("getEmail")).toEqual([
      ["m2", expect.objectContaining({ upcoming: undefined })],
    ]);
  });

  it("leaves a body over 5 MB to the click, which fetches it at once", async () => {
    const h = start();
    h.enqueue("a1", "m4", -4, 6_000_000);
    await h.drain();
    expect(fetchedIds()).toEqual([]);
    h.prioritize("a1", "m4");
    await h.drain();
    expect(fetchedIds()).toEqual(["m4"]);
    expect(await storedBody("m4")).toContain("Body 4");
  });

  it("answers a click on a stored body with the callback alone", async () => {
    const h = start();
    h.enqueue("a1", "m5", -5);
    await h.drain();
    h.prioritize("a1", "m5");
    await h.drain();
    await settle();
    expect(fetchedIds()).toEqual(["m5"]);
    expect(hydrated).toEqual(["a1/m5", "a1/m5"]);
  });

  it("opening a queued message whose body is stored shows it without fetching it again", async () => {
    await bed.db.hydrateBodyAtomic({
      accountId: "a1",
      emailId: "m5",
      bodyText: "Stored before",
      bodyHtml: "",
      attachments: [],
    });
    // The background gate stays closed, so only the click could fetch it.
    const h = start({ bus: new ScriptedActivity("active") });
    h.enqueue("a1", "m5", -5);
    h.prioritize("a1", "m5");
    await h.drain();
    await settle();
    expect(fetchedIds()).toEqual([]);
    expect(await storedBody("m5")).toBe("Stored before");
    expect(hydrated).toEqual(["a1/m5"]);
  });

  it.each([
    ["a clicked fetch survives the pause", true, "Body 1"],
    ["a background fetch is dropped by it", false, null],
  ])("on a pause, %s", async (_name, clicked, body) => {
    const hold = deferred();
    bed.adapter.script("getEmail", { until: hold.promise });
    const h = start();
    h.enqueue("a1", "m1", -1);
    await settle();
    if (clicked) h.prioritize("a1", "m1");
    h.setConcurrency(0);
    hold.release();
    await h.drain();
    expect(fetchedIds()).toEqual(["m1"]);
    expect((await storedBody("m1"))?.slice(0, 6) ?? null).toBe(body);
  });
});

describe("failures", () => {
  it("gives a message up after three failures; later syncs do not queue it, a click still does", async () => {
    bed.adapter.scriptAlways("getEmail", { error: new AdapterError("transient", "server busy") });
    const h = start();
    for (let attempt = 1; attempt <= 4; attempt++) {
      h.enqueue("a1", "m2", -2);
      await h.drain();
    }
    expect(fetchedIds()).toEqual(["m2", "m2", "m2"]);
    expect(bed.logged("[BodyHydrator] a1/m2 failed 3x — giving up for this session")).toHaveLength(1);
    bed.adapter.scriptAlways("getEmail", null);
    h.prioritize("a1", "m2");
    await h.drain();
    expect(await storedBody("m2")).toContain("Body 2");
  });

  it("retries a failed batch one commit at a time, so only the bad body is lost", async () => {
    const h = start({
      db: {
        emails: bed.db.emails,
        hydrateBodiesAtomic: async (inputs) => {
          if (inputs.some((input) => input.emailId === "m2")) throw new Error("constraint failed");
          await bed.db.hydrateBodiesAtomic(inputs);
        },
      },
    });
    for (const i of [1, 2, 3]) h.enqueue("a1", `m${i}`, -i);
    await h.drain();
    expect([await storedBody("m1"), await storedBody("m2"), await storedBody("m3")].map(Boolean)).toEqual([
      true,
      false,
      true,
    ]);
    expect(bed.logged("[BodyHydrator] 1/3 commits failed in batch:")).toHaveLength(1);
  });
});
