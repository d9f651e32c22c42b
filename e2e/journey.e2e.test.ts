import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeTestPki, startDovecot, type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { artifactsDir } from "./support/app";
import { startAppSession } from "./support/session";
import { readRuntimeLog } from "./support/runtimeLog";

const session = startAppSession();
let pki: TestPki;
let dovecot: DovecotPeer;

beforeAll(async () => {
  pki = makeTestPki();
  dovecot = await startDovecot(pki, { plaintext: true });
}, 60_000);

afterAll(async () => {
  await dovecot?.stop();
  pki?.remove();
});

const shot = (page: Page, name: string) => page.screenshot({ path: join(artifactsDir, `journey-${name}.png`) });

const textOf = (page: Page) => page.evaluate(() => document.getElementById("root")?.innerText ?? "");

describe("a new user's first run", () => {
  it("shows onboarding on an empty data folder", async () => {
    const { page } = session.app;
    await page.waitForFunction(() => document.body.innerText.includes("Welcome to your"), { timeout: 30_000 }).catch(async (e) => { await shot(page, "debug"); console.log(readRuntimeLog(session.dataRoot)); throw e; });
    await shot(page, "onboarding");
    console.log(await textOf(page));
  });
});
