import { isViewId } from "../stores/inbox/accountPrefsSlice";
import type { CachedEmailContent } from "../stores/inbox/cacheEquality";
import { useInboxStore } from "../stores/inboxStore";
import { Reconciler, type ReconcilerHandle } from "./reconciler";
import { clearReconciler, registerReconciler, tryGetReconciler } from "./reconcilerRegistry";
import type { ReconcilerProjection, ReconcilerStore } from "./reconcilerStore";
import { wireSyncStatusToStore } from "./syncStatusBridge";

let releaseFocusRelay: (() => void) | null = null;

type ContentBody = CachedEmailContent["body"];
type ContentAttachment = CachedEmailContent["attachments"][number];
/** The mail store as the reconciler reads it; the opened `Database` satisfies it. */
export type StoreReconcilerSource = ReconcilerStore<unknown, ContentBody, ContentAttachment>;

function intoStore(projection: ReconcilerProjection<unknown, ContentBody, ContentAttachment>): void {
  if (projection.kind !== "email_content") return;
  const { accountId, emailId, body, attachments } = projection;
  useInboxStore.getState().setCachedEmailContent({ accountId, emailId, body, attachments: [...attachments] });
}

function relayFocus(reconciler: ReconcilerHandle): () => void {
  const apply = (mailboxId: string | null, accountId: string | null): void => {
    if (mailboxId === null) reconciler.setFocus(null, null);
    else if (isViewId(mailboxId)) reconciler.setFocusedSet(null);
    else if (accountId) reconciler.setFocus(accountId, mailboxId);
    else reconciler.setFocus(null, null);
  };
  let { focusedMailboxId, focusedAccountIdOfMailbox } = useInboxStore.getState();
  apply(focusedMailboxId, focusedAccountIdOfMailbox);
  return useInboxStore.subscribe((state) => {
    if (
      state.focusedMailboxId === focusedMailboxId &&
      state.focusedAccountIdOfMailbox === focusedAccountIdOfMailbox
    )
      return;
    ({ focusedMailboxId, focusedAccountIdOfMailbox } = state);
    apply(focusedMailboxId, focusedAccountIdOfMailbox);
  });
}

/** The page's one reconciler, started over the store and connected to the status bridge. */
export function startReconciler(db: StoreReconcilerSource): ReconcilerHandle {
  const existing = tryGetReconciler();
  if (existing) return existing;
  const reconciler = new Reconciler(db, intoStore);
  registerReconciler(reconciler);
  reconciler.start();
  wireSyncStatusToStore();
  releaseFocusRelay = relayFocus(reconciler);
  return reconciler;
}

export function stopReconciler(): void {
  releaseFocusRelay?.();
  releaseFocusRelay = null;
  tryGetReconciler()?.stop();
  clearReconciler();
}
