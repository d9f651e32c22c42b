import { createServer, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DomainIconFetcher } from "@corvanta/app-shell/lib/senderAvatars/domainIconFetcher";
import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { sha256Hex } from "@corvanta/core/utils/hashHex";
import type { Database } from "@corvanta/database/database";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";

import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell";

import { platformFetch } from "./platformFetch";

const ICON = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 7, 7, 7]);

let host: HostHarness;
let server: Server;
let base: string;
let db: Database;
const asked: string[] = [];

// The favicon service: what it answers depends on the domain asked for.
function serve(domain: string, response: ServerResponse): void {
  if (domain === "shop.test") response.writeHead(200, { "content-type": "image/png" }).end(ICON);
  else if (domain === "gone.test") response.writeHead(404).end("not found");
  else if (domain === "broken.test") response.writeHead(500).end("oops");
  else if (domain === "page.test")
    response.writeHead(200, { "content-type": "text/html" }).end("<html></html>");
  else if (domain === "dropped.test") response.socket?.destroy();
  else response.writeHead(404).end();
}

beforeAll(async () => {
  host = new HostHarness();
  installHostTransport(host);
  server = createServer((request, response) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    asked.push(`${url.pathname}?${url.searchParams.toString()}`);
    serve(url.searchParams.get("domain") ?? "", response);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  await host.close();
});

beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  asked.length = 0;
});

function fetcher() {
  return new DomainIconFetcher({
    rows: db.senderPhotos,
    blobs: createInlineBlobStore(db),
    isEnabled: () => true,
    fetch: platformFetch,
    serviceBase: () => base,
    log: { warn: vi.fn() },
  });
}

describe("favicons through the host's fetch", () => {
  it("stores a found icon in the blob store and records what each answer means", async () => {
    const icons = fetcher();
    for (const domain of ["shop.test", "gone.test", "broken.test", "page.test", "dropped.test"])
      icons.enqueue(domain);
    await icons.idle();

    expect(asked).toContain("/s2/favicons?domain=shop.test&sz=64");
    expect(await db.senderPhotos.lookup("domain", "shop.test")).toMatchObject({ sha: sha256Hex(ICON) });
    expect(await createInlineBlobStore(db).readBytes(sha256Hex(ICON))).toEqual(new Uint8Array(ICON));
    // 404 and a page instead of an image are answers: nothing there.
    expect(await db.senderPhotos.lookup("domain", "gone.test")).toMatchObject({ sha: null });
    expect(await db.senderPhotos.lookup("domain", "page.test")).toMatchObject({ sha: null });
    // A server error and a dropped connection are failures: nothing is written, a later try may succeed.
    expect(await db.senderPhotos.lookup("domain", "broken.test")).toBeNull();
    expect(await db.senderPhotos.lookup("domain", "dropped.test")).toBeNull();
  });
});
