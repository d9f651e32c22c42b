import { insertIntoLists, invalidateMailboxes, removeFromLists } from "./cachePrediction";
import { withCountShift } from "./folderCounts";
import type { ModifyLabelsIntent } from "./intents";
import {
  addMembership,
  emailSnapshot,
  membershipSnapshot,
  plural,
  readEmailRowOrThrow,
  readMemberships,
  removeMembership,
  stampLatch,
} from "./mailRows";
import type { Mutation } from "./mutation";
import type { MutationTx, RowSnapshot } from "./mutationStore";
import { enqueuePendingOp } from "./remoteWork";

/** Providers whose labels are folders without a role, mirrored into `categories` as paths. */
const LABEL_PATH_PROVIDERS = new Set(["fastmail", "jmap"]);

interface FolderNode {
  id: string;
  name: string;
  role: string | null;
  parent_id: string | null;
}

/** "Parent/Child" paths of the account's folders, by id. */
async function labelPaths(
  tx: MutationTx,
  accountId: string,
): Promise<Map<string, { path: string; role: string | null }>> {
  const folders = await tx.query<FolderNode>(
    "SELECT id, name, role, parent_id FROM mailboxes WHERE account_id = ?",
    [accountId],
  );
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const pathOf = (folder: FolderNode): string => {
    const names: string[] = [];
    const seen = new Set<string>();
    for (let at: FolderNode | undefined = folder; at && !seen.has(at.id); at = byId.get(at.parent_id ?? "")) {
      seen.add(at.id);
      names.unshift(at.name);
    }
    return names.join("/");
  };
  return new Map(folders.map((folder) => [folder.id, { path: pathOf(folder), role: folder.role }]));
}

function describeEdit(intent: ModifyLabelsIntent): string {
  const parts = [
    intent.addMailboxIds.length > 0 ? `add ${intent.addMailboxIds.length}` : null,
    intent.removeMailboxIds.length > 0 ? `remove ${intent.removeMailboxIds.length}` : null,
  ].filter((part) => part !== null);
  return `Edit labels (${parts.join(", ")}) on ${intent.emailIds.length} ${plural(intent.emailIds.length)}`;
}

export const ModifyLabelsMutation: Mutation<ModifyLabelsIntent> = {
  kind: "modify_memberships",
  describe: describeEdit,
  predictCache(intent, qc) {
    removeFromLists(qc, intent.accountId, intent.removeMailboxIds, intent.emailIds);
    for (const mailboxId of intent.addMailboxIds) {
      for (const emailId of intent.emailIds) insertIntoLists(qc, intent.accountId, mailboxId, emailId);
    }
    invalidateMailboxes(qc, intent.accountId);
  },
  async applyLocal(intent, tx, { journalId, now }) {
    const { accountId } = intent;
    const [account] = await tx.query<{ provider: string }>("SELECT provider FROM accounts WHERE id = ?", [
      accountId,
    ]);
    const paths = LABEL_PATH_PROVIDERS.has(account?.provider ?? "") ? await labelPaths(tx, accountId) : null;
    const rowSnapshots: RowSnapshot[] = [];
    await withCountShift(tx, accountId, intent.emailIds, async () => {
      for (const emailId of new Set(intent.emailIds)) {
        const row = await readEmailRowOrThrow(tx, "ModifyLabelsMutation", accountId, emailId);
        const current = new Set(await readMemberships(tx, accountId, emailId));
        for (const mailboxId of new Set(intent.removeMailboxIds)) {
          if (!current.has(mailboxId)) continue;
          await removeMembership(tx, accountId, emailId, mailboxId);
          current.delete(mailboxId);
          rowSnapshots.push(membershipSnapshot(accountId, emailId, mailboxId, true));
        }
        for (const mailboxId of new Set(intent.addMailboxIds)) {
          if (current.has(mailboxId)) continue;
          await addMembership(tx, accountId, emailId, mailboxId, now);
          current.add(mailboxId);
          rowSnapshots.push(membershipSnapshot(accountId, emailId, mailboxId, false));
        }
        await stampLatch(tx, accountId, emailId, journalId);
        if (paths) {
          const categories = [...current]
            .map((id) => paths.get(id))
            .filter((label) => label !== undefined && label.role === null)
            .map((label) => label?.path ?? "")
            .sort();
          await tx.exec("UPDATE emails SET categories = ? WHERE account_id = ? AND id = ?", [
            JSON.stringify(categories),
            accountId,
            emailId,
          ]);
        }
        rowSnapshots.push(emailSnapshot(accountId, emailId, row));
      }
    });
    return { rowSnapshots };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "modify_memberships",
      payload: {
        emailIds: [...intent.emailIds],
        add: [...intent.addMailboxIds],
        remove: [...intent.removeMailboxIds],
      },
    }),
  recentMembershipMoveIds: (intent) => intent.emailIds,
};
