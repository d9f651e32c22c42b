import type { Address } from "@corvanta/core/models/address";
import { formatDate } from "@corvanta/core/utils/dateFormat";

/** Avatar colours of senders, set apart from the account colours of the sidebar. */
export const SENDER_PALETTE = [
  "#D16A5A",
  "#5A7CB8",
  "#8E6FB0",
  "#6FA46A",
  "#4A8F82",
  "#B08A4C",
  "#9A5673",
  "#4E6E80",
] as const;

/** A sender's avatar colour: a 31-multiplier string hash of the lower-cased address. */
export function senderColor(address: string): string {
  let hash = 0;
  for (const char of address.toLowerCase()) hash = (hash * 31 + char.charCodeAt(0)) | 0;
  return SENDER_PALETTE[(hash >>> 0) % SENDER_PALETTE.length] ?? SENDER_PALETTE[0];
}

const firstAlnum = (text: string): string => /[A-Za-z0-9]/.exec(text)?.[0] ?? "";

function initialsFromName(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "";
  if (words.length === 1) return firstAlnum(words[0] ?? "");
  return firstAlnum(words[0] ?? "") + firstAlnum(words[words.length - 1] ?? "");
}

function initialsFromAddress(address: string): string {
  const at = address.indexOf("@");
  const local = at >= 0 ? address.slice(0, at) : address;
  const segments = local.split(".").filter(Boolean);
  if (local.includes(".") && segments.length >= 2) {
    const first = firstAlnum(segments[0] ?? "");
    const last = firstAlnum(segments[segments.length - 1] ?? "");
    if (first && last) return first + last;
  }
  return (local.match(/[A-Za-z0-9]/g) ?? []).slice(0, 2).join("");
}

/** One or two upper-cased letters for the avatar fall-back; "?" when nothing qualifies. */
export function senderInitials(sender: Address): string {
  const fromName = sender.name ? initialsFromName(sender.name) : "";
  const initials = fromName || initialsFromAddress(sender.email);
  return initials ? initials.toUpperCase() : "?";
}

const ENTITIES: Record<string, string> = {
  "&nbsp;": " ",
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
};

/**
 * Plain text of a preview that may hold markup. Entities are decoded in a
 * single pass, so "&amp;lt;" shows "&lt;" rather than being decoded twice.
 */
export function sanitizePreview(text: string): string {
  if (text === "") return "";
  if (!text.includes("<")) return text;
  return text
    .replace(/<!--[\s\S]*?(-->|$)/g, "")
    .replace(/<[^>]*>/g, " ")
    .replace(/<[^>]*$/, "")
    .replace(/&(nbsp|amp|lt|gt|quot);/g, (entity) => ENTITIES[entity] ?? entity)
    .replace(/\s+/g, " ")
    .trim();
}

const startOfDay = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();

/** Today the time; the last six days weekday and time; this year month and day; older with the year. */
export function formatRowTimestamp(
  date: Date,
  hour12: boolean,
  now: Date = new Date(),
  locale?: string,
): string {
  // Formatted only where shown: most rows of a long list are older than a week.
  const time = () => formatDate(date, { hour: "numeric", minute: "2-digit", hour12 }, locale);
  const today = startOfDay(now);
  const day = startOfDay(date);
  if (day >= today) return time();
  const sixDaysBefore = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 6).getTime();
  if (day >= sixDaysBefore) return `${formatDate(date, { weekday: "short" }, locale)} ${time()}`;
  if (date.getFullYear() === now.getFullYear())
    return formatDate(date, { month: "short", day: "numeric" }, locale);
  return formatDate(date, { month: "short", day: "numeric", year: "numeric" }, locale);
}

export const formatMessageCount = (count: number): string => `(${count})`;

/** The row's accessible name: read state, sender, subject and time. */
export function messageRowLabel(input: {
  unread: boolean;
  sender: string;
  subject: string;
  time: string;
}): string {
  return [
    input.unread ? "Unread" : "Read",
    `from ${input.sender}`,
    `subject ${input.subject.trim() || "no subject"}`,
    `received ${input.time}`,
  ].join(", ");
}

export const displaySubject = (subject: string): string => subject.trim() || "(no subject)";
export const displaySender = (from: Address): string => from.name?.trim() || from.email;

/**
 * The people of a thread for its avatar stack, first occurrence kept: keyed by
 * lower-cased address, or by lower-cased name when an entry has no address.
 */
export function buildParticipantsList(from: readonly Address[], ...lists: (readonly Address[])[]): Address[] {
  const seen = new Set<string>();
  const people: Address[] = [];
  for (const entry of [from, ...lists].flat()) {
    const email = entry.email.trim();
    const name = entry.name?.trim() ?? "";
    const key = email ? `@${email.toLowerCase()}` : name ? `#${name.toLowerCase()}` : null;
    if (key === null || seen.has(key)) continue;
    seen.add(key);
    people.push(name ? { email, name } : { email });
  }
  return people;
}
