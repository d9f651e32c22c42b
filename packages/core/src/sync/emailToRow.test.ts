import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { Email } from "../models/email";
import { resetLogSink, setLogSink } from "../observability/logger";
import { stubOf } from "../testing/fakeEmailAdapter";
import { MemoryMailServer } from "../testing/memoryMailServer";
import { emailToRow } from "./emailToRow";

const NOW = Date.UTC(2026, 0, 5, 12);
const server = new MemoryMailServer("acc", "me@example.org");
const email = (fields: Partial<Email>) => server.newEmail({ id: "m1", ...fields });
const at = (iso: string) => new Date(iso);
const BAD = new Date(Number.NaN);

beforeEach(() => setLogSink(() => undefined));
afterEach(() => resetLogSink());

describe("emailToRow", () => {
  it.each([
    [
      "both times good",
      at("2026-01-02T10:00:00Z"),
      at("2026-01-02T09:00:00Z"),
      "2026-01-02T10:00:00Z",
      "2026-01-02T09:00:00Z",
    ],
    [
      "bad received time takes the sent time",
      BAD,
      at("2026-01-02T09:00:00Z"),
      "2026-01-02T09:00:00Z",
      "2026-01-02T09:00:00Z",
    ],
    ["both bad take now", BAD, BAD, "2026-01-05T12:00:00.000Z", "2026-01-05T12:00:00.000Z"],
    [
      "bad sent time takes the received time",
      at("2026-01-02T10:00:00Z"),
      BAD,
      "2026-01-02T10:00:00Z",
      "2026-01-02T10:00:00Z",
    ],
  ])("dates: %s", (_, receivedAt, sentAt, received, sent) => {
    const row = emailToRow(email({ receivedAt, sentAt }), undefined, NOW);
    expect(row.receivedAt).toBe(Date.parse(received));
    expect(row.sentAt).toBe(Date.parse(sent));
  });

  it("logs a coerced received time", () => {
    const warned: string[] = [];
    setLogSink((level, _, message) => level === "warn" && warned.push(message));
    emailToRow(email({ receivedAt: BAD }), undefined, NOW);
    expect(warned).toEqual([
      "[emailToRow] non-finite receivedAt for acc/m1 — coerced (missing/garbled Date header)",
    ]);
  });

  it("whittles a delivered body into the stripped text and the preview", () => {
    const body = `${"word ".repeat(60)}\n\nOn Monday Ann wrote:\n> quoted`;
    const row = emailToRow(email({ bodyText: body, preview: "from the server" }), undefined, NOW);
    expect(row.bodyTextStripped).toBe("word ".repeat(60).trim());
    expect(row.preview).toHaveLength(200);
    expect(row.preview.endsWith("…")).toBe(true);
  });

  it("keeps the adapter's preview without a body", () => {
    const row = emailToRow(stubOf(email({ preview: "from the server" })), undefined, NOW);
    expect(row).toMatchObject({ preview: "from the server", bodyTextStripped: null });
  });

  it("maps addresses, marks, counts and never carries a local change marker", () => {
    const row = emailToRow(
      email({
        from: { email: "ann@example.org", name: "Ann" },
        to: [{ email: "me@example.org" }],
        isStarred: true,
        messageId: "",
        attachmentCount: null,
        attachments: [
          { id: "a", filename: "f", contentType: "text/plain", size: 1, inline: false },
        ] as Email["attachments"],
        snoozedUntil: new Date(5),
      }),
      { accountEmail: "me@example.org", contactEmails: new Set(["ann@example.org"]) },
      NOW,
    );
    expect(row).toMatchObject({
      from: { address: "ann@example.org", displayName: "Ann" },
      to: [{ address: "me@example.org", displayName: null }],
      messageId: null,
      attachmentCount: 1,
      snoozedUntil: 5,
      notability: 15,
      localIntentId: null,
      bodyHydrated: false,
      lastSyncedAt: NOW,
    });
    expect(emailToRow(email({}), undefined, NOW).notability).toBeNull();
  });
});
