// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { registerOutboxService } from "../../../outbox/outboxRegistry";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { ComposePane } from "./ComposePane";

const dom = reactRootPerTest();
const store = () => useInboxStore.getState();
const named = (name: string) => dom.container.querySelector(`[aria-label="${name}"]`) as HTMLElement;
const button = (text: string) =>
  [...dom.container.querySelectorAll("button")].find((b) => b.textContent === text) as HTMLButtonElement;

/** Types into a controlled field as the browser reports it to React. */
function type(element: HTMLElement, text: string): void {
  const proto =
    element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

let enqueue: ReturnType<typeof vi.fn<(accountId: string, draft: DraftEmail) => Promise<number>>>;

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
});

describe("ComposePane", () => {
  it("starts in To, names its controls, and sends the typed message with Ctrl+Enter", async () => {
    expect(document.activeElement).toBe(named("Recipients"));
    expect(named("From").textContent).toBe("ada@example.test");
    for (const name of ["Close", "Add a subject", "Write your message…", "Minimize draft"]) {
      expect(named(name)).not.toBeNull();
    }
    type(named("Recipients"), '"Doe, J" <j@x.test>');
    type(named("Add a subject"), "Lunch");
    type(named("Write your message…"), "See you <at> noon\nAda");
    await act(async () => {
      named("Write your message…").dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }),
      );
      await Promise.resolve();
    });
    await vi.waitFor(() => expect(enqueue).toHaveBeenCalledTimes(1));
    const draft = enqueue.mock.calls[0]?.[1] as DraftEmail;
    expect(draft).toMatchObject({
      to: [{ email: "j@x.test", name: "Doe, J" }],
      subject: "Lunch",
      bodyText: "See you <at> noon\nAda",
      bodyHtml: "<div>See you &#60;at&#62; noon<br>Ada</div>",
    });
    expect(store().compose).toBeNull();
  });

  it("shows a send error on the pane and keeps what was typed", async () => {
    type(named("Add a subject"), "No one");
    await act(async () => {
      button("Send").click();
      await Promise.resolve();
    });
    expect(dom.container.querySelector('[role="alert"]')?.textContent).toBe(
      "At least one recipient is required",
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

  it("reminds of a missing attachment once typing pauses, and Ignore hides it", () => {
    vi.useFakeTimers();
    try {
      type(named("Write your message…"), "The report is attached.");
      expect(dom.container.querySelector('[role="status"]')).toBeNull();
      act(() => vi.advanceTimersByTime(500));
      expect(dom.container.querySelector('[role="status"]')?.textContent).toBe(
        'You mentioned "attached". Did you mean to attach a file?Ignore',
      );
      act(() => button("Ignore").click());
      expect(dom.container.querySelector('[role="status"]')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
