import { join } from "node:path";

import { rmSync } from "node:fs";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artifactsDir, newDataRoot, type RunningApp } from "./support/app";
import { launchAppOnBus } from "./support/dbusSession";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startWindowManager, type WindowManager } from "./support/windowManager";
import { startXvfb, type Display } from "./support/xvfb";

// A window manager gives the window focus, as on a desktop: the clipboard
// takes writes only from a focused document.
let display: Display;
let windowManager: WindowManager;
let dataRoot: string;
let app: RunningApp;
let secrets: SecretServiceSession | undefined;

beforeAll(async () => {
  display = await startXvfb();
  windowManager = await startWindowManager(display.name);
  dataRoot = newDataRoot();
  // A credential store as on a logged-in desktop, so start-up does not wait for one.
  secrets = await startSecretService();
  app = await launchAppOnBus(display.name, dataRoot, secrets.bus);
});

afterAll(async () => {
  await app?.stop();
  await windowManager?.stop();
  await display?.stop();
  await secrets?.stop();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

/**
 * Makes the running page's root component throw on its next render, with
 * nothing in the product to help: the test finds the root component's
 * environment state among the rendered components and replaces it with null.
 */
function breakNextRender(): boolean {
  const root = document.getElementById("root") as (HTMLElement & Record<string, unknown>) | null;
  const containerKey = root && Object.keys(root).find((key) => key.startsWith("__reactContainer$"));
  type Hook = { memoizedState: unknown; queue?: { dispatch?: (value: unknown) => void }; next: Hook | null };
  type Fiber = {
    memoizedState: unknown;
    child: Fiber | null;
    sibling: Fiber | null;
    alternate: Fiber | null;
    tag: number;
  };
  const hostRoot = containerKey ? (root[containerKey] as Fiber) : null;
  // The container keeps the first root fiber; the mounted tree hangs from it or from its twin.
  const stack: Array<Fiber | null> = [hostRoot, hostRoot?.alternate ?? null];
  while (stack.length > 0) {
    const fiber = stack.pop();
    if (!fiber) continue;
    // Function components (tag 0) keep their hooks as a list.
    for (let hook = fiber.tag === 0 ? (fiber.memoizedState as Hook | null) : null; hook; hook = hook.next) {
      const state = hook.memoizedState as { ok?: unknown } | null;
      if (state && typeof state === "object" && state.ok === true && hook.queue?.dispatch) {
        hook.queue.dispatch(null);
        return true;
      }
    }
    stack.push(fiber.sibling, fiber.child);
  }
  return false;
}

describe("the error screen in the real application", () => {
  it("replaces a failed render with the diagnostic screen, reachable by keyboard", async () => {
    const { page } = app;
    await page.waitForFunction(() =>
      /Loading…|Welcome to your/.test(document.getElementById("root")?.textContent ?? ""),
    );
    await page.waitForFunction(() => document.hasFocus());
    expect(await page.evaluate(breakNextRender)).toBe(true);
    await page.waitForFunction(() => document.body.textContent?.includes("Something went wrong.") === true);

    const text = await page.evaluate(() => document.getElementById("root")?.textContent ?? "");
    expect(text).toContain(
      "Corvanta hit an unexpected error and can't continue. Reload to try again. If the problem keeps happening, " +
        "copy the diagnostic info below — that's the data we need to fix it.",
    );
    expect(text).toMatch(/TypeError: Cannot read properties of null \(reading 'ok'\)/);
    expect(text).toMatch(/Corvanta diagnostic — \d{4}-\d\d-\d\dT[\d:.]+Z/);
    expect(text).toContain("Component stack:");
    expect(app.log()).toContain("[AppErrorBoundary] uncaught render error:");

    const focusedLabel = () =>
      page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? null);
    await page.keyboard.press("Tab");
    expect(await focusedLabel()).toBe("Reload the app");
    await page.keyboard.press("Tab");
    expect(await focusedLabel()).toBe("Copy diagnostic information to clipboard");
    await page.screenshot({ path: join(artifactsDir, "error-screen.png") });

    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.body.textContent?.includes("Copied ✓") === true);
    // Paste into a field of the test's own, as a user would: the page itself may not read the clipboard.
    await page.evaluate(() => {
      const field = document.createElement("textarea");
      field.id = "paste-target";
      document.body.append(field);
      field.focus();
    });
    await page.keyboard.down("Control");
    await page.keyboard.press("v");
    await page.keyboard.up("Control");
    const copied = await page.$eval("#paste-target", (field) => (field as HTMLTextAreaElement).value);
    await page.$eval("#paste-target", (field) => field.remove());
    expect(copied.startsWith("Corvanta diagnostic — ")).toBe(true);
    expect(copied).toContain("Error: TypeError: Cannot read properties of null (reading 'ok')");
    await page.screenshot({ path: join(artifactsDir, "error-screen-copied.png") });

    // Reload starts the page afresh.
    await page.keyboard.press("Tab");
    expect(await focusedLabel()).toBe("Reload the app");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() =>
      /Loading…|Welcome to your/.test(document.getElementById("root")?.textContent ?? ""),
    );
  });
});
