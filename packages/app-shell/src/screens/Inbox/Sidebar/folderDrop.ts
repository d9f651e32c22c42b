import type { Mailbox } from "@corvanta/core/models/mailbox";

import { ACCOUNT_ROOT_PREFIX } from "../../../lib/dropRules";
import type { FolderRowHit } from "../../../lib/folderRowRegistry";

/** What releasing a dragged folder does: nothing, move it to the top level, or into a folder. */
export type FolderDropOutcome =
  { kind: "cancel" } | { kind: "topLevel" } | { kind: "into"; parentId: string };

/**
 * The drop of `dragged` on the row under the pointer (or the last hovered
 * row). A folder that already sits at the top level stays put when the drop
 * would only put it there again, and a folder never moves into another
 * account's tree.
 */
export function folderDropOutcome(
  dragged: Pick<Mailbox, "id" | "accountId" | "parentId">,
  target: FolderRowHit | null,
  mailboxes: readonly Pick<Mailbox, "id" | "accountId" | "role">[],
): FolderDropOutcome {
  const isTopLevel =
    dragged.parentId === null ||
    !mailboxes.some((m) => m.accountId === dragged.accountId && m.id === dragged.parentId);
  const toTop: FolderDropOutcome = isTopLevel ? { kind: "cancel" } : { kind: "topLevel" };
  if (!target) return toTop;
  if (target.accountId !== undefined && target.accountId !== dragged.accountId) return { kind: "cancel" };
  if (target.mailboxId === dragged.id) return { kind: "cancel" };
  if (target.mailboxId.startsWith(ACCOUNT_ROOT_PREFIX)) return toTop;
  const row = mailboxes.find((m) => m.id === target.mailboxId && m.accountId === dragged.accountId);
  if (row && row.role === null) return { kind: "into", parentId: row.id };
  return toTop;
}
