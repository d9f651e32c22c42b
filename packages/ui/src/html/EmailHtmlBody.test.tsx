// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { ThemeProvider } from "../theme";
import type * as frameDriver from "./driveEmailIframe";
import { type EmailBodyEnvironment, EmailBodyEnvironmentProvider } from "./emailBodyEnvironment";
import { EmailHtmlBody } from "./EmailHtmlBody";
import { isRemoteContentShown } from "./shownRemoteContent";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** The height callbacks of the frames driven, in order. */
let heightReports: ((px: number) => void)[] = [];
vi.mock("./driveEmailIframe", async (importOriginal) => {
  const actual = await importOriginal<typeof frameDriver>();
  return {
    ...actual,
    driveEmailIframe: (...args: Parameters<typeof actual.driveEmailIframe>) => {
      heightReports.push(args[2]);
      return actual.driveEmailIframe(...args);
    },
  };
});

const email = (over: Partial<Email> = {}): Email => ({
  id: "m1",
  accountId: "a1",
  mailboxIds: [],
  threadId: "t1",
  messageId: "",
  inReplyTo: null,
  references: [],
  from: { name: "Shop News", email: "news@shop.example" },
  to: [],
  cc: [],
  bcc: [],
  replyTo: [],
  subject: "Sale",
  preview: "",
  bodyText: "",
  bodyHtml: '<p>Hello</p><img src="https://cdn.shop.example/hero.png">',
  receivedAt: new Date(0),
  sentAt: new Date(0),
  size: 0,
  isRead: false,
  isStarred: false,
  isDraft: false,
  providerDraftRef: null,
  replyLater: false,
  pinned: false,
  snoozedUntil: null,
  scheduledSendAt: null,
  attachments: [],
  attachmentCount: 0,
  notability: null,
  bodyTextStripped: null,
  headers: {},
  ...over,
});

let container: HTMLDivElement;
let root: Root;
let stored: Map<string, string>;

function environment(over: Partial<EmailBodyEnvironment> = {}): EmailBodyEnvironment {
  return {
    settings: {
      remoteContentMode: "block",
      confirmExternalLinks: true,
      messageFont: "system",
      darkEmailBackgrounds: false,
    },
    senderPermissions: {
      get: async (accountId, address, feature) => stored.get(`${accountId}|${address}|${feature}`) ?? null,
      set: async (accountId, address, feature, value) => {
        stored.set(`${accountId}|${address.trim().toLowerCase()}|${feature}`, value);
      },
    },
    resolutionDeps: () => ({ downloadBlob: async () => new Uint8Array() }),
    openLinkConfirm: vi.fn(),
    openExternal: vi.fn(),
    ...over,
  };
}

async function show(message: Email, env = environment()) {
  await act(async () => {
    root.render(
      <ThemeProvider mode="light" variant="default">
        <EmailBodyEnvironmentProvider value={env}>
          <EmailHtmlBody email={message} />
        </EmailBodyEnvironmentProvider>
      </ThemeProvider>,
    );
  });
  await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
}

const frame = () => container.querySelector<HTMLIFrameElement>('iframe[title="email-body"]');
const button = (name: string) =>
  [...container.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent === name,
  );

beforeEach(() => {
  heightReports = [];
  stored = new Map();
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("EmailHtmlBody", () => {
  it("shows a held-back newsletter in a script-less frame behind the banner", async () => {
    await show(email());
    const iframe = frame();
    expect(iframe?.getAttribute("sandbox")).toBe(
      "allow-same-origin allow-popups allow-popups-to-escape-sandbox",
    );
    expect(iframe?.getAttribute("src")).toBe("about:blank");
    const doc = iframe?.srcdoc ?? "";
    expect(doc).toContain("img-src data:;");
    expect(doc).toContain('data-original-src="https://cdn.shop.example/hero.png"');
    expect(doc).not.toMatch(/\ssrc="https:/);
    expect(container.textContent).toContain("Remote content hidden for your privacy.");
    expect(button("Show remote content for this message")?.textContent).toBe("Show this message");
    expect(button("Always show remote content from Shop News")?.textContent).toBe(
      "Always show from Shop News",
    );
  });

  it("'Show this message' lets this message's images load, for this message only", async () => {
    await show(email());
    await act(async () => button("Show this message")?.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(frame()?.srcdoc).toContain('src="https://cdn.shop.example/hero.png"');
    expect(container.textContent).not.toContain("Remote content hidden");
    await show(email({ id: "m2" }));
    expect(frame()?.srcdoc).toContain("data-original-src");
  });

  it("announces 'Show this message' for the message while the body lives, and no longer", async () => {
    await show(email());
    expect(isRemoteContentShown("a1", "m1")).toBe(false);
    await act(async () => button("Show this message")?.click());
    await show(email({ id: "m2" }));
    // Another message shown in the same pane keeps the first one's choice, as the pane does.
    expect([isRemoteContentShown("a1", "m1"), isRemoteContentShown("a1", "m2")]).toEqual([true, false]);
    expect(isRemoteContentShown("a2", "m1")).toBe(false);
    act(() => root.unmount());
    expect(isRemoteContentShown("a1", "m1")).toBe(false);
    root = createRoot(container);
  });

  it("'Always show from' stores the sender's allow and shows the images at once", async () => {
    await show(email());
    await act(async () => button("Always show from Shop News")?.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(stored.get("a1|news@shop.example|remote_content")).toBe("allow");
    expect(frame()?.srcdoc).toContain('src="https://cdn.shop.example/hero.png"');
  });

  it("builds no frame while the decision is pending, and counts a failed decision as blocked", async () => {
    let answer: (value: string | null) => void = () => undefined;
    const pending = environment();
    pending.senderPermissions.get = () => new Promise((resolve) => (answer = resolve));
    await show(email(), pending);
    expect(frame()).toBeNull();
    await act(async () => answer("allow"));
    expect(frame()?.srcdoc).toContain('src="https://cdn.shop.example/hero.png"');

    const failing = environment();
    failing.senderPermissions.get = async () => Promise.reject(new Error("db"));
    await show(email({ id: "m3" }), failing);
    expect(frame()?.srcdoc).toContain("img-src data:;");
  });

  it("loads the frame once for a document: a new environment with the same body reaches it without a reload", async () => {
    const descriptor = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, "srcdoc");
    const loads = vi.fn();
    Object.defineProperty(HTMLIFrameElement.prototype, "srcdoc", {
      ...descriptor,
      set(value: string) {
        loads();
        descriptor?.set?.call(this, value);
      },
    });
    try {
      const first = environment();
      await show(email(), first);
      expect(loads).toHaveBeenCalledTimes(1);
      // Another account's adapter appeared or an attachment was stored: the same document stays.
      await show(email(), { ...first, openExternal: vi.fn() });
      await show(email(), environment());
      expect(loads).toHaveBeenCalledTimes(1);
    } finally {
      if (descriptor) Object.defineProperty(HTMLIFrameElement.prototype, "srcdoc", descriptor);
    }
  });

  it("waits for the card's first measured width and loads the frame once, at that width", async () => {
    const reports: ((width: number) => void)[] = [];
    class ReportedWidth {
      constructor(private readonly report: ResizeObserverCallback) {}
      observe() {
        reports.push((width) =>
          this.report([{ contentRect: { width } } as ResizeObserverEntry], this as never),
        );
      }
      disconnect() {}
    }
    vi.stubGlobal("ResizeObserver", ReportedWidth);
    try {
      await show(email());
      expect(frame()).toBeNull();
      expect(container.querySelector('[role="progressbar"]')?.getAttribute("aria-label")).toBe(
        "Loading message",
      );
      await act(async () => reports.forEach((report) => report(612)));
      expect(frame()?.srcdoc).toContain("max-width: 612px");
      const loaded = frame()?.srcdoc;
      // A hidden card (no width) keeps the document it has.
      await act(async () => reports.forEach((report) => report(0)));
      expect(frame()?.srcdoc).toBe(loaded);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("gives the frame its measured height at once, not a render later; another message starts over", async () => {
    await show(email());
    const report = heightReports.at(-1);
    expect(frame()?.style.height).toBe("400px");
    await act(async () => {
      report?.(1234);
      // A newsletter's image events can hold the render back for a long time.
      expect(frame()?.style.height).toBe("1234px");
    });
    expect(frame()?.style.height).toBe("1234px");
    await act(async () => report?.(20));
    expect(frame()?.style.height).toBe("80px");
    await show(email({ id: "m2", bodyHtml: "<p>Another</p>" }));
    expect(frame()?.style.height).toBe("400px");
  });

  it.each<[string, Partial<Email>, string]>([
    ["plain text in an empty HTML part", { bodyHtml: "", bodyText: "Just text" }, "Just text"],
    ["only a preview", { bodyHtml: " ", bodyText: "", preview: "Preview line" }, "Preview line"],
    ["nothing at all", { bodyHtml: "", bodyText: "", preview: "" }, "(no body)"],
  ])("%s: no frame, no banner", async (_case, over, text) => {
    await show(email(over));
    expect(frame()).toBeNull();
    expect(container.textContent).toBe(text);
  });

  it("offers 'Show original' in dark rendering and toggles back", async () => {
    const env = environment({
      settings: {
        remoteContentMode: "allow-all",
        confirmExternalLinks: true,
        messageFont: "serif",
        darkEmailBackgrounds: true,
      },
    });
    await act(async () => {
      root.render(
        <ThemeProvider mode="dark" variant="default">
          <EmailBodyEnvironmentProvider value={env}>
            <EmailHtmlBody email={email()} />
          </EmailBodyEnvironmentProvider>
        </ThemeProvider>,
      );
    });
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(frame()?.srcdoc).toContain("color-scheme: dark");
    expect(frame()?.srcdoc).toContain("Georgia");
    await act(async () => button("Show original")?.click());
    expect(frame()?.srcdoc).toContain("color-scheme: light only");
    expect(button("Back to dark")).toBeDefined();
  });
});
