// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { useInboxStore } from "../../stores/inboxStore";
import { dispatch, hasScope, resetShortcutsForTests } from "../../shortcuts/dispatcher";
import { HeadersModal } from "./HeadersModal";
import { LinkConfirmModalHost } from "./LinkConfirmModal";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  resetShortcutsForTests();
  useInboxStore.getState().dismissLinkConfirm();
});

const byName = (name: string) =>
  [...document.querySelectorAll("button")].find(
    (b) => (b.getAttribute("aria-label") ?? b.textContent) === name,
  );

describe("link confirmation", () => {
  it.each<[string, string, string, string | null, boolean, boolean]>([
    ["a plain https link", "Read more", "https://shop.example/a", null, false, false],
    [
      "its own URL as text: no warning row",
      "https://shop.example/a",
      "https://shop.example/a",
      null,
      false,
      true,
    ],
    ["URL text pointing elsewhere", "https://bank.example/", "https://evil.example/login", null, true, true],
    ["a detector warning", "Click", "http://192.0.2.1/", "ip-literal-href", true, false],
  ])("%s", (_case, visibleText, href, warning, suspicious, textField) => {
    const open = vi.fn();
    act(() => root.render(<LinkConfirmModalHost open={open} />));
    act(() => useInboxStore.getState().openLinkConfirm({ href, visibleText, warning }));
    const text = document.body.textContent ?? "";
    expect(text).toContain("Open external link?");
    expect(text).toContain(
      "Email links can point to phishing sites. Confirm the destination before continuing.",
    );
    expect(text.includes("SUSPICIOUS")).toBe(suspicious);
    if (suspicious)
      expect(text).toContain(
        "The link text and the destination don’t match. Verify the URL below carefully.",
      );
    expect(text.includes("Link text says")).toBe(textField);
    expect(text).toContain(`Actually points to${href}`);
    expect(byName("Cancel")).toBeDefined();
    act(() => byName("Open link")?.click());
    expect(open).toHaveBeenCalledWith(href);
    expect(useInboxStore.getState().pendingLinkConfirm).toBeNull();
  });

  it("cuts a long URL to 180 characters, says so, and closes on Escape without opening", () => {
    const open = vi.fn();
    const href = `https://shop.example/${"x".repeat(300)}`;
    act(() => root.render(<LinkConfirmModalHost open={open} />));
    act(() => useInboxStore.getState().openLinkConfirm({ href, visibleText: "Go", warning: null }));
    expect(document.body.textContent).toContain(`${href.slice(0, 180)}...`);
    expect(document.body.textContent).toContain("Preview limited to the first 180 characters.");
    expect(hasScope("modal")).toBe(true);
    act(() => void dispatch({ key: "escape" }));
    expect(useInboxStore.getState().pendingLinkConfirm).toBeNull();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(open).not.toHaveBeenCalled();
  });
});

describe("headers dialog", () => {
  const message = {
    from: { name: "Shop", email: "news@shop.example" },
    to: [{ email: "me@home.example" }],
    cc: [],
    bcc: [],
    replyTo: [],
    headers: {
      "authentication-results": "mx; spf=pass; dkim=pass; dmarc=softfail",
      "return-path": "<b@shop.example>",
      subject: "Sale",
    },
  } as unknown as Email;

  it("shows the verdict, metrics, chips and fields, copies the raw headers and closes on Escape", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.assign(navigator, { clipboard: { writeText } });
    const onClose = vi.fn();
    act(() =>
      root.render(<HeadersModal email={message} receivingAccount="me@home.example" onClose={onClose} />),
    );
    const text = document.body.textContent ?? "";
    expect(text).toContain("Message headers");
    expect(text).toContain("Looks legitimate");
    expect(text).toContain("Received by me@home.example");
    expect(text).toContain("Auth passes 2/3");
    expect(text).toContain("DMARC soft fail");
    expect(text).toContain("Received accountme@home.example");
    act(() => byName("Show all headers (3 header fields)")?.click());
    await act(async () => byName("Copy")?.click());
    expect(writeText).toHaveBeenCalledWith(
      "authentication-results: mx; spf=pass; dkim=pass; dmarc=softfail\nreturn-path: <b@shop.example>\nsubject: Sale",
    );
    expect(byName("Copied")).toBeDefined();
    act(() => void dispatch({ key: "escape" }));
    expect(onClose).toHaveBeenCalled();
  });
});
