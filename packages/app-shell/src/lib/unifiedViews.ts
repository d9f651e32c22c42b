import type { MailboxRole } from "@corvanta/core/models/mailbox";

export const VIEW_ID_PREFIX = "__view__";

export const UNIFIED_VIEWS = [
  "all-inboxes",
  "snoozed",
  "drafts",
  "archive",
  "favorites",
  "calendar",
] as const;
export type UnifiedView = (typeof UNIFIED_VIEWS)[number];

export const VIEW_IDS: Readonly<Record<UnifiedView, string>> = Object.fromEntries(
  UNIFIED_VIEWS.map((view) => [view, `${VIEW_ID_PREFIX}${view}`]),
) as Record<UnifiedView, string>;

export const CONTACTS_VIEW = `${VIEW_ID_PREFIX}contacts`;
export const OUTBOX_VIEW = `${VIEW_ID_PREFIX}outbox`;

export function isUnifiedViewId(id: string | null | undefined): id is string {
  return typeof id === "string" && id.startsWith(VIEW_ID_PREFIX);
}

/** The view a focused id names; only the six unified views parse. */
export function parseUnifiedView(id: string | null | undefined): UnifiedView | null {
  if (!isUnifiedViewId(id)) return null;
  const name = id.slice(VIEW_ID_PREFIX.length);
  return (UNIFIED_VIEWS as readonly string[]).includes(name) ? (name as UnifiedView) : null;
}

const VIEW_ROLES: Partial<Record<UnifiedView, MailboxRole>> = {
  "all-inboxes": "inbox",
  drafts: "drafts",
  archive: "archive",
};

/** The mailbox role behind a view; snoozed, favorites and calendar have none. */
export function viewRole(view: UnifiedView | null): MailboxRole | null {
  return view === null ? null : (VIEW_ROLES[view] ?? null);
}

/** The accounts a unified list and badge cover, in the given order. */
export function unifiedScopeIds(mailAccountIds: readonly string[], excluded: ReadonlySet<string>): string[] {
  return mailAccountIds.filter((id) => !excluded.has(id));
}

/** Rows of a cross-account read restricted to the scope. */
export function filterRowsToScope<Row extends { accountId: string }>(
  rows: readonly Row[],
  scopeIds: readonly string[],
): Row[] {
  const scope = new Set(scopeIds);
  return rows.filter((row) => scope.has(row.accountId));
}
