import { isCalendarRsvpReplyEmail } from "@corvanta/core/mail/calendarReply";
import type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";

/** What the thread rules read of a member; the stored envelope carries it all. */
export type ThreadMember = Pick<
  EmailRow,
  | "id"
  | "accountId"
  | "threadId"
  | "from"
  | "to"
  | "cc"
  | "subject"
  | "preview"
  | "receivedAt"
  | "isRead"
  | "isStarred"
  | "isDraft"
  | "inReplyTo"
  | "attachmentCount"
>;

export interface MembersInput<T extends ThreadMember> {
  rows: readonly T[];
  /** Mailbox ids of each member; null while they are still loading. */
  memberships: ReadonlyMap<string, readonly string[]> | null;
  trashMailboxId: string | null;
  viewingTrash: boolean;
}

/** Oldest first, then by id. */
export function compareMembers(a: ThreadMember, b: ThreadMember): number {
  if (a.receivedAt !== b.receivedAt) return a.receivedAt - b.receivedAt;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

const isAutomaticReply = (row: ThreadMember): boolean =>
  isCalendarRsvpReplyEmail({
    subject: row.subject,
    attachments: [],
    bodyText: "",
    bodyHtml: "",
    preview: row.preview,
    attachmentCount: row.attachmentCount ?? null,
  });

/**
 * The thread's members as the view shows them: trashed copies left out while
 * the user is elsewhere (unless nothing else is left), automatic calendar
 * replies left out, oldest first. The latest is the last.
 */
export function threadMembers<T extends ThreadMember>(input: MembersInput<T>): T[] {
  let rows = [...input.rows];
  const { memberships, trashMailboxId } = input;
  if (trashMailboxId && !input.viewingTrash && memberships) {
    const outside = rows.filter((row) => !(memberships.get(row.id) ?? []).includes(trashMailboxId));
    if (outside.length > 0) rows = outside;
  }
  return rows.filter((row) => !isAutomaticReply(row)).sort(compareMembers);
}

/** The latest, every unread message and the one the pane was opened on. */
export function initiallyExpanded(members: readonly ThreadMember[], openedId: string | null): Set<string> {
  const expanded = new Set<string>();
  const latest = members[members.length - 1];
  if (latest) expanded.add(latest.id);
  for (const member of members) if (!member.isRead) expanded.add(member.id);
  if (openedId && members.some((member) => member.id === openedId)) expanded.add(openedId);
  return expanded;
}

export type ThreadViewItem<T> =
  | { kind: "message"; email: T; index: number; mode: "expanded" | "collapsed" }
  | { kind: "more"; hidden: number };

/** A leading run of collapsed messages this long is folded behind a link. */
const FOLD_RUN = 4;
const FOLD_KEEP = 2;

/** The cards in order, with the leading collapsed run folded to its first two and a link. */
export function threadViewItems<T extends ThreadMember>(
  members: readonly T[],
  expanded: ReadonlySet<string>,
  revealed: boolean,
): ThreadViewItem<T>[] {
  const items: ThreadViewItem<T>[] = members.map((email, index) => ({
    kind: "message",
    email,
    index,
    mode: expanded.has(email.id) ? "expanded" : "collapsed",
  }));
  if (revealed) return items;
  let run = 0;
  while (run < members.length && !expanded.has(members[run]?.id ?? "")) run++;
  if (run < FOLD_RUN) return items;
  return [...items.slice(0, FOLD_KEEP), { kind: "more", hidden: run - FOLD_KEEP }, ...items.slice(run)];
}

export const showMoreText = (hidden: number): string =>
  `Show ${hidden} more ${hidden === 1 ? "message" : "messages"}`;

const counted = (n: number, noun: string): string => `${n} ${noun}${n === 1 ? "" : "s"}`;

/** "N messages · M unread · P participants"; none for a single message. */
export function threadSummaryLine(members: readonly ThreadMember[]): string | null {
  if (members.length <= 1) return null;
  const people = new Set<string>();
  const add = (address: AddressRow) => {
    const key = address.address.trim().toLowerCase();
    if (key) people.add(key);
  };
  for (const member of members) [member.from, ...member.to, ...member.cc].forEach(add);
  const unread = members.filter((member) => !member.isRead).length;
  return [
    counted(members.length, "message"),
    ...(unread > 0 ? [`${unread} unread`] : []),
    counted(people.size, "participant"),
  ].join(" · ");
}

const PREVIEW_LIMIT = 100;

/** At most 100 characters: the first 99, trailing blanks trimmed, then "…". */
export function truncatePreview(text: string): string {
  if (text.length <= PREVIEW_LIMIT) return text;
  return `${text.slice(0, PREVIEW_LIMIT - 1).trimEnd()}…`;
}

const FORWARD_SUBJECT = /^\s*fwd?:/i;

export interface MessageIcons {
  replied: boolean;
  forwarded: boolean;
  attachment: boolean;
  starred: boolean;
}

export function messageIcons(
  email: Pick<ThreadMember, "inReplyTo" | "subject" | "isStarred">,
  hasAttachment: boolean,
): MessageIcons {
  return {
    replied: !!email.inReplyTo,
    forwarded: FORWARD_SUBJECT.test(email.subject),
    attachment: hasAttachment,
    starred: email.isStarred,
  };
}

const ICON_WORDS: [keyof MessageIcons, string][] = [
  ["replied", "replied"],
  ["forwarded", "forwarded"],
  ["attachment", "has attachment"],
  ["starred", "starred"],
];

/** "unread, Ann, Mar 3, The snippet, replied, starred". */
export function collapsedCardLabel(input: {
  unread: boolean;
  sender: string;
  date: string;
  snippet: string;
  icons: MessageIcons;
}): string {
  const words = ICON_WORDS.filter(([key]) => input.icons[key]).map(([, word]) => word);
  // A message whose preview is not known yet has no snippet part rather than an empty one.
  const parts = [input.sender, input.date, input.snippet, ...words].filter((part) => part !== "");
  return `${input.unread ? "unread, " : ""}${parts.join(", ")}`;
}

/** "Name <address>", or the bare address. */
export function composeAddress(from: AddressRow): string {
  const name = from.displayName?.trim();
  return name ? `${name} <${from.address}>` : from.address;
}
