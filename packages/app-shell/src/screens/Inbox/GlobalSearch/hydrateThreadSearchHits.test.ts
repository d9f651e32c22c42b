import { describe, expect, it, vi } from "vitest";

import type { EmailRow } from "@corvanta/core/models/emailRow";

import { hydrateThreadSearchHits } from "./hydrateThreadSearchHits";

const message = (accountId: string, id: string, threadId: string, receivedAt: number): EmailRow =>
  ({
    accountId,
    id,
    threadId,
    receivedAt,
    isRead: id.endsWith("r"),
    isStarred: false,
    subject: `subject ${id}`,
    preview: `preview ${id}`,
    from: { address: `${id}@example.test`, displayName: id === "m2" ? null : `Sender ${id}` },
  }) as EmailRow;

describe("hydrateThreadSearchHits", () => {
  it("makes one row per thread from its newest message, newest first, one read per account", async () => {
    const stored: Record<string, EmailRow[]> = {
      a: [message("a", "m1", "t1", 100), message("a", "m1r", "t1", 300), message("a", "m2", "t2", 200)],
      b: [message("b", "m3", "t3", 250)],
    };
    const loader = vi.fn(async (accountId: string, threadIds: readonly string[]) =>
      (stored[accountId] ?? []).filter((row) => threadIds.includes(row.threadId)),
    );
    const rows = await hydrateThreadSearchHits(
      [
        { accountId: "a", threadId: "t2", rank: -9 },
        { accountId: "b", threadId: "t3", rank: -5 },
        { accountId: "a", threadId: "t1", rank: -1 },
        { accountId: "a", threadId: "t1", rank: -1 },
        { accountId: "a", threadId: "gone", rank: -1 },
      ],
      loader,
    );
    expect(loader.mock.calls).toEqual([
      ["a", ["t2", "t1", "gone"]],
      ["b", ["t3"]],
    ]);
    expect(rows.map((row) => [row.accountId, row.emailId, row.receivedAt])).toEqual([
      ["a", "m1r", 300],
      ["b", "m3", 250],
      ["a", "m2", 200],
    ]);
    expect(rows[0]).toMatchObject({ threadId: "t1", isRead: true, snippet: null, subject: "subject m1r" });
    expect(rows[2]?.from).toEqual({ email: "m2@example.test", name: null });
  });
});
