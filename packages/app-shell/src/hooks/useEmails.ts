import { useEffect, useMemo } from "react";

import type { Email } from "@corvanta/core/models/email";
import type { EmailRow } from "@corvanta/core/models/emailRow";
import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";

import {
  filterRowsToScope,
  isUnifiedViewId,
  parseUnifiedView,
  unifiedScopeIds,
  viewRole,
} from "../lib/unifiedViews";
import { useInboxStore } from "../stores/inboxStore";
import { emailRowToEmail, emptyEmails } from "./mailRows";
import { fillRoleFolder, scheduleSentFill } from "./roleFolderFill";
import { useAccountIds } from "./useAccountIds";
import { useMailboxMap } from "./useMailboxMap";
import {
  DEFAULT_MAILBOX_LIMIT,
  useEmailsByRoleAcrossAccounts,
  useEmailsForMailbox,
  useSnoozedEmailsAcrossAccounts,
  useStarredEmailsAcrossAccounts,
} from "./useMailReads";

export const UNIFIED_RESULT_LIMIT = 200;
export const RECONNECT_NEEDED = "Account needs to be reconnected.";

const LISTED_ROLES = new Set(["inbox", "sent", "drafts", "archive", "trash", "spam", "starred"]);
const FAVORITE_ROLES = ["inbox", "archive", "sent"] as const;

export interface UseEmailsResult {
  emails: readonly Email[];
  loading: boolean;
  error: string | null;
  isInboxView: boolean;
}

const NOTHING: UseEmailsResult = Object.freeze({
  emails: emptyEmails(),
  loading: false,
  error: null,
  isInboxView: false,
});
const WAITING: UseEmailsResult = Object.freeze({
  emails: emptyEmails(),
  loading: true,
  error: null,
  isInboxView: false,
});

const busy = (status: AccountSyncStatus | undefined) =>
  status?.state === "bootstrapping" || status?.state === "syncing";

function failureText(status: AccountSyncStatus | undefined): string | null {
  if (status?.state !== "error" && status?.state !== "auth_required") return null;
  return status.lastError ?? RECONNECT_NEEDED;
}

// The read cache keeps the object of every row a refetch found unchanged; each keeps its message
// object too, so one changed message changes one object of a folder's list, not all of them.
const emailsByRow = new WeakMap<EmailRow, Email>();

function emailOf(row: EmailRow): Email {
  let email = emailsByRow.get(row);
  if (!email) emailsByRow.set(row, (email = emailRowToEmail(row)));
  return email;
}

function useConverted(rows: readonly EmailRow[]): readonly Email[] {
  return useMemo(() => (rows.length === 0 ? emptyEmails() : rows.map(emailOf)), [rows]);
}

/** The messages of the focused mailbox or cross-account view, from the local store. */
export function useEmails(): UseEmailsResult {
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const owner = useInboxStore((s) => s.focusedAccountIdOfMailbox);
  const excluded = useInboxStore((s) => s.unifiedExcludedAccountIds);
  const statuses = useInboxStore((s) => s.syncStatusByAccount);
  const accountIds = useAccountIds();
  const { map } = useMailboxMap(accountIds);

  const isView = isUnifiedViewId(focusedId);
  const view = parseUnifiedView(focusedId);
  const role = viewRole(view);
  const scope = useMemo(() => unifiedScopeIds(accountIds, excluded), [accountIds, excluded]);
  const mailbox =
    !isView && focusedId && owner ? (map.get(owner)?.find((m) => m.id === focusedId) ?? null) : null;

  const roleRead = isView && role !== null && LISTED_ROLES.has(role) ? role : null;
  const mailboxRows = useEmailsForMailbox(owner, focusedId, {
    enabled: mailbox !== null,
    limit: DEFAULT_MAILBOX_LIMIT,
  });
  const snoozed = useSnoozedEmailsAcrossAccounts({
    enabled: view === "snoozed",
    limit: UNIFIED_RESULT_LIMIT,
  });
  const starred = useStarredEmailsAcrossAccounts({
    enabled: view === "favorites",
    roles: FAVORITE_ROLES,
    limit: UNIFIED_RESULT_LIMIT,
  });
  const byRole = useEmailsByRoleAcrossAccounts(roleRead, {
    enabled: roleRead !== null,
    limit: UNIFIED_RESULT_LIMIT,
    accountIds: scope.length < accountIds.length ? scope : [],
  });

  const viewRows = useMemo(() => {
    if (view === "snoozed") return filterRowsToScope(snoozed.rows, scope);
    if (view === "favorites") return filterRowsToScope(starred.rows, scope);
    return byRole.rows;
  }, [view, snoozed.rows, starred.rows, byRole.rows, scope]);
  const mailboxEmails = useConverted(mailboxRows.rows);
  const viewEmails = useConverted(viewRows);

  useRoleFolderFills(isView ? role : null, mailbox, map);

  if (!focusedId) return NOTHING;
  if (!isView) {
    if (!mailbox || !owner) return WAITING;
    const empty = mailboxEmails.length === 0;
    const status = statuses.get(owner);
    return {
      emails: mailboxEmails,
      loading: empty && busy(status),
      error: empty ? failureText(status) : null,
      isInboxView: mailbox.role === "inbox",
    };
  }
  if (view === "calendar" || (view !== "snoozed" && view !== "favorites" && roleRead === null))
    return NOTHING;
  const empty = viewEmails.length === 0;
  const failing = empty
    ? scope.map((id) => failureText(statuses.get(id))).find((text) => text !== null)
    : null;
  return {
    emails: viewEmails,
    loading: empty && scope.some((id) => busy(statuses.get(id))),
    error: failing ?? null,
    isInboxView: view === "all-inboxes",
  };
}

/** Folders the first bootstrap skipped are filled when the user first looks at them. */
function useRoleFolderFills(
  viewRoleName: string | null,
  mailbox: { accountId: string; id: string; role: string | null } | null,
  map: ReturnType<typeof useMailboxMap>["map"],
): void {
  const mailboxKey = mailbox ? `${mailbox.accountId}|${mailbox.id}` : null;
  useEffect(() => {
    if (!mailbox) return;
    if (mailbox.role !== "inbox") fillRoleFolder(mailbox.accountId, mailbox.id);
    if (mailbox.role === "sent") return;
    const sent = map.get(mailbox.accountId)?.find((m) => m.role === "sent");
    return sent ? scheduleSentFill(mailbox.accountId, sent.id) : undefined;
    // The mailbox object changes with every read; its identity is the key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [mailboxKey, map]);

  useEffect(() => {
    if (viewRoleName === null) return;
    for (const [accountId, mailboxes] of map) {
      if (viewRoleName !== "inbox") {
        const target = mailboxes.find((m) => m.role === viewRoleName);
        if (target) fillRoleFolder(accountId, target.id);
      }
      if (viewRoleName !== "sent") {
        const sent = mailboxes.find((m) => m.role === "sent");
        // Not cancelled when the focus moves on: the views cover every account.
        if (sent) scheduleSentFill(accountId, sent.id);
      }
    }
  }, [viewRoleName, map]);
}
