// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installReleaseGuard } from "./releaseGuard";

let uninstall: (() => void) | undefined;

beforeEach(() => {
  document.body.innerHTML = `
    <nav><span id="folder">Inbox</span></nav>
    <article data-selectable="true"><h1><b id="subject">Quarterly report</b></h1></article>
    <div data-selectable="false"><span id="not-selectable">Label</span></div>
    <input id="input" /><textarea id="textarea"></textarea><select id="select"></select>
    <div contenteditable="true"><p id="editor">draft</p></div>
    <div id="own-menu"></div>`;
  // A component that draws its own menu handles the event first.
  document.getElementById("own-menu")?.addEventListener("contextmenu", (event) => event.preventDefault());
});

afterEach(() => {
  uninstall?.();
  uninstall = undefined;
  document.body.innerHTML = "";
  vi.unstubAllEnvs();
  vi.resetModules();
});

function contextMenu(id: string): boolean {
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  document.getElementById(id)?.dispatchEvent(event);
  return event.defaultPrevented;
}

function keyDown(init: KeyboardEventInit): boolean {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  document.getElementById("folder")?.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("the release guard", () => {
  it.each([
    ["a folder name", "folder", true],
    ["an element marked not selectable", "not-selectable", true],
    ["the selectable subject", "subject", false],
    ["a text field", "input", false],
    ["a text area", "textarea", false],
    ["a select", "select", false],
    ["the compose editor", "editor", false],
  ])("suppresses the web view's menu on %s: %s", (_case, id, suppressed) => {
    uninstall = installReleaseGuard(document);
    expect(contextMenu(id)).toBe(suppressed);
  });

  it.each<[string, KeyboardEventInit, boolean]>([
    ["bare F5", { key: "F5" }, true],
    ["Ctrl+F5", { key: "F5", ctrlKey: true }, false],
    ["Shift+F5", { key: "F5", shiftKey: true }, false],
    ["F6", { key: "F6" }, false],
  ])("suppresses the reload key: %s → %s", (_case, init, suppressed) => {
    uninstall = installReleaseGuard(document);
    expect(keyDown(init)).toBe(suppressed);
  });

  it.each([
    [true, [true, true]],
    [false, [false, false]],
  ])("is installed by start-up only in a release build (%s)", async (release, suppressed) => {
    // What start-up installs stays for the page's life; the test removes it.
    const added = vi.spyOn(document, "addEventListener");
    vi.stubEnv("PROD", release);
    const { registerReleaseGuard } = await import("./registrations/releaseGuard");
    registerReleaseGuard();
    const listeners = [...added.mock.calls];
    added.mockRestore();
    uninstall = () => listeners.forEach((call) => document.removeEventListener(...call));
    expect([contextMenu("folder"), keyDown({ key: "F5" })]).toEqual(suppressed);
  });
});
