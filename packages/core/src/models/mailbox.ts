export const MAILBOX_ROLES = ["inbox", "drafts", "sent", "archive", "spam", "trash", "starred"] as const;

export type MailboxRole = (typeof MAILBOX_ROLES)[number];

export interface Mailbox {
  id: string;
  accountId: string;
  name: string;
  /** Null for user folders and labels. */
  role: MailboxRole | null;
  /** As the server reports them; never derived from cached messages. */
  unreadCount: number;
  totalCount: number;
  parentId: string | null;
  /** Provider-specific JSON kept verbatim with the mailbox row. */
  providerData?: unknown;
}

const ROLE_ALIASES: Readonly<Record<string, MailboxRole>> = { junk: "spam" };

function isMailboxRole(value: string): value is MailboxRole {
  return (MAILBOX_ROLES as readonly string[]).includes(value);
}

/** A provider's role name as ours; a role without an equivalent is no role. */
export function toMailboxRole(providerRole: string | null | undefined): MailboxRole | null {
  const role = providerRole?.trim().toLowerCase() ?? "";
  if (isMailboxRole(role)) return role;
  return ROLE_ALIASES[role] ?? null;
}
