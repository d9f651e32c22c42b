import type { Address } from "@corvanta/core/models/address";
import { formatDate } from "@corvanta/core/utils/dateFormat";

import type { StatusKind } from "../../../components/statusKinds";
import type { OutboxRow } from "../../../hooks/useOutboxRows";
import { avatarColorFor } from "../../../lib/accountAppearance";

export const NO_RECIPIENT = "(no recipient)";

/** The parts of a stored draft the screen shows; a row's draft is read defensively. */
export interface OutboxDraftView {
  recipient: Address;
  hasRecipient: boolean;
  subject: string;
  bodyText: string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

function firstAddress(list: unknown): Address | null {
  if (!Array.isArray(list)) return null;
  for (const entry of list as unknown[]) {
    const email = text((entry as { email?: unknown } | null)?.email).trim();
    const name = text((entry as { name?: unknown } | null)?.name).trim();
    if (email || name) return name ? { email, name } : { email };
  }
  return null;
}

export function draftView(draft: unknown): OutboxDraftView {
  const record = (draft ?? {}) as Record<string, unknown>;
  const recipient = firstAddress(record.to);
  return {
    recipient: recipient ?? { email: NO_RECIPIENT },
    hasRecipient: recipient !== null,
    subject: text(record.subject),
    bodyText: text(record.bodyText),
  };
}

/** The recipient's name, else the address. */
export const recipientLabel = (view: OutboxDraftView): string => view.recipient.name || view.recipient.email;

/** The round initial: the name's or address's first character, "?" when there is no recipient. */
export function recipientInitial(view: OutboxDraftView): string {
  if (!view.hasRecipient) return "?";
  return (Array.from(recipientLabel(view))[0] ?? "?").toUpperCase();
}

/** Keyed on the address, or on the subject when there is no recipient, so a row keeps its colour. */
export const recipientColor = (view: OutboxDraftView): string =>
  avatarColorFor(view.hasRecipient && view.recipient.email ? view.recipient.email : view.subject);

export const subjectOrPlaceholder = (subject: string): string => subject.trim() || "(no subject)";

export const firstBodyLine = (body: string): string =>
  body
    .split(/\r?\n/)
    .find((line) => line.trim() !== "")
    ?.trim() ?? "";

export const attemptsLabel = (attempts: number): string =>
  attempts > 0 ? `${attempts} ${attempts === 1 ? "attempt" : "attempts"}` : "";

export const messageCountLabel = (count: number): string =>
  `${count} ${count === 1 ? "message" : "messages"}`;

export interface OutboxPill {
  kind: StatusKind;
  label: string;
}

export function outboxPill(status: OutboxRow["status"]): OutboxPill {
  if (status === "failed_hard") return { kind: "error", label: "Failed" };
  if (status === "sending") return { kind: "syncing", label: "Sending" };
  return { kind: "offline", label: "Queued" };
}

/** The selected row: kept while it is listed, else the first row, else none. */
export function effectiveSelection(rows: readonly Pick<OutboxRow, "id">[], selected: number | null) {
  if (rows.length === 0) return null;
  if (selected !== null && rows.some((row) => row.id === selected)) return selected;
  return rows[0]?.id ?? null;
}

export interface ClockOptions {
  now: number;
  hour12: boolean;
  locale?: string;
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** The list's enqueue time: the time today, month and day this year, with the year before that. */
export function listTime(at: number, clock: ClockOptions): string {
  const when = new Date(at);
  const now = new Date(clock.now);
  if (sameDay(when, now))
    return formatDate(when, { hour: "numeric", minute: "2-digit", hour12: clock.hour12 }, clock.locale);
  if (when.getFullYear() === now.getFullYear())
    return formatDate(when, { month: "short", day: "numeric" }, clock.locale);
  return formatDate(when, { month: "short", day: "numeric", year: "numeric" }, clock.locale);
}

export const enqueuedTime = (at: number, clock: Omit<ClockOptions, "now">): string =>
  formatDate(
    at,
    {
      weekday: "short",
      month: "short",
      day: "numeric",
      hour: "numeric",
      minute: "2-digit",
      hour12: clock.hour12,
    },
    clock.locale,
  );

export const attemptTime = (at: number, clock: Omit<ClockOptions, "now">): string =>
  formatDate(
    at,
    { month: "short", day: "numeric", hour: "numeric", minute: "2-digit", hour12: clock.hour12 },
    clock.locale,
  );
