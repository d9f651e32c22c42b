import { useEffect, useMemo } from "react";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import { useInboxStore } from "../stores/inboxStore";
import { emptyMailboxes, mailboxRowToMailbox } from "./mailRows";
import { useAccountIds } from "./useAccountIds";
import { useMailboxMap } from "./useMailboxMap";

export interface UseMailboxesResult {
  mailboxes: readonly Mailbox[];
  loading: boolean;
  error: string | null;
}

/** Every account's folders, in account order; focuses the first inbox when nothing is focused. */
export function useMailboxes(): UseMailboxesResult {
  const accountIds = useAccountIds();
  const statuses = useInboxStore((s) => s.syncStatusByAccount);
  const focused = useInboxStore((s) => s.focusedMailboxId);
  const focus = useInboxStore((s) => s.setFocusedMailboxId);
  const { map, isLoading } = useMailboxMap(accountIds, accountIds);

  const mailboxes = useMemo(() => {
    const list = accountIds.flatMap((id) => (map.get(id) ?? []).map(mailboxRowToMailbox));
    return list.length === 0 ? emptyMailboxes() : list;
  }, [accountIds, map]);

  useEffect(() => {
    if (focused !== null) return;
    const inbox = mailboxes.find((m) => m.role === "inbox");
    if (inbox) focus(inbox.id, inbox.accountId);
  }, [focused, mailboxes, focus]);

  const loading =
    isLoading ||
    accountIds.some((id) => (map.get(id)?.length ?? 0) === 0 && statuses.get(id)?.state === "bootstrapping");
  const allFailed =
    mailboxes.length === 0 &&
    accountIds.length > 0 &&
    accountIds.every((id) => statuses.get(id)?.state === "error");
  const error = allFailed
    ? (accountIds.map((id) => statuses.get(id)?.lastError).find((text): text is string => !!text) ?? null)
    : null;
  return { mailboxes, loading, error };
}
