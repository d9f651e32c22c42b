import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import { shouldShowSenderAvatarsScopeBanner } from "../../lib/senderAvatars/userAvatar";
import { useAuthStore } from "../../stores/authStore";
import { useInboxStore } from "../../stores/inboxStore";
import { BannerDismiss, BannerShell, useBannerButtonStyle } from "./BannerShell";
import { scopeBannerAccount, shouldShowContactWriteBanner } from "./bannerRules";

export interface ScopeBannerProps {
  account: Pick<StoredAccount, "id" | "email">;
  onDismiss: () => void;
  onEnable: () => void;
}

/** An invitation to sign in again so the provider grants one more scope. */
function ScopeBanner({
  lead,
  label,
  account,
  onDismiss,
  onEnable,
}: ScopeBannerProps & { lead: string; label: string }) {
  const primary = useBannerButtonStyle(true);
  const secondary = useBannerButtonStyle();
  return (
    <BannerShell tone="accent" label={label}>
      <span style={{ flex: 1, minWidth: 0, overflowWrap: "anywhere" }}>
        {lead} <span style={{ fontWeight: 500 }}>{account.email}</span>.
      </span>
      <button type="button" style={primary} onClick={onEnable}>
        Enable
      </button>
      <button type="button" style={secondary} onClick={onDismiss}>
        Not now
      </button>
      <BannerDismiss onPress={onDismiss} />
    </BannerShell>
  );
}

export function EnableContactWriteBanner(props: ScopeBannerProps) {
  return <ScopeBanner {...props} lead="Enable contact editing for" label="Enable contact editing" />;
}

export function EnableSenderAvatarsBanner(props: ScopeBannerProps) {
  return <ScopeBanner {...props} lead="Enable sender photos for" label="Enable sender photos" />;
}

/** A new sign-in is what grants the wider scope. */
const reconnect = (accountId: string) => useInboxStore.getState().startReconnect(accountId);

/** Google accounts that cannot edit contacts yet, until enabled or dismissed for good. */
export function EnableContactWriteBannerHost() {
  const dismissed = useAuthStore((state) => state.contactWriteBannerDismissed);
  const entry = useInboxStore((state) =>
    scopeBannerAccount(state.accounts, (account) => shouldShowContactWriteBanner(account, dismissed)),
  );
  if (!entry) return null;
  const { id } = entry.account;
  return (
    <EnableContactWriteBanner
      account={entry.account}
      onEnable={() => reconnect(id)}
      onDismiss={() => useAuthStore.getState().dismissContactWriteBanner(id)}
    />
  );
}

/** Google accounts that cannot look up photos of people outside their contacts, likewise. */
export function EnableSenderAvatarsBannerHost() {
  const dismissed = useAuthStore((state) => state.senderAvatarsScopeBannerDismissed);
  const entry = useInboxStore((state) =>
    scopeBannerAccount(state.accounts, (account) => shouldShowSenderAvatarsScopeBanner(account, dismissed)),
  );
  if (!entry) return null;
  const { id } = entry.account;
  return (
    <EnableSenderAvatarsBanner
      account={entry.account}
      onEnable={() => reconnect(id)}
      onDismiss={() => useAuthStore.getState().dismissSenderAvatarsScopeBanner(id)}
    />
  );
}
