import { ActionFailureBanner } from "./ActionFailureBanner";
import { AuthBanner } from "./AuthBanner";
import { FirstAccountPrompt } from "./FirstAccountPrompt";
import { OfflineBanner } from "./OfflineBanner";
import { hasRemoteAccountFetcher, RemoteAccountAddBanner } from "./RemoteAccountAddBanner";
import { EnableContactWriteBannerHost, EnableSenderAvatarsBannerHost } from "./ScopeBanners";
import { VaultMergeDialog } from "./VaultMergeDialog";

/** The column of banners under the top bar, and the two small cards that float over the window. */
export function BannerStack() {
  return (
    <>
      <div style={{ display: "flex", flexDirection: "column", flexShrink: 0 }}>
        {hasRemoteAccountFetcher() ? <RemoteAccountAddBanner /> : null}
        <AuthBanner />
        <OfflineBanner />
        <EnableContactWriteBannerHost />
        <EnableSenderAvatarsBannerHost />
        <ActionFailureBanner />
      </div>
      <FirstAccountPrompt />
      <VaultMergeDialog />
    </>
  );
}
