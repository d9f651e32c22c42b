import type { Mailbox } from "@corvanta/core/models/mailbox";

/** Folders a message can be moved to: its account's inbox and user folders that do not hold it, by name. */
export function moveTargetCandidates<M extends Pick<Mailbox, "id" | "name" | "role">>(
  mailboxes: readonly M[],
  messageMailboxIds: readonly string[],
): M[] {
  const holding = new Set(messageMailboxIds);
  return mailboxes
    .filter((m) => (m.role === null || m.role === "inbox") && !holding.has(m.id))
    .sort((a, b) => a.name.localeCompare(b.name));
}
