// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";

import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";

import { registerOutboxService } from "../../../outbox/outboxRegistry";
import { setUpScreenOverStore, untilShown } from "../../../testing/screenOverStore";
import { OutboxScreen } from "./OutboxScreen";

const kit = setUpScreenOverStore();
const draft = (to: string, subject: string, bodyText = "Hello\nthere") => ({
  to: to ? [{ email: to }] : [],
  subject,
  bodyText,
});
const text = () => kit.view.container.textContent ?? "";
const button = (name: string) => kit.byName<HTMLButtonElement>(name);

describe("OutboxScreen over the real store", () => {
  it("reads a failed send in full, and Send Again queues it afresh and sends it now", async () => {
    const retryNow = vi.fn(() => Promise.resolve());
    registerOutboxService({ retryNow } as unknown as OutboxService);
    const id = await kit.db.outbox.enqueue({ accountId: "a2", draft: draft("bo@x.org", "Budget") });
    await kit.db.outbox.markSending(id);
    await kit.db.outbox.markFailedHard(id, "550 5.1.1 mailbox unavailable");
    kit.render(<OutboxScreen />);

    await untilShown(() => expect(text()).toContain("Failed"));
    expect(text()).toContain("1 message");
    expect(text()).toContain("To bo@x.org");
    expect(text()).toContain("1 attempt");
    expect(kit.byName("Last error")?.textContent).toContain("550 5.1.1 mailbox unavailable");

    act(() => button("Send Again")?.click());
    await untilShown(() => expect(retryNow).toHaveBeenCalledWith(id, "a2"));
    expect(await kit.db.outbox.get(id)).toMatchObject({ status: "pending", attempts: 0, lastError: null });
    await untilShown(() => expect(text()).toContain("Queued"));
    expect(text()).not.toContain("Last error");
  });

  it("keeps Send Again and Delete off a message being sent, and the store refuses them too", async () => {
    const id = await kit.db.outbox.enqueue({ accountId: "a1", draft: draft("bo@x.org", "Going") });
    await kit.db.outbox.markSending(id);
    kit.render(<OutboxScreen />);
    await untilShown(() => expect(text()).toContain("Sending"));
    expect(button("Send Again")?.disabled).toBe(true);
    expect(button("Delete draft")?.disabled).toBe(true);
    expect(await kit.db.outbox.delete(id)).toBe(false);
    expect(await kit.db.outbox.get(id)).toMatchObject({ status: "sending" });
  });

  it("moves the selection to the first row when the selected one goes, and empties when the last goes", async () => {
    const first = await kit.db.outbox.enqueue({ accountId: "a1", draft: draft("", "No one") });
    const second = await kit.db.outbox.enqueue({ accountId: "a2", draft: draft("cy@x.org", "") });
    kit.render(<OutboxScreen />);
    await untilShown(() => expect(text()).toContain("2 messages"));
    expect(text()).toContain("To (no recipient)");
    expect(text()).toContain("(no subject)");

    const rowOf = (label: string) => kit.byName(label);
    act(() => rowOf("To cy@x.org: (no subject), Queued")?.click());
    await untilShown(() =>
      expect(rowOf("To cy@x.org: (no subject), Queued")?.getAttribute("aria-selected")).toBe("true"),
    );

    act(() => button("Delete draft")?.click());
    await untilShown(() => expect(text()).toContain("1 message"));
    expect(await kit.db.outbox.get(second)).toBeNull();
    expect(rowOf("To (no recipient): No one, Queued")?.getAttribute("aria-selected")).toBe("true");

    await kit.db.outbox.delete(first);
    await untilShown(() => expect(text()).toContain("Outbox is empty."));
    expect(button("Send Again")).toBeNull();
  });
});
