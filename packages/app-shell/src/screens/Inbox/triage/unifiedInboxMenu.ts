import { canExcludeFromUnified } from "../../../lib/unifiedInclusion";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import type { ContextMenuEntry, ContextMenuItem, PromptDialogState } from "../../../stores/inbox/uiTypes";

const accountLabel = (entry: ConnectedAccount) => entry.account.displayName?.trim() || entry.account.email;

/** The checkable account rows of the unified inbox menu; none with at most one mail account. */
export function buildUnifiedInboxAccountItems(
  mailAccounts: readonly ConnectedAccount[],
  excluded: ReadonlySet<string>,
  setExcluded: (next: ReadonlySet<string>) => void,
): ContextMenuItem[] {
  if (mailAccounts.length < 2) return [];
  const ids = mailAccounts.map((entry) => entry.account.id);
  return mailAccounts.map((entry) => {
    const id = entry.account.id;
    const included = !excluded.has(id);
    return {
      label: accountLabel(entry),
      checked: included,
      disabled: included && !canExcludeFromUnified(ids, excluded, id),
      onSelect: () => {
        const next = new Set(excluded);
        if (included) next.add(id);
        else next.delete(id);
        setExcluded(next);
      },
    };
  });
}

export interface UnifiedInboxMenuInput {
  mailAccounts: readonly ConnectedAccount[];
  excluded: ReadonlySet<string>;
  setExcluded: (next: ReadonlySet<string>) => void;
  customName: string | undefined;
  setName: (name: string | undefined) => void;
  openPrompt: (prompt: PromptDialogState) => void;
}

/** The unified inbox row's menu, shared by its chevron and the right-click. */
export function buildUnifiedInboxMenuItems(input: UnifiedInboxMenuInput): ContextMenuEntry[] {
  const accounts = buildUnifiedInboxAccountItems(input.mailAccounts, input.excluded, input.setExcluded);
  const entries: ContextMenuEntry[] = accounts.length ? [...accounts, { kind: "separator" }] : [];
  entries.push({
    label: "Rename…",
    onSelect: () =>
      input.openPrompt({
        title: "Rename Unified Inbox",
        label: "Name shown for the Unified Inbox row",
        initialValue: input.customName ?? "",
        submitLabel: "Rename",
        onSubmit: (name) => input.setName(name),
      }),
  });
  if (input.customName) {
    entries.push(
      { kind: "separator" },
      { label: "Reset to default", onSelect: () => input.setName(undefined) },
    );
  }
  return entries;
}
