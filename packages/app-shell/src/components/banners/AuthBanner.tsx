import { useState } from "react";

import { useInboxStore } from "../../stores/inboxStore";
import { BannerDismiss, BannerShell, useBannerButtonStyle } from "./BannerShell";
import { authBannerAccount } from "./bannerRules";

const NO_CONTACTS_STATUS: ReadonlyMap<string, string> = new Map();

/** Asks to sign in again to the first account whose server turned its credentials down. */
export function AuthBanner() {
  const [dismissedId, setDismissedId] = useState<string | null>(null);
  const accounts = useInboxStore((state) => state.accounts);
  const status = useInboxStore((state) => state.syncStatusByAccount);
  const button = useBannerButtonStyle(true);
  const entry = authBannerAccount(accounts, status, NO_CONTACTS_STATUS, dismissedId);
  if (!entry) return null;
  const { id, email } = entry.account;
  return (
    <BannerShell tone="warning" label="Reconnect account">
      <span style={{ flex: 1, minWidth: 0, overflowWrap: "anywhere" }}>
        Reconnect <span style={{ fontWeight: 500 }}>{email}</span> to continue syncing.
      </span>
      <button type="button" style={button} onClick={() => useInboxStore.getState().startReconnect(id)}>
        Reconnect
      </button>
      <BannerDismiss onPress={() => setDismissedId(id)} />
    </BannerShell>
  );
}
