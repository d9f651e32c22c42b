import { describe, expect, it, vi } from "vitest";

import type { SenderPhotoEntry, SenderPhotoSource } from "@corvanta/core/models/senderPhoto";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { sha256Hex } from "@corvanta/core/utils/hashHex";

import { GooglePeoplePhotoFetcher } from "./accountPhotoFetchers";
import { checkedIconServiceBase, DomainIconFetcher } from "./domainIconFetcher";
import type { PhotoBlobs, SenderPhotoRows } from "./photoFetchQueue";

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);

/** The table and blob store in memory, as the fetchers see them. */
function memoryStore() {
  const rows = new Map<string, SenderPhotoEntry>();
  const blobs = new Map<string, { bytes: Uint8Array; contentType: string }>();
  const table: SenderPhotoRows = {
    lookup: (source: SenderPhotoSource, key: string) => Promise.resolve(rows.get(`${source}|${key}`) ?? null),
    upsert: (source, key, sha, fetchedAt) => {
      rows.set(`${source}|${key}`, { sha, fetchedAt });
      return Promise.resolve();
    },
  };
  const blobStore: PhotoBlobs = {
    put: (bytes, contentType) => {
      const sha = sha256Hex(bytes);
      blobs.set(sha, { bytes, contentType });
      return Promise.resolve({ sha, contentType, size: bytes.length });
    },
    get: (sha) => Promise.resolve(blobs.get(sha) ?? null),
  };
  return { rows, blobs, table, blobStore };
}

type Answer = Response | Error;

function iconFetcher(answers: (url: string) => Answer, options: { enabled?: () => boolean } = {}) {
  const clock = new ManualClock();
  const store = memoryStore();
  const requested: string[] = [];
  const warn = vi.fn();
  const fetcher = new DomainIconFetcher({
    rows: store.table,
    blobs: store.blobStore,
    isEnabled: options.enabled ?? (() => true),
    fetch: (input) => {
      const url = String(input as string);
      requested.push(url);
      const answer = answers(url);
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    },
    serviceBase: () => "https://icons.test",
    now: () => clock.now(),
    log: { warn },
  });
  const lookUp = async (domain: string) => {
    fetcher.enqueue(domain);
    await fetcher.idle();
  };
  return { clock, store, requested, warn, fetcher, lookUp };
}

const image = () => new Response(PNG, { headers: { "content-type": "image/png" } });

describe("DomainIconFetcher", () => {
  it("asks the service for the encoded domain at 64 px and stores the icon with its type", async () => {
    const { lookUp, requested, store } = iconFetcher(image);
    await lookUp("Shop.Test");
    expect(requested).toEqual(["https://icons.test/s2/favicons?domain=shop.test&sz=64"]);
    const entry = store.rows.get("domain|shop.test");
    expect(entry?.sha).toBe(sha256Hex(PNG));
    expect(store.blobs.get(sha256Hex(PNG))?.contentType).toBe("image/png");
  });

  it.each<[string, () => Response, "negative" | "none"]>([
    ["404", () => new Response("gone", { status: 404 }), "negative"],
    [
      "a page instead of an image",
      () => new Response("<html>", { headers: { "content-type": "text/html" } }),
      "negative",
    ],
    [
      "an empty image",
      () => new Response(new Uint8Array(), { headers: { "content-type": "image/png" } }),
      "negative",
    ],
    ["500", () => new Response("oops", { status: 500 }), "none"],
  ])("%s gives %s entry", async (_, answer, expected) => {
    const { lookUp, store } = iconFetcher(answer);
    await lookUp("shop.test");
    expect(store.rows.get("domain|shop.test")).toEqual(
      expected === "negative" ? { sha: null, fetchedAt: expect.any(Number) } : undefined,
    );
  });

  it("backs a failing domain off 60 s, then 120 s, and a success clears it", async () => {
    let fail = true;
    const { lookUp, requested, clock, store } = iconFetcher(() =>
      fail ? new Response("", { status: 503 }) : image(),
    );
    await lookUp("shop.test");
    await lookUp("shop.test");
    expect(requested).toHaveLength(1);
    clock.advance(60_000);
    await lookUp("shop.test");
    expect(requested).toHaveLength(2);
    clock.advance(60_000);
    await lookUp("shop.test");
    expect(requested).toHaveLength(2);
    clock.advance(60_000);
    fail = false;
    await lookUp("shop.test");
    expect(requested).toHaveLength(3);
    expect(store.rows.get("domain|shop.test")?.sha).toBe(sha256Hex(PNG));
  });

  it("after eight network failures in a row pauses every icon fetch for five minutes, warning once", async () => {
    const { lookUp, requested, clock, warn } = iconFetcher(() => new TypeError("platform fetch failed"));
    for (let n = 0; n < 8; n++) await lookUp(`d${n}.test`);
    expect(requested).toHaveLength(8);
    await lookUp("other.test");
    clock.advance(4 * 60_000);
    await lookUp("other.test");
    expect(requested).toHaveLength(8);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0]?.[0])).toMatch(/8 consecutive .* 5 minutes/);
    clock.advance(60_000);
    await lookUp("other.test");
    expect(requested).toHaveLength(9);
  });

  it("a completed answer resets the breaker's count", async () => {
    let calls = 0;
    const { lookUp, requested, warn } = iconFetcher(() =>
      ++calls === 5 ? new Response("", { status: 404 }) : new TypeError("down"),
    );
    for (let n = 0; n < 12; n++) await lookUp(`d${n}.test`);
    expect(requested).toHaveLength(12);
    expect(warn).not.toHaveBeenCalled();
  });

  it("turning the setting off empties the queue before the next batch", async () => {
    let enabled = true;
    const { fetcher, requested } = iconFetcher(
      () => {
        enabled = false;
        return image();
      },
      { enabled: () => enabled },
    );
    for (const domain of ["a.test", "b.test", "c.test", "d.test"]) fetcher.enqueue(domain);
    await fetcher.idle();
    expect(requested).toHaveLength(2);
    enabled = true;
    fetcher.enqueue("e.test");
    await fetcher.idle();
    expect(requested).toHaveLength(3);
  });

  it("a fresh entry is not fetched again; an entry whose blob was evicted is", async () => {
    const { lookUp, requested, store } = iconFetcher(image);
    await lookUp("shop.test");
    await lookUp("shop.test");
    expect(requested).toHaveLength(1);
    store.blobs.clear();
    await lookUp("shop.test");
    expect(requested).toHaveLength(2);
  });

  it("never asks for a host that is not a plain name", async () => {
    const { lookUp, requested, store } = iconFetcher(image);
    await lookUp("10.0.0.1");
    await lookUp("evil.test&sz=1#");
    expect(requested).toEqual([]);
    expect(store.rows.get("domain|10.0.0.1")?.sha).toBeNull();
  });
});

describe("checkedIconServiceBase", () => {
  it.each<[string | undefined, string]>([
    ["https://www.google.com/", "https://www.google.com"],
    ["http://127.0.0.1:8123", "http://127.0.0.1:8123"],
    ["http://localhost:8123/icons/", "http://localhost:8123/icons"],
    ["http://icons.example", ""],
    ["https://user:pw@icons.example", ""],
    ["ftp://icons.example", ""],
    ["", ""],
    [undefined, ""],
  ])("%j -> %j", (configured, expected) => {
    expect(checkedIconServiceBase(configured)).toBe(expected);
  });
});

describe("GooglePeoplePhotoFetcher", () => {
  function people(getPersonPhoto: (email: string) => Promise<Uint8Array | null>) {
    const clock = new ManualClock();
    const store = memoryStore();
    const warn = vi.fn();
    const calls: string[] = [];
    const fetcher = new GooglePeoplePhotoFetcher({
      rows: store.table,
      blobs: store.blobStore,
      isEnabled: () => true,
      now: () => clock.now(),
      log: { warn },
      adapterFor: (accountId) =>
        accountId === "none"
          ? null
          : {
              getPersonPhoto: (email) => {
                calls.push(`${accountId}:${email}`);
                return getPersonPhoto(email);
              },
            },
    });
    const lookUp = async (email: string, accountId = "g1") => {
      fetcher.enqueue(email, accountId);
      await fetcher.idle();
    };
    return { clock, store, warn, calls, lookUp };
  }

  it("stores a photo, a negative entry for null, and fetches nothing without an adapter", async () => {
    const { lookUp, store, calls } = people((email) => Promise.resolve(email.startsWith("a") ? PNG : null));
    await lookUp("a@gmail.com");
    await lookUp("b@gmail.com");
    await lookUp("c@gmail.com", "none");
    expect(store.rows.get("google-person|a@gmail.com")?.sha).toBe(sha256Hex(PNG));
    expect(store.rows.get("google-person|b@gmail.com")?.sha).toBeNull();
    expect(calls).toEqual(["g1:a@gmail.com", "g1:b@gmail.com"]);
  });

  it.each([
    "HTTP 401 Unauthorized",
    "Request is missing required authentication credential",
    "invalid refresh_token",
    "Missing required parameter: refresh_token",
  ])("an auth failure (%s) pauses the account for five minutes with one warning", async (message) => {
    const { lookUp, clock, calls, warn } = people(() => Promise.reject(new Error(message)));
    await lookUp("a@gmail.com");
    await lookUp("b@gmail.com");
    expect(calls).toHaveLength(1);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0]?.[0])).toContain("g1");
    expect(String(warn.mock.calls[0]?.[0])).toContain("300s");
    clock.advance(5 * 60_000);
    await lookUp("b@gmail.com");
    expect(calls).toHaveLength(2);
  });

  it.each(["scope not granted", "HTTP 403 Forbidden"])(
    "a missing scope (%s) stops the account until restart",
    async (message) => {
      const { lookUp, clock, calls, warn } = people(() => Promise.reject(new Error(message)));
      await lookUp("a@gmail.com");
      clock.advance(86_400_000);
      await lookUp("b@gmail.com");
      await lookUp("c@gmail.com", "g2");
      expect(calls).toEqual(["g1:a@gmail.com", "g2:c@gmail.com"]);
      expect(warn.mock.calls[0]?.[0]).toBe(
        "GooglePeople: scope missing on g1, pausing enqueues until restart",
      );
    },
  );
});
