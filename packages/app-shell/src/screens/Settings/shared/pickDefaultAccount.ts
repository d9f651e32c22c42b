import type { AlertOptions } from "../../../components/LetterpressAlert";
import { providerLabel } from "./accountLabels";

export interface DefaultAccountChoice {
  id: string;
  email: string;
  provider: string;
}

export interface PickDefaultAccountInput {
  alert: (options: AlertOptions) => void;
  mailAccounts: readonly DefaultAccountChoice[];
  defaultAccountId: string | null;
  setDefaultAccountId: (id: string | null) => void;
}

const mark = (label: string, current: boolean) => (current ? `✓ ${label}` : label);

/** Asks which account a fresh start opens to; nothing happens without a mail account. */
export function pickDefaultAccount({
  alert,
  mailAccounts,
  defaultAccountId,
  setDefaultAccountId,
}: PickDefaultAccountInput): void {
  if (mailAccounts.length === 0) return;
  const chosen = mailAccounts.some((account) => account.id === defaultAccountId) ? defaultAccountId : null;
  alert({
    masthead: "DEFAULT INBOX",
    title: "Open to which account?",
    body: "On a fresh install — and whenever last-active is unavailable — Corvanta opens to this account.",
    buttons: [
      { label: mark("Auto (best mail account)", chosen === null), onPress: () => setDefaultAccountId(null) },
      ...mailAccounts.map((account) => ({
        label: mark(`${account.email} (${providerLabel(account.provider)})`, account.id === chosen),
        onPress: () => setDefaultAccountId(account.id),
      })),
      { label: "Cancel" },
    ],
  });
}
