import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../desktop-shared/src/testing/loopbackPeers";
import { newDataRoot, runToExit, type RunningApp } from "./support/app";
import { type CountingSink, startCountingSink } from "./support/countingSink";
import { launchAppWithKeyring } from "./support/dbusSession";
import { callHost, queryMailStore } from "./support/hostCalls";
import { signInWithImap } from "./support/imapSignIn";
import { readRuntimeLog } from "./support/runtimeLog";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";
import { conditionWaiter, screenshots } from "./support/pageActions";

// Senders' pictures in the real window: a business sender's logo from a
// favicon service on loopback, letters for free mail and with the setting
// off; a blocked sender's images never load; compose's Secure Send row.

const USER = "rae";
const ADDRESS = `${USER}@example.test`;
const BLOCKED = "deals@block.test";

/** A 32x32 logo: an orange tile with a dark band, made by Python's zlib as a real PNG. */
function logoPng(): Buffer {
  const script = [
    "import struct, sys, zlib",
    "def chunk(kind, data):",
    "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))",
    "rows = b''.join(b'\\x00' + b''.join((b'\\x1e\\x3a\\x5f' if 10 <= x + y // 2 <= 20 else b'\\xf0\\x8a\\x24') for x in range(32)) for y in range(32))",
    "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 32, 32, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')",
    "sys.stdout.buffer.write(png)",
  ].join("\n");
  return execFileSync("python3", ["-c", script]);
}

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let app: RunningApp;
let sink: CountingSink;
let icons: Server;
let iconOrigin = "";
const logo = logoPng();
const iconDomains: string[] = [];

function message(from: string, subject: string, id: string, html?: string): string {
  return [
    `From: ${from}`,
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    "Date: Mon, 14 Dec 2026 09:00:00 +0000",
    `Message-ID: <${id}@example.test>`,
    "MIME-Version: 1.0",
    `Content-Type: ${html ? "text/html" : "text/plain"}; charset=utf-8`,
    "",
    html ?? `About ${subject}.`,
    "",
  ].join("\r\n");
}

function append(raws: string[]): void {
  const script = [
    "import imaplib, json, sys",
    `box = imaplib.IMAP4("127.0.0.1", ${dovecot.port})`,
    `box.login(${JSON.stringify(USER)}, "pass")`,
    "for raw in json.load(sys.stdin):",
    '    typ, _ = box.append("INBOX", None, None, raw.encode())',
    '    assert typ == "OK", typ',
    "box.logout()",
  ].join("\n");
  execFileSync("python3", ["-c", script], { input: JSON.stringify(raws) });
}

const { shot, bothThemes } = screenshots("sender-avatars");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

const LIST = '[role="listbox"][aria-label="Messages"]';
const rowSelector = (subject: string) => `${LIST} [role="option"][aria-label*="subject ${subject},"]`;
const avatarKind = (page: Page, subject: string) =>
  page.$eval(`${rowSelector(subject)} [data-avatar-kind]`, (node) => node.getAttribute("data-avatar-kind"));

const photoKeys = async (page: Page) =>
  (await queryMailStore<{ key: string }>(page, "SELECT key FROM sender_photos WHERE sha IS NOT NULL")).map(
    (row) => row.key,
  );

async function until(test: () => Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (!(await test())) {
    if (Date.now() > deadline) throw new Error(`${what} never happened\n${readRuntimeLog(dataRoot)}`);
    await new Promise((done) => setTimeout(done, 250));
  }
}

/** Stored settings merged into the page's settings, then a fresh start reads them. */
async function restartWithSettings(settings: Record<string, unknown>): Promise<Page> {
  await app.page.evaluate((patch) => {
    const stored = JSON.parse(localStorage.getItem("corvanta.settings") ?? "{}") as Record<string, unknown>;
    localStorage.setItem("corvanta.settings", JSON.stringify({ ...stored, ...patch }));
  }, settings);
  await app.stop();
  app = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
  return app.page;
}

beforeAll(async () => {
  pki = makeTestPki();
  [display, secrets, dovecot, sink] = await Promise.all([
    startXvfb(),
    startSecretService(),
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
    startCountingSink(),
  ]);
  icons = createServer((request, response) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const domain = url.searchParams.get("domain") ?? "";
    iconDomains.push(domain);
    if (url.pathname === "/s2/favicons" && domain === "mail.shop.test")
      response.writeHead(200, { "content-type": "image/png" }).end(logo);
    // Announced as an image, but nothing the engine can draw.
    else if (domain === "broken.test")
      response.writeHead(200, { "content-type": "image/png" }).end("not a picture");
    else response.writeHead(404).end();
  });
  await new Promise<void>((done) => icons.listen(0, "127.0.0.1", done));
  iconOrigin = `http://127.0.0.1:${(icons.address() as AddressInfo).port}`;
  dataRoot = newDataRoot();
  append([
    message("Odd Logo <hi@broken.test>", "Quarterly note", "odd"),
    message("Shop News <news@mail.shop.test>", "Winter catalogue", "shop"),
    message("Pat Quinn <pat.quinn@gmail.com>", "Dinner on Friday", "pat"),
    message(
      `Deals <${BLOCKED}>`,
      "Flash sale",
      "deals",
      `<p>Flash sale today</p><img src="http://127.0.0.1:${sink.port}/hero.png" width="60" height="60">`,
    ),
  ]);
  app = await launchAppWithKeyring(display.name, dataRoot, secrets.bus);
}, 120_000);

afterAll(async () => {
  await app?.stop();
  await Promise.all([dovecot?.stop(), secrets?.stop(), display?.stop(), sink?.close()]);
  icons?.closeAllConnections();
  await new Promise((done) => (icons ? icons.close(done) : done(undefined)));
  pki?.remove();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("sender avatars", () => {
  it("shows a business sender's favicon and letters for free mail, asking the service only for the business", async () => {
    await signInWithImap(app.page, { address: ADDRESS, user: USER, password: "pass", port: dovecot.port });
    await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    const page = await restartWithSettings({ faviconServiceBase: iconOrigin });
    await waitFor(
      page,
      "the inbox listing",
      (sel) => document.querySelector(sel) !== null,
      rowSelector("Flash sale"),
    );
    await waitFor(
      page,
      "the shop's logo",
      (sel) => document.querySelector(`${sel} [data-avatar-kind="photo"] img`) !== null,
      rowSelector("Winter catalogue"),
    );
    expect(await avatarKind(page, "Dinner on Friday")).toBe("letter");
    // The undrawable "logo" is stored like any other, and the row keeps its letters.
    await until(async () => (await photoKeys(page)).includes("broken.test"), "the odd logo stored");
    await new Promise((done) => setTimeout(done, 1_500));
    expect(await avatarKind(page, "Quarterly note")).toBe("letter");
    expect(iconDomains).toContain("mail.shop.test");
    expect(iconDomains).not.toContain("gmail.com");
    const stored = await queryMailStore<{ source: string; key: string; has_photo: number }>(
      page,
      "SELECT source, key, sha IS NOT NULL AS has_photo FROM sender_photos ORDER BY key",
    );
    expect(stored).toContainEqual({ source: "domain", key: "mail.shop.test", has_photo: 1 });
    await bothThemes(page, "favicon-and-letters");
  });

  it("shows letters everywhere with the setting off", async () => {
    const page = await restartWithSettings({ senderAvatars: false });
    await waitFor(
      page,
      "the inbox listing",
      (sel) => document.querySelector(sel) !== null,
      rowSelector("Winter catalogue"),
    );
    expect(await avatarKind(page, "Winter catalogue")).toBe("letter");
    expect(await avatarKind(page, "Dinner on Friday")).toBe("letter");
    await shot(page, "setting-off");
  });

  it("never loads a blocked sender's images, even with remote images loading automatically", async () => {
    let page = app.page;
    const [account] = await queryMailStore<{ id: string }>(page, "SELECT id FROM accounts");
    const dataDir = await callHost<string>(page, "corvanta_data_path", { filename: "" });
    await callHost(page, "db_exec", {
      path: join(dataDir, "corvanta.db"),
      sql: "INSERT INTO sender_permissions (account_id, email, feature, value, decided_at) VALUES (?, ?, 'remote_content', 'block', 1)",
      params: [account?.id, BLOCKED],
    });
    page = await restartWithSettings({
      senderAvatars: true,
      autoLoadRemoteImages: true,
      remoteContentMode: "allow-all",
    });
    await waitFor(
      page,
      "the newsletter row",
      (sel) => document.querySelector(sel) !== null,
      rowSelector("Flash sale"),
    );
    const before = sink.connections();
    await page.click(rowSelector("Flash sale"));
    await waitFor(
      page,
      "the newsletter's text",
      (text) => {
        const frames = [...document.querySelectorAll("iframe")];
        return frames.some((frame) => frame.contentDocument?.body?.innerText.includes(text));
      },
      "Flash sale today",
    );
    await new Promise((done) => setTimeout(done, 5_000));
    expect(sink.connections() - before).toBe(0);
    await shot(page, "blocked-sender");
  });
});

describe("compose's Secure Send row", () => {
  const button = (text: string) => `::-p-text(${text})`;
  const sendDisabled = (page: Page) =>
    page.$$eval('[data-testid="compose-pane"] button', (buttons) =>
      buttons.find((b) => b.textContent === "Send")?.hasAttribute("disabled"),
    );

  it("grades the password, holds Send for a short one and lets it go once Secure Send is off", async () => {
    const { page } = app;
    // A second launch with "--compose", as the tray's Compose does.
    const previousBus = process.env.DBUS_SESSION_BUS_ADDRESS;
    process.env.DBUS_SESSION_BUS_ADDRESS = secrets.bus.address;
    try {
      expect((await runToExit(display.name, dataRoot, ["--compose"])).code).toBe(0);
    } finally {
      if (previousBus === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
      else process.env.DBUS_SESSION_BUS_ADDRESS = previousBus;
    }
    await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
    await page.click(button("🔒 Secure Send"));
    const field = 'input[placeholder="The recipient types this to open the message"]';
    await page.waitForSelector(field);
    await page.type(field, "short");
    await page.waitForSelector('[aria-label="Password strength: Weak"]');
    expect(await sendDisabled(page)).toBe(true);
    await bothThemes(page, "secure-send-weak");
    await page.type(field, "-enough");
    await page.waitForSelector('[aria-label="Password strength: OK"]');
    expect(await sendDisabled(page)).toBe(false);
    await page.click(field, { clickCount: 3 });
    await page.type(field, "Abcdefgh1234");
    await page.waitForSelector('[aria-label="Password strength: Good"]');
    await page.type(
      'input[placeholder="A reminder of the password — shown to the recipient"]',
      "our first dog",
    );
    await bothThemes(page, "secure-send-good");
    await page.click(field, { clickCount: 3 });
    await page.type(field, "short");
    expect(await sendDisabled(page)).toBe(true);
    await page.click(button("🔒 Secure Send on"));
    await page.waitForSelector(field, { hidden: true });
    expect(await sendDisabled(page)).toBe(false);
    await shot(page, "secure-send-off");
  });
});
