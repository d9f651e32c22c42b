export interface UnreadMailbox {
  id: string;
  accountId: string;
  name: string;
  parentId: string | null;
  role: string | null;
}

export interface FindNextUnreadInput {
  currentMailboxId: string | null;
  currentAccountId: string | null;
  mailboxes: readonly UnreadMailbox[];
  /** Unread counts per account, then per mailbox id (ids repeat across accounts). */
  unreadCounts: Readonly<Record<string, Readonly<Record<string, number>>>>;
  skipRoles?: readonly string[];
}

const DEFAULT_SKIPPED = ["trash", "sent", "drafts", "spam"];

const byName = (a: UnreadMailbox, b: UnreadMailbox) => a.name.localeCompare(b.name);

/**
 * The next mailbox with unread mail, searched outward from the current one:
 * its subtree, its siblings' subtrees, the account's other roots, then the
 * other accounts. Null when nothing qualifies.
 */
export function findNextUnread(input: FindNextUnreadInput): { mailboxId: string; accountId: string } | null {
  const skip = new Set(input.skipRoles ?? DEFAULT_SKIPPED);
  const accounts = [...new Set(input.mailboxes.map((m) => m.accountId))];
  const inAccount = (accountId: string) => input.mailboxes.filter((m) => m.accountId === accountId);
  const childrenOf = (accountId: string, parentId: string | null) =>
    inAccount(accountId)
      .filter((m) => (m.parentId ?? null) === parentId)
      .sort(byName);
  const qualifies = (m: UnreadMailbox) =>
    !(m.role && skip.has(m.role)) &&
    (input.unreadCounts[m.accountId]?.[m.id] ?? 0) > 0 &&
    !(m.accountId === input.currentAccountId && m.id === input.currentMailboxId);

  function* subtree(m: UnreadMailbox): Generator<UnreadMailbox> {
    yield m;
    for (const child of childrenOf(m.accountId, m.id)) yield* subtree(child);
  }
  function* roots(accountId: string, except?: string): Generator<UnreadMailbox> {
    for (const root of childrenOf(accountId, null)) if (root.id !== except) yield* subtree(root);
  }
  function* order(): Generator<UnreadMailbox> {
    const current = input.mailboxes.find(
      (m) => m.accountId === input.currentAccountId && m.id === input.currentMailboxId,
    );
    if (current) {
      yield* subtree(current);
      const parent = current.parentId ?? null;
      for (const sibling of childrenOf(current.accountId, parent))
        if (sibling.id !== current.id) yield* subtree(sibling);
      if (parent !== null) {
        let top = current;
        for (let up = current; up.parentId;) {
          const next = inAccount(current.accountId).find((m) => m.id === up.parentId);
          if (!next) break;
          top = up = next;
        }
        yield* roots(current.accountId, top.id);
      }
    }
    // Without a known current mailbox the current account is not searched at all.
    for (const accountId of accounts) if (accountId !== input.currentAccountId) yield* roots(accountId);
  }

  for (const mailbox of order()) {
    if (qualifies(mailbox)) return { mailboxId: mailbox.id, accountId: mailbox.accountId };
  }
  return null;
}
