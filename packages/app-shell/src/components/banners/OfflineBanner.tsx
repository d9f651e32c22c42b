import { useTheme } from "@corvanta/ui/theme";

import { useIsOnline } from "../../hooks/useIsOnline";
import { useHeldFor } from "../../screens/Inbox/Sidebar/useHeldFor";
import { useInboxStore } from "../../stores/inboxStore";
import { BannerShell } from "./BannerShell";
import { OFFLINE_BANNER_DELAY_MS, offlineText } from "./bannerRules";

/** Says the device or some providers are unreachable, once that has lasted a few seconds. */
export function OfflineBanner() {
  const theme = useTheme();
  const online = useIsOnline();
  const offlineAccounts = useInboxStore(
    (state) => [...state.syncStatusByAccount.values()].filter((status) => status.state === "offline").length,
  );
  const text = offlineText(online, offlineAccounts);
  const shown = useHeldFor(text !== null, OFFLINE_BANNER_DELAY_MS);
  if (!shown || !text) return null;
  return (
    <BannerShell tone="neutral" label="Offline">
      <span style={{ fontWeight: theme.typography.weights.semibold }}>{text.headline}</span>
      <span style={{ color: theme.colors.textMuted }}>{text.detail}</span>
    </BannerShell>
  );
}
