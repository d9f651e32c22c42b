import { useEffect, useMemo, useState } from "react";

import { getImageProxyClient } from "@corvanta/core/features/imageProxy/imageProxyClient";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getPlatformFetch } from "@corvanta/core/platform/platformFetch";

import { userAvatarInitials, userPictureUri } from "../lib/senderAvatars/userAvatar";
import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";

/** Google's user-info service, which names the account's profile picture. */
const GOOGLE_USER_INFO = "https://www.googleapis.com/oauth2/v2/userinfo";

/** The profile picture of a Gmail account through its stored access token (never refreshed here); null on any failure. */
async function gmailPicture(account: StoredAccount): Promise<string | null> {
  const response = await getPlatformFetch()(GOOGLE_USER_INFO, {
    headers: { Authorization: `Bearer ${account.tokens.accessToken}` },
  });
  if (!response.ok) return null;
  const { picture } = (await response.json()) as { picture?: unknown };
  return typeof picture === "string" && picture.startsWith("https://")
    ? userPictureUri(picture, getImageProxyClient())
    : null;
}

/** The "me" button: the first usable Gmail account's picture, and the user's initials. */
export function useUserAvatar(): { url: string | null; initials: string } {
  const user = useAuthStore((state) => state.user);
  const entries = useInboxStore((state) => state.accounts);
  const initials = useMemo(
    () =>
      userAvatarInitials(
        user,
        entries.map((entry) => entry.account),
      ),
    [user, entries],
  );
  const gmail = entries.find(
    (entry) => entry.account.provider === "google" && entry.adapter && !entry.needsReconnect && !entry.locked,
  )?.account;
  // The picture found, with the account it belongs to: another account (or none) shows none until its own answer.
  const [found, setFound] = useState<{ account: StoredAccount; url: string | null } | null>(null);
  useEffect(() => {
    if (!gmail) return;
    let live = true;
    void gmailPicture(gmail)
      .catch(() => null)
      .then((url) => {
        if (live) setFound({ account: gmail, url });
      });
    return () => {
      live = false;
    };
  }, [gmail]);
  const url = gmail && found?.account === gmail ? found.url : null;
  return { url, initials };
}
