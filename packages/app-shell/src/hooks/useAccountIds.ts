import { useMemo } from "react";

import { useInboxStore } from "../stores/inboxStore";

/** The account ids, as a list whose reference changes only with `accounts`. */
export function useAccountIds(): readonly string[] {
  const accounts = useInboxStore((state) => state.accounts);
  return useMemo(() => accounts.map((entry) => entry.account.id), [accounts]);
}
