import { useState } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";

import { emptyRows, sortedKey } from "./mailRows";
import { readState, useDbQuery } from "./useDbQuery";

export const DEFAULT_MAILBOX_LIMIT = 200;
export const CROSS_ACCOUNT_LIMIT = 500;
export const CROSS_ACCOUNT = "__cross_account__";
export const THREAD_IDS = "__thread_ids__";

const EMPTY_MAILBOX_ROWS: readonly MailboxRow[] = Object.freeze([]);

/** The time fixed when the hook mounts, so a mounted list's key does not move every render. */
function useMountTime(): number {
  return useState(() => Date.now())[0];
}

const open = () => hasDatabase();

export function useEmailsForMailbox(
  accountId: string | null,
  mailboxId: string | null,
  opts: { limit?: number; beforeReceivedAt?: number; beforeEmailId?: string; enabled?: boolean } = {},
) {
  const limit = opts.limit ?? DEFAULT_MAILBOX_LIMIT;
  const enabled = (opts.enabled ?? true) && !!accountId && !!mailboxId && open();
  const query = useDbQuery(
    [
      "emails",
      accountId ?? "",
      mailboxId ?? "",
      limit,
      opts.beforeReceivedAt ?? null,
      opts.beforeEmailId ?? null,
    ],
    () =>
      getDatabase().emails.listByMailbox(accountId ?? "", mailboxId ?? "", {
        limit,
        ...(opts.beforeReceivedAt !== undefined ? { beforeReceivedAt: opts.beforeReceivedAt } : {}),
        ...(opts.beforeEmailId !== undefined ? { beforeEmailId: opts.beforeEmailId } : {}),
      }),
    { enabled },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

export function useMailboxRow(
  accountId: string | null,
  mailboxId: string | null,
): MailboxRow | null | undefined {
  const enabled = !!accountId && !!mailboxId && open();
  const query = useDbQuery(
    ["mailboxes", accountId ?? "", mailboxId ?? ""],
    () => getDatabase().mailboxes.get(accountId ?? "", mailboxId ?? ""),
    { enabled },
  );
  return query.data;
}

export function useMailboxesForAccount(accountId: string | null) {
  const enabled = !!accountId && open();
  const query = useDbQuery(
    ["mailboxes", accountId ?? ""],
    () => getDatabase().mailboxes.listForAccount(accountId ?? ""),
    {
      enabled,
    },
  );
  return { ...readState(query), mailboxes: query.data ?? EMPTY_MAILBOX_ROWS };
}

export function useEmailRow(accountId: string | null, emailId: string | null): EmailRow | null | undefined {
  const enabled = !!accountId && !!emailId && open();
  const query = useDbQuery(
    ["emails", accountId ?? "", emailId ?? ""],
    () => getDatabase().emails.get(accountId ?? "", emailId ?? ""),
    { enabled },
  );
  return query.data;
}

export function useSnoozedEmailsAcrossAccounts(
  opts: { limit?: number; beforeSnoozedUntilMs?: number; beforeEmailId?: string; enabled?: boolean } = {},
) {
  const now = useMountTime();
  const limit = opts.limit ?? CROSS_ACCOUNT_LIMIT;
  const query = useDbQuery(
    [
      "emails",
      CROSS_ACCOUNT,
      "snoozed",
      now,
      limit,
      opts.beforeSnoozedUntilMs ?? null,
      opts.beforeEmailId ?? null,
    ],
    () =>
      getDatabase().emails.listSnoozedAcrossAccounts({
        nowMs: now,
        limit,
        ...(opts.beforeSnoozedUntilMs !== undefined
          ? { beforeSnoozedUntilMs: opts.beforeSnoozedUntilMs }
          : {}),
        ...(opts.beforeEmailId !== undefined ? { beforeEmailId: opts.beforeEmailId } : {}),
      }),
    { enabled: (opts.enabled ?? true) && open() },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

interface CrossAccountCursor {
  limit?: number;
  beforeReceivedAtMs?: number;
  beforeEmailId?: string;
  enabled?: boolean;
}

function cursorOf(opts: CrossAccountCursor) {
  return {
    limit: opts.limit ?? CROSS_ACCOUNT_LIMIT,
    ...(opts.beforeReceivedAtMs !== undefined ? { beforeReceivedAtMs: opts.beforeReceivedAtMs } : {}),
    ...(opts.beforeEmailId !== undefined ? { beforeEmailId: opts.beforeEmailId } : {}),
  };
}

export function useStarredEmailsAcrossAccounts(
  opts: CrossAccountCursor & { roles?: readonly string[] } = {},
) {
  const cursor = cursorOf(opts);
  const roles = opts.roles ?? [];
  const query = useDbQuery(
    [
      "emails",
      CROSS_ACCOUNT,
      "starred",
      sortedKey(roles),
      cursor.limit,
      opts.beforeReceivedAtMs ?? null,
      opts.beforeEmailId ?? null,
    ],
    () => getDatabase().emails.listStarredAcrossAccounts({ roles, ...cursor }),
    { enabled: (opts.enabled ?? true) && open() },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

export function useEmailsByRoleAcrossAccounts(
  role: string | null,
  opts: CrossAccountCursor & { accountIds?: readonly string[] } = {},
) {
  const cursor = cursorOf(opts);
  const accountIds = opts.accountIds ?? [];
  const query = useDbQuery(
    [
      "emails",
      CROSS_ACCOUNT,
      "role",
      role ?? "",
      sortedKey(accountIds),
      cursor.limit,
      opts.beforeReceivedAtMs ?? null,
      opts.beforeEmailId ?? null,
    ],
    () =>
      getDatabase().emails.listByRoleAcrossAccounts({
        role: role ?? "",
        ...(accountIds.length > 0 ? { accountIds } : {}),
        ...cursor,
      }),
    { enabled: (opts.enabled ?? true) && !!role && open() },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

export function useEmailsByThreadIds(
  accountId: string | null,
  threadIds: readonly string[],
  opts: { limit?: number } = {},
) {
  const limit = opts.limit ?? CROSS_ACCOUNT_LIMIT;
  const query = useDbQuery(
    ["emails", accountId ?? "", THREAD_IDS, sortedKey(threadIds), limit],
    () => getDatabase().emails.listByThreadIds({ accountId: accountId ?? "", threadIds, limit }),
    { enabled: !!accountId && threadIds.length > 0 && open() },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

export function useFlaggedThreadsAcrossAccounts(
  flag: "replyLater" | "pinned",
  opts: { limit?: number } = {},
) {
  const now = useMountTime();
  const limit = opts.limit ?? CROSS_ACCOUNT_LIMIT;
  const query = useDbQuery(
    ["emails", CROSS_ACCOUNT, "flagged", flag, now, limit],
    () => getDatabase().emails.listFlaggedAcrossAccounts({ flag, nowMs: now, limit }),
    { enabled: open() },
  );
  return { ...readState(query), rows: query.data ?? emptyRows() };
}

/** How many threads carry the flag, however many the list above reads. */
export function useFlaggedThreadCountAcrossAccounts(flag: "replyLater" | "pinned") {
  const now = useMountTime();
  const query = useDbQuery(
    ["emails", CROSS_ACCOUNT, "flaggedCount", flag, now],
    () => getDatabase().emails.countFlaggedThreadsAcrossAccounts({ flag, nowMs: now }),
    { enabled: open() },
  );
  return { ...readState(query), count: query.data };
}
