import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Mailbox } from "@corvanta/core/models/mailbox";

/** A user folder can be assigned as a label; starring has its own control. */
export function isAssignableLabelMailbox(mailbox: Pick<Mailbox, "id" | "role">): boolean {
  return mailbox.role === null && mailbox.id !== "STARRED";
}

export function adapterSupportsLabels(adapter: EmailAdapter | null | undefined): boolean {
  return typeof adapter?.modifyMailboxMemberships === "function";
}

export interface LabelDisplay {
  visible: string[];
  overflow: number;
}

/** The first `maxVisible` distinct, non-empty labels and how many more there are. */
export function buildLabelDisplay(labels: readonly string[], maxVisible: number): LabelDisplay {
  if (maxVisible < 1) throw new Error("buildLabelDisplay: maxVisible must be at least 1");
  const distinct = [...new Set(labels.map((label) => label.trim()).filter((label) => label !== ""))];
  return { visible: distinct.slice(0, maxVisible), overflow: Math.max(0, distinct.length - maxVisible) };
}
