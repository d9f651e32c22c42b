import type { Mailbox } from "@corvanta/core/models/mailbox";

type TreeMailbox = Pick<Mailbox, "id" | "name" | "role" | "parentId">;

export interface MailboxTreeNode<M extends TreeMailbox = Mailbox> {
  mailbox: M;
  /** 0 at the top level. */
  depth: number;
  children: MailboxTreeNode<M>[];
}

const ROLE_RANK: Readonly<Record<string, number>> = {
  inbox: 0,
  drafts: 1,
  sent: 2,
  archive: 3,
  spam: 4,
  trash: 5,
};
const OTHER_RANK = 6;

/** Sibling order: the standard folders first, in their fixed order, then the rest by name. */
export function compareMailboxes(a: TreeMailbox, b: TreeMailbox): number {
  const rank = (m: TreeMailbox) => (m.role ? (ROLE_RANK[m.role] ?? OTHER_RANK) : OTHER_RANK);
  return rank(a) - rank(b) || a.name.localeCompare(b.name);
}

/** The folder forest; a mailbox whose parent is not in the list sits at the top level. */
export function buildMailboxTree<M extends TreeMailbox>(mailboxes: readonly M[]): MailboxTreeNode<M>[] {
  const ids = new Set(mailboxes.map((m) => m.id));
  const childrenOf = new Map<string | null, M[]>();
  for (const mailbox of mailboxes) {
    const parent = mailbox.parentId !== null && ids.has(mailbox.parentId) ? mailbox.parentId : null;
    const siblings = childrenOf.get(parent);
    if (siblings) siblings.push(mailbox);
    else childrenOf.set(parent, [mailbox]);
  }
  const placed = new Set<string>();
  const build = (parent: string | null, depth: number): MailboxTreeNode<M>[] =>
    [...(childrenOf.get(parent) ?? [])].sort(compareMailboxes).flatMap((mailbox) => {
      // A parent cycle in provider data must not recurse forever.
      if (placed.has(mailbox.id)) return [];
      placed.add(mailbox.id);
      return [{ mailbox, depth, children: build(mailbox.id, depth + 1) }];
    });
  return build(null, 0);
}

/** Every node depth-first, parents before their children. */
export function flattenMailboxTree<M extends TreeMailbox>(
  nodes: readonly MailboxTreeNode<M>[],
  descend: (node: MailboxTreeNode<M>) => boolean = () => true,
): MailboxTreeNode<M>[] {
  return nodes.flatMap((node) => [
    node,
    ...(node.children.length > 0 && descend(node) ? flattenMailboxTree(node.children, descend) : []),
  ]);
}

/** The matching rows and every ancestor of a match (the nearest earlier rows of smaller depth), in order. */
export function filterTreeRowsWithAncestors<Row extends { depth: number }>(
  rows: readonly Row[],
  matches: (row: Row) => boolean,
): Row[] {
  const keep = new Set<number>();
  rows.forEach((row, index) => {
    if (!matches(row)) return;
    keep.add(index);
    let depth = row.depth;
    for (let i = index - 1; i >= 0 && depth > 0; i--) {
      const earlier = rows[i];
      if (earlier && earlier.depth < depth) {
        keep.add(i);
        depth = earlier.depth;
      }
    }
  });
  return rows.filter((_, index) => keep.has(index));
}

/** Each mailbox id → its path, names joined with " / ". */
export function mailboxPathById(mailboxes: readonly TreeMailbox[]): Map<string, string> {
  const paths = new Map<string, string>();
  const walk = (nodes: readonly MailboxTreeNode<TreeMailbox>[], prefix: string) => {
    for (const node of nodes) {
      const path = prefix ? `${prefix} / ${node.mailbox.name}` : node.mailbox.name;
      paths.set(node.mailbox.id, path);
      walk(node.children, path);
    }
  };
  walk(buildMailboxTree(mailboxes), "");
  return paths;
}
