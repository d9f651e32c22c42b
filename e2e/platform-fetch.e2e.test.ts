import { createHash } from "node:crypto";
import { readFileSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join, resolve } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { newDataRoot, type RunningApp } from "./support/app";
import { launchAppOnBus } from "./support/dbusSession";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";

const BODY_SIZE = 5 * 1024 * 1024;

/** Position i holds (i * 31 + 7) % 251, so a lost or reordered piece changes the hash. */
function pattern(size: number): Buffer {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + 7) % 251;
  return bytes;
}

/** The built page's platform-fetch entry, as the page itself loads it. */
function platformFetchModulePath(): string {
  const manifestPath = join(resolve(import.meta.dirname, ".."), "apps/windows/dist/.vite/manifest.json");
  const manifest = JSON.parse(readFileSync(manifestPath, "utf8")) as Record<
    string,
    { name?: string; file: string }
  >;
  const entry = Object.values(manifest).find((chunk) => chunk.name === "platform-fetch");
  if (!entry) throw new Error(`no platform-fetch entry in ${manifestPath}`);
  return `/${entry.file}`;
}

let display: Display;
let dataRoot: string;
let app: RunningApp;
let secrets: SecretServiceSession | undefined;
let server: Server;
let origin: string;
const served: string[] = [];

beforeAll(async () => {
  const body = pattern(BODY_SIZE);
  server = createServer((request, response) => {
    served.push(request.url ?? "");
    if (request.url === "/big") {
      response.setHeader("content-type", "application/octet-stream");
      response.setHeader("content-length", body.length);
      // Written in pieces as the socket drains: a streamed body, not one buffer.
      let at = 0;
      const next = () => {
        while (at < body.length) {
          const piece = body.subarray(at, (at += 64 * 1024));
          if (!response.write(piece)) return void response.once("drain", next);
        }
        response.end();
      };
      next();
    } else {
      response.setHeader("content-type", "text/plain");
      response.end("hello from loopback");
    }
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  display = await startXvfb();
  dataRoot = newDataRoot();
  // A credential store as on a logged-in desktop, so start-up does not wait for one.
  secrets = await startSecretService();
  app = await launchAppOnBus(display.name, dataRoot, secrets.bus);
  // The application renders after the registration module has run.
  await app.page.waitForFunction(() => (document.getElementById("root")?.textContent ?? "") !== "");
});

afterAll(async () => {
  await app?.stop();
  await display?.stop();
  await secrets?.stop();
  server?.closeAllConnections();
  await new Promise((done) => (server ? server.close(done) : done(undefined)));
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("the platform fetch in the real application", () => {
  it("reaches a loopback URL that the page's own fetch may not", async () => {
    const url = `${origin}/hello`;
    const result = (await app.page.evaluate(`(async () => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) => violations.push(event.violatedDirective));
      const own = await fetch(${JSON.stringify(url)}).then(() => "reached", (error) => error.name);
      await new Promise((done) => setTimeout(done, 100));
      const { platformFetch } = await import(${JSON.stringify(platformFetchModulePath())});
      const response = await platformFetch(${JSON.stringify(url)});
      return { own, violations, status: response.status, type: response.headers.get("content-type"),
               text: await response.text() };
    })()`)) as { own: string; violations: string[]; status: number; type: string; text: string };

    expect(result.own).toBe("TypeError");
    expect(result.violations).toContain("connect-src");
    expect(result).toMatchObject({ status: 200, type: "text/plain", text: "hello from loopback" });
    expect(served.filter((path) => path === "/hello")).toHaveLength(1); // the page's own fetch never left
  });

  it("streams a 5 MiB body byte-exact", async () => {
    const result = (await app.page.evaluate(`(async () => {
      const { platformFetch } = await import(${JSON.stringify(platformFetchModulePath())});
      const response = await platformFetch(${JSON.stringify(`${origin}/big`)});
      const reader = response.body.getReader();
      const pieces = [];
      let size = 0;
      for (let read = await reader.read(); !read.done; read = await reader.read()) {
        pieces.push(read.value);
        size += read.value.length;
      }
      const whole = new Uint8Array(size);
      let at = 0;
      for (const piece of pieces) { whole.set(piece, at); at += piece.length; }
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", whole));
      return { status: response.status, size, pieces: pieces.length,
               sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("") };
    })()`)) as { status: number; size: number; pieces: number; sha256: string };

    expect(result.status).toBe(200);
    expect(result.size).toBe(BODY_SIZE);
    expect(result.pieces).toBeGreaterThan(1);
    expect(result.sha256).toBe(createHash("sha256").update(pattern(BODY_SIZE)).digest("hex"));
  });
});
