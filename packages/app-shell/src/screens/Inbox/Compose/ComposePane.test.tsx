// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";
import { fakeEditorFrame, type FakeEditorFrame } from "@corvanta/ui/testing/editorFrame";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { registerOutboxService } from "../../../outbox/outboxRegistry";
import { dispatch } from "../../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { ComposePane } from "./ComposePane";
import { pickedFileOf, registerComposeAttachmentHooks } from "./draft/attachmentHooks";

const dom = reactRootPerTest();
const store = () => useInboxStore.getState();
const named = (name: string) => dom.container.querySelector(`[aria-label="${name}"]`) as HTMLElement;
const button = (text: string) =>
  [...dom.container.querySelectorAll("button")].find((b) => b.textContent === text) as HTMLButtonElement;

/** Types into a controlled field as the browser reports it to React. */
function type(element: HTMLElement, text: string): void {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

let editor: FakeEditorFrame;
let enqueue: ReturnType<
  typeof vi.fn<(accountId: string, draft: DraftEmail, scheduledSendAt?: Date | null) => Promise<number>>
>;

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  const account = {
    id: "a",
    provider: "imap" as const,
    email: "ada@example.test",
    displayName: "Ada",
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
  };
  useInboxStore.setState({
    account,
    accounts: [
      {
        account,
        adapter: new FakeEmailAdapter({ accountId: "a" }),
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  });
  enqueue = vi.fn(() => Promise.resolve(1));
  registerOutboxService({ enqueue } as unknown as OutboxService);
  store().openCompose();
  act(() => dom.root.render(<ComposePane />));
  editor = fakeEditorFrame(dom.container);
  editor.say({ type: "ready" });
});

describe("ComposePane", () => {
  it("starts in To, names its controls, and sends the typed message with the send chord from the editor", async () => {
    expect(document.activeElement).toBe(named("Recipients"));
    // The identities are read afresh from the adapter when the pane opens.
    expect(named("From").textContent).toBe("Account Owner  me@example.com");
    for (const name of ["Close", "Add a subject", "Message body", "Minimize draft", "Send later"]) {
      expect(named(name)).not.toBeNull();
    }
    expect(editor.received).toContainEqual({ type: "setChords", chords: ["cmd+enter", "escape"] });
    type(named("Recipients"), '"Doe, J" <j@x.test>');
    type(named("Add a subject"), "Lunch");
    // The last words are still in the frame's debounce when the chord comes: the flush brings them.
    editor.type("<div>See you &lt;at&gt; noon<br>Ada</div>", "See you <at> noon\nAda", false);
    editor.say({ type: "keychord", chord: "cmd+enter" });
    await vi.waitFor(() => expect(enqueue).toHaveBeenCalledTimes(1));
    const draft = enqueue.mock.calls[0]?.[1] as DraftEmail;
    expect(draft).toMatchObject({
      to: [{ email: "j@x.test", name: "Doe, J" }],
      subject: "Lunch",
      bodyText: "See you <at> noon\nAda",
      bodyHtml: "<div>See you &lt;at&gt; noon<br>Ada</div>",
    });
    expect(store().compose).toBeNull();
  });

  it("sends on Ctrl+Enter from a field, even with a frame that never answers the flush", async () => {
    vi.useFakeTimers();
    try {
      editor = fakeEditorFrame(dom.container, { answerFlushes: false });
      editor.type("<div>Hi</div>", "Hi");
      type(named("Recipients"), "j@x.test");
      act(() => void dispatch({ key: "enter", cmd: true }, true));
      await act(async () => void (await vi.advanceTimersByTimeAsync(399)));
      expect(enqueue).not.toHaveBeenCalled();
      await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
      expect(enqueue).toHaveBeenCalledTimes(1);
      expect(enqueue.mock.calls[0]?.[1]).toMatchObject({ bodyText: "Hi" });
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows a send error on the pane and keeps what was typed", async () => {
    type(named("Add a subject"), "No one");
    await act(async () => {
      button("Send").click();
      await Promise.resolve();
    });
    await vi.waitFor(() =>
      expect(dom.container.querySelector('[role="alert"]')?.textContent).toBe(
        "At least one recipient is required",
      ),
    );
    expect((named("Add a subject") as HTMLInputElement).value).toBe("No one");
  });

  it("opens Cc and Bcc on request, and Discard closes", () => {
    act(() => button("Cc Bcc").click());
    expect(named("Cc")).not.toBeNull();
    expect(named("Bcc")).not.toBeNull();
    act(() => button("Discard").click());
    expect(store().compose).toBeNull();
  });

  it("keeps its editor loaded with no draft open, without the pane's controls or shortcuts, and opens the next draft in it", async () => {
    const frame = dom.container.querySelector("iframe");
    editor.type("<div>first words</div>", "first words");
    act(() => button("Discard").click());
    expect(dom.container.querySelector('[data-testid="compose-pane"]')).toBeNull();
    expect(named("Recipients")).toBeNull();
    expect(dom.container.querySelector("iframe")).toBe(frame);
    expect(editor.received.at(-1)).toEqual({ type: "park" });
    act(() => void dispatch({ key: "enter", cmd: true }, true));
    await Promise.resolve();
    expect(enqueue).not.toHaveBeenCalled();

    act(() => store().openCompose({ to: "bo@x.test", bodyHtml: "<p>Hi again</p>", bodyText: "Hi again" }));
    expect(dom.container.querySelector('[data-testid="compose-pane"]')).not.toBeNull();
    expect(dom.container.querySelector("iframe")).toBe(frame);
    expect(editor.received.at(-1)).toEqual({ type: "load", html: "<p>Hi again</p>" });
    // The new draft's body starts in the editor once it is ready there, nothing of the one before in the store.
    editor.say({ type: "ready" });
    expect(editor.received.at(-1)).toEqual({ type: "focus" });
    expect(store().compose?.draft.bodyHtml).toBe("<p>Hi again</p>");
  });

  it("keeps the caret in To when the editor becomes ready after recipients were typed, or is ready again", () => {
    // A new message whose editor is still loading its draft when the user starts typing in To.
    act(() => button("Discard").click());
    act(() => store().openCompose());
    expect(document.activeElement).toBe(named("Recipients"));
    type(named("Recipients"), "j@x.test, k@x.test");
    editor.say({ type: "ready" });
    // A frame rebuilt for new colours reports ready once more.
    editor.say({ type: "ready" });
    expect(editor.received).not.toContainEqual({ type: "focus" });
    expect(document.activeElement).toBe(named("Recipients"));
  });

  it("reminds of a missing attachment once typing pauses, and Ignore hides it", () => {
    vi.useFakeTimers();
    try {
      editor.type("<div>The report is attached.</div>", "The report is attached.");
      expect(dom.container.querySelector('[role="status"]')).toBeNull();
      act(() => vi.advanceTimersByTime(500));
      expect(dom.container.querySelector('[role="status"]')?.textContent).toBe(
        'You mentioned "attached". Did you mean to attach a file?IgnoreAttach file...',
      );
      act(() => button("Ignore").click());
      expect(dom.container.querySelector('[role="status"]')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("attaches what the picker returns as a named chip, which its remove button takes away", async () => {
    registerComposeAttachmentHooks({
      pickComposeAttachments: () => Promise.resolve([pickedFileOf("/home/ada/Q1 report.pdf", 1536)]),
      useNativeFileDrop: () => undefined,
      readFileBase64: () => Promise.resolve(null),
      statDroppedFile: (path) => Promise.resolve(pickedFileOf(path, 0)),
    });
    try {
      await act(async () => named("Attach file").click());
      await vi.waitFor(() => expect(named("Remove Q1 report.pdf")).not.toBeNull());
      expect(named("Attachments").textContent).toContain("Q1 report.pdf1.5 KB · PDF");
      expect(store().compose?.draft.attachments[0]).toMatchObject({
        uri: "file:///home/ada/Q1%20report.pdf",
        contentType: "application/pdf",
        id: expect.stringMatching(/^att-/),
      });
      act(() => named("Remove Q1 report.pdf").click());
      expect(store().compose?.draft.attachments).toEqual([]);
    } finally {
      registerComposeAttachmentHooks(null);
    }
  });

  it("schedules the send for the preset chosen in the send-later menu, and cancels it again", async () => {
    // A morning, so both presets fall on the same day and the button shows the bare time.
    vi.useFakeTimers({ toFake: ["Date"], now: new Date(2026, 5, 10, 9, 15) });
    try {
      type(named("Recipients"), "j@x.test");
      const before = Date.now();
      act(() => named("Send later").click());
      const item = (text: string) =>
        [...dom.container.querySelectorAll('[role="menuitem"]')].find((entry) =>
          entry.textContent?.startsWith(text),
        ) as HTMLButtonElement | undefined;
      expect(item("Cancel scheduled send")).toBeUndefined();
      act(() => item("In 1 hour")?.click());
      const at = store().compose?.draft.scheduledSendAt;
      expect(at?.getTime()).toBeGreaterThanOrEqual(before + 3_600_000);
      expect(
        button(`Schedule for ${at?.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" })}`),
      ).toBeDefined();
      act(() => named("Send later").click());
      act(() => item("Cancel scheduled send")?.click());
      expect(button("Send")).toBeDefined();
      act(() => named("Send later").click());
      act(() => item("In 4 hours")?.click());
      await act(async () =>
        button(
          `Schedule for ${store().compose?.draft.scheduledSendAt?.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" })}`,
        ).click(),
      );
      await vi.waitFor(() => expect(enqueue).toHaveBeenCalledTimes(1));
      expect(enqueue.mock.calls[0]?.[2]?.getTime()).toBeGreaterThanOrEqual(before + 4 * 3_600_000);
    } finally {
      vi.useRealTimers();
    }
  });

  it("switches the sender in the From picker and hands the editor the draft's body again", async () => {
    const [first] = store().accounts;
    if (!first) throw new Error("no account");
    const other = {
      ...first.account,
      id: "b",
      email: "work@example.test",
      displayName: "Work",
    };
    act(() =>
      useInboxStore.setState((state) => ({
        accounts: [...state.accounts, { ...first, account: other, adapter: null }],
      })),
    );
    editor.type("<div>typed</div>", "typed", false);
    act(() => (dom.container.querySelector('[aria-label^="From: "]') as HTMLButtonElement).click());
    const rows = [...dom.container.querySelectorAll('[role="menuitemradio"]')];
    expect(rows.map((row) => row.textContent)).toEqual(["✓ Adaada@example.test", "  Workwork@example.test"]);
    await act(async () => (rows[1] as HTMLButtonElement).click());
    await vi.waitFor(() => expect(store().compose?.draft.fromAccountId).toBe("b"));
    expect(store().compose?.draft.fromIdentityId).toBeNull();
    await vi.waitFor(() =>
      expect(editor.received).toContainEqual({ type: "setHtml", html: "<div>typed</div>" }),
    );
    expect(dom.container.querySelector('[role="menu"]')).toBeNull();
  });
});

describe("the Secure Send row", () => {
  const placeholder = (text: string) =>
    dom.container.querySelector(`input[placeholder="${text}"]`) as HTMLInputElement;
  const PASSWORD = "The recipient types this to open the message";

  it("turns on with an empty password, grades what is typed and holds Send while it is weak", async () => {
    expect(placeholder(PASSWORD)).toBeNull();
    act(() => button("🔒 Secure Send").click());
    expect(store().compose?.draft.secureSendPassword).toBe("");
    expect(button("🔒 Secure Send on").getAttribute("aria-pressed")).toBe("true");
    expect(placeholder(PASSWORD).autocomplete).toBe("off");
    expect(dom.container.textContent).toContain("never in this email.");
    for (const [typed, badge, sendable] of [
      ["short", "Weak", false],
      ["abcdefg1", "OK", true],
      ["Abcdefgh1234", "Good", true],
    ] as const) {
      type(placeholder(PASSWORD), typed);
      expect(named(`Password strength: ${badge}`)?.textContent).toBe(badge);
      expect(button("Send").disabled).toBe(!sendable);
    }
    type(placeholder("A reminder of the password — shown to the recipient"), "our dog");
    expect(store().compose?.draft).toMatchObject({
      secureSendPassword: "Abcdefgh1234",
      secureSendHint: "our dog",
    });

    type(placeholder(PASSWORD), "short");
    act(() => button("🔒 Secure Send on").click());
    expect(store().compose?.draft.secureSendPassword).toBeNull();
    expect(button("Send").disabled).toBe(false);
    expect(placeholder(PASSWORD)).toBeNull();
  });
});
