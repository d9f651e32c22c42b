import type { Mailbox } from "@corvanta/core/models/mailbox";

import { displayBinding } from "../../shortcuts/bindings";
import type { Binding } from "../../shortcuts/bindingTypes";
import { COMMANDS } from "../../shortcuts/commands";
import { dispatch } from "../../shortcuts/dispatcher";
import { resolveEffectiveBindings } from "../../shortcuts/shortcutPresets";
import type { ShortcutOverrides } from "../../shortcuts/bindingTypes";
import type { ConnectedAccount } from "../../stores/inbox/accountTypes";
import type { PaletteEntry } from "./paletteFilter";

export interface PaletteSources {
  accounts: readonly ConnectedAccount[];
  /** Each account's folders in their stored order. */
  mailboxesByAccount: ReadonlyMap<string, readonly Pick<Mailbox, "id" | "name" | "role">[]>;
  preset: string;
  overrides: ShortcutOverrides;
  focus(mailboxId: string, accountId: string): void;
  compose(): void;
  /** Runs a chord as the keyboard would. */
  runBinding?(binding: Binding): void;
}

const accountName = (entry: ConnectedAccount) => entry.account.displayName?.trim() || entry.account.email;

/** Every command, mail account, user folder and "Compose new mail", in that order. */
export function buildPaletteEntries(sources: PaletteSources): PaletteEntry[] {
  const run = sources.runBinding ?? ((binding: Binding) => void dispatch(binding));
  const commands = COMMANDS.map((command): PaletteEntry => {
    const first = resolveEffectiveBindings(command, sources.preset, sources.overrides)[0];
    return {
      key: `cmd:${command.id}`,
      label: command.label,
      ...(command.description ? { hint: command.description } : {}),
      ...(first ? { keystroke: displayBinding(first) } : {}),
      category: "Command",
      invoke: () => {
        if (first) run(first);
      },
    };
  });
  const mailAccounts = sources.accounts.filter((entry) => entry.capabilities.mail !== false);
  const accounts = mailAccounts.map((entry): PaletteEntry => ({
    key: `acct:${entry.account.id}`,
    label: accountName(entry),
    hint: entry.account.email,
    category: "Account",
    invoke: () => {
      const inbox = sources.mailboxesByAccount.get(entry.account.id)?.find((m) => m.role === "inbox");
      if (inbox) sources.focus(inbox.id, entry.account.id);
    },
  }));
  const folders = sources.accounts.flatMap((entry) =>
    (sources.mailboxesByAccount.get(entry.account.id) ?? [])
      .filter((mailbox) => mailbox.role === null)
      .map((mailbox): PaletteEntry => ({
        key: `mb:${entry.account.id}:${mailbox.id}`,
        label: mailbox.name,
        hint: accountName(entry),
        category: "Folder",
        invoke: () => sources.focus(mailbox.id, entry.account.id),
      })),
  );
  const compose: PaletteEntry = {
    key: "verb:compose",
    label: "Compose new mail",
    keystroke: "C",
    category: "Compose",
    invoke: sources.compose,
  };
  return [...commands, ...accounts, ...folders, compose];
}
