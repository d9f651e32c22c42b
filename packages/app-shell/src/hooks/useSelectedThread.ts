import { useEffect, useMemo, useState } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import type { AttachmentRow } from "@corvanta/database/repositories/attachmentRepo";
import type { EmailBody } from "@corvanta/database/repositories/bodyRepo";
import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";

import { useEmailRow } from "./useMailReads";
import { useDbQuery } from "./useDbQuery";
import { tryGetReconciler } from "../startup/reconcilerRegistry";
import { getSyncEngine, hasSyncEngine } from "../startup/syncEngineRegistry";
import { preloadSelectedRemoteImages } from "../sync/selectedImagePreload";
import { useInboxStore } from "../stores/inboxStore";
import { resolveEmailOwner } from "../stores/inbox/triage/emailOwner";

/** The shown message: its envelope with the body and attachments once they are stored. */
export interface SelectedEmail extends EmailRow {
  body: EmailBody | null;
  attachments: readonly AttachmentRow[];
}

export interface SelectedThread {
  selectedEmail: SelectedEmail | null;
  loading: boolean;
  error: Error | null;
}

/** The account that owns the selected message, looked up again whenever the selection moves. */
export function useSelectedEmailAccount(): string | null {
  const emailId = useInboxStore((state) => state.selectedEmailId);
  const cachedAccount = useInboxStore((state) =>
    state.cachedSelectedEmailContent?.emailId === emailId ? state.cachedSelectedEmailContent.accountId : null,
  );
  const [resolved, setResolved] = useState<{ emailId: string; accountId: string | null } | null>(null);
  useEffect(() => {
    if (!emailId || cachedAccount) return undefined;
    let cancelled = false;
    resolveEmailOwner(useInboxStore.getState(), emailId)
      .then((accountId) => {
        if (!cancelled) setResolved({ emailId, accountId });
      })
      // A failed lookup leaves the pane as it is.
      .catch(() => undefined);
    return () => {
      cancelled = true;
    };
  }, [emailId, cachedAccount]);
  if (!emailId) return null;
  return cachedAccount ?? (resolved?.emailId === emailId ? resolved.accountId : null);
}

/**
 * Tells the reconciler which message is shown, so it projects the stored body
 * into the store, moves that body to the front of the fetch queue, and has
 * its remote images preloaded once it is stored.
 */
export function useSelectedEmailContent(accountId: string | null, emailId: string | null): void {
  useEffect(() => {
    if (!accountId || !emailId || !hasDatabase()) return;
    tryGetReconciler()?.setSelectedEmail(accountId, emailId);
    if (hasSyncEngine()) {
      try {
        getSyncEngine().prioritizeBody(accountId, emailId);
      } catch {
        // Prioritising is an optimisation; the body still arrives in turn.
      }
    }
    void preloadSelectedRemoteImages(accountId, emailId);
  }, [accountId, emailId]);
}

/** The mailboxes holding the message, in membership order, for the folder pill and the spam rule. */
export function useMessageMailboxes(accountId: string | null, emailId: string | null): readonly MailboxRow[] {
  const enabled = !!accountId && !!emailId && hasDatabase();
  const query = useDbQuery(
    ["email_mailboxes", accountId ?? "", emailId ?? ""],
    async () => {
      const db = getDatabase();
      const ids = await db.emailMailboxes.listMembership(accountId ?? "", emailId ?? "");
      const byId = new Map((await db.mailboxes.listForAccount(accountId ?? "")).map((row) => [row.id, row]));
      return ids.flatMap((id) => byId.get(id) ?? []);
    },
    { enabled },
  );
  return query.data ?? NO_MAILBOXES;
}

const NO_MAILBOXES: readonly MailboxRow[] = Object.freeze([]);

/**
 * The selected message as the pane shows it. While a newly selected message
 * has nothing yet, the one shown before stays, marked loading.
 */
export function useSelectedThread(accountId: string | null): SelectedThread {
  const emailId = useInboxStore((state) => state.selectedEmailId);
  const content = useInboxStore((state) => state.cachedSelectedEmailContent);
  const envelope = useEmailRow(accountId, emailId);
  const [previous, setPrevious] = useState<SelectedEmail | null>(null);

  const current = useMemo<SelectedEmail | null>(() => {
    if (!emailId || !envelope) return null;
    const matches = content?.emailId === emailId && content.accountId === envelope.accountId;
    return {
      ...envelope,
      body: matches ? content.body : null,
      attachments: matches ? content.attachments : [],
    };
  }, [emailId, envelope, content]);
  // Remembered during render, so the next selection can keep showing this one while it loads.
  if (!emailId && previous !== null) setPrevious(null);
  else if (current && current !== previous) setPrevious(current);

  const shown = current ?? (emailId ? previous : null);
  return {
    selectedEmail: shown,
    loading: shown !== null && (current === null || current.body === null),
    error: null,
  };
}
