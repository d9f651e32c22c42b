// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { OTHER_CONTACTS_SCOPE } from "../../lib/senderAvatars/userAvatar";
import { useAuthStore } from "../../stores/authStore";
import { inboxStoreInitialState, useInboxStore } from "../../stores/inboxStore";
import { storedAccount } from "../../testing/bootstrapFixtures";
import { GOOGLE_CONTACTS_SCOPE } from "./bannerRules";
import { EnableContactWriteBannerHost, EnableSenderAvatarsBannerHost } from "./ScopeBanners";

const dom = reactRootPerTest();
const initialAuth = useAuthStore.getState();
let stored: SettingsObject = {};

function google(id: string, scope: string) {
  const account = storedAccount(id, "google", { email: `${id}.with.a.rather.long.address@example.com` });
  return storedAccount(id, "google", { ...account, tokens: { ...account.tokens, scope } });
}

const region = (name: string) => document.querySelector(`[role="region"][aria-label="${name}"]`);
const press = (banner: Element | null, name: string) =>
  act(() =>
    [...(banner?.querySelectorAll("button") ?? [])]
      .find((b) => b.textContent === name || b.getAttribute("aria-label") === name)
      ?.click(),
  );

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  useAuthStore.setState(initialAuth, true);
  stored = {};
  registerSettingsService({
    loadSettings: async () => structuredClone(stored),
    saveSettings: async (next) => void (stored = structuredClone(next)),
  });
});

const BANNERS = [
  {
    name: "Enable contact editing",
    lead: "Enable contact editing for",
    key: "contactWriteBannerDismissed",
    granted: GOOGLE_CONTACTS_SCOPE,
  },
  {
    name: "Enable sender photos",
    lead: "Enable sender photos for",
    key: "senderAvatarsScopeBannerDismissed",
    granted: OTHER_CONTACTS_SCOPE,
  },
] as const;

describe.each(BANNERS)("the $name banner", ({ name, lead, key, granted }) => {
  function render(...scopes: string[]) {
    const store = useInboxStore.getState();
    store.setAdapter(storedAccount("imap-1"), new FakeEmailAdapter(), { activate: false });
    scopes.forEach((scope, index) =>
      store.setAdapter(google(`g${index}`, scope), new FakeEmailAdapter(), { activate: false }),
    );
    act(() =>
      dom.root.render(
        <>
          <EnableContactWriteBannerHost />
          <EnableSenderAvatarsBannerHost />
        </>,
      ),
    );
  }

  it("names the first Google account without the scope, and Enable signs it in again", () => {
    render(`openid ${granted}`, "openid email");
    expect(region(name)?.textContent).toBe(
      `${lead} g1.with.a.rather.long.address@example.com.EnableNot now✕`,
    );
    press(region(name), "Enable");
    expect(useInboxStore.getState().reconnectingAccountId).toBe("g1");
  });

  it.each(["Not now", "Dismiss"])("%s hides it for that account for good", async (button) => {
    render("openid");
    press(region(name), button);
    expect(region(name)).toBeNull();
    await vi.waitFor(() => expect(stored[key]).toEqual({ g0: true }));
  });

  it("leaves out a locked account and one granted the scope", () => {
    render(granted);
    act(() => {
      useInboxStore.getState().setAdapter(google("g9", ""), new FakeEmailAdapter(), { activate: false });
      useInboxStore.getState().setAccountLocked("g9", true);
    });
    expect(region(name)).toBeNull();
  });
});
