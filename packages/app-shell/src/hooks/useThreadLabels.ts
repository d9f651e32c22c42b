import { useMemo } from "react";

import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";

import { assignableLabels } from "../lib/folderPicker";
import { useDbQuery } from "./useDbQuery";
import { useMailboxesForAccount } from "./useMailReads";

export interface ThreadLabels {
  /** Folders without a role, other than the starred one, by name. */
  assignable: readonly MailboxRow[];
  /** Assignable labels that at least one of the messages carries. */
  memberLabelIds: ReadonlySet<string>;
  /** The carried labels, by name. */
  labels: readonly MailboxRow[];
  /** "Parent/Child" for every folder of the account. */
  pathById: ReadonlyMap<string, string>;
}

function pathsOf(folders: readonly MailboxRow[]): Map<string, string> {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const paths = new Map<string, string>();
  for (const folder of folders) {
    const names: string[] = [];
    const seen = new Set<string>();
    for (let at: MailboxRow | undefined = folder; at && !seen.has(at.id); at = byId.get(at.parentId ?? "")) {
      seen.add(at.id);
      names.unshift(at.name);
    }
    paths.set(folder.id, names.join("/"));
  }
  return paths;
}

/** The labels the messages carry and those the account offers. */
export function useThreadLabels(accountId: string | null, emailIds: readonly string[]): ThreadLabels {
  const { mailboxes } = useMailboxesForAccount(accountId);
  const key = [...emailIds].sort().join(",");
  const memberships = useDbQuery(
    ["email_mailboxes", accountId ?? "", "labels", key],
    async () => {
      const db = getDatabase();
      const lists = await Promise.all(
        key.split(",").map((id) => db.emailMailboxes.listMembership(accountId ?? "", id)),
      );
      return new Set(lists.flat());
    },
    { enabled: !!accountId && key !== "" && hasDatabase() },
  );
  return useMemo(() => {
    const assignable = assignableLabels(mailboxes);
    const held = memberships.data ?? new Set<string>();
    const labels = assignable.filter((row) => held.has(row.id));
    return {
      assignable,
      memberLabelIds: new Set(labels.map((row) => row.id)),
      labels,
      pathById: pathsOf(mailboxes),
    };
  }, [mailboxes, memberships.data]);
}
