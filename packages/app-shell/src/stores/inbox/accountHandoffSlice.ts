import type {
  PendingMailDeepLink,
  PendingMailtoCompose,
  PendingOpenTrackingDeepLink,
  PendingRemoteAccountAdd,
  PendingSharePayload,
  VaultMergeChoice,
  VaultMergePrompt,
} from "./accountTypes";
import type { DevicePlatform } from "./accountPrefsSlice";
import type { InboxSliceCreator } from "./sliceTypes";

/** Vault coordination, the remote-add queue, buffered hand-offs and the account dialog. */
export interface AccountHandoffSlice {
  vaultMergePrompt: VaultMergePrompt | null;
  pendingRemoteAccountAdds: readonly PendingRemoteAccountAdd[];
  approvedRemoteAccountIds: readonly string[];
  pendingShare: PendingSharePayload | null;
  pendingDeepLink: PendingMailDeepLink | null;
  pendingOpenTrackingDeepLink: PendingOpenTrackingDeepLink | null;
  pendingMailtoCompose: PendingMailtoCompose | null;
  accountSettings: { accountId: string } | null;
  setFirstSyncCompleted(flag: boolean): void;
  setDeviceLabel(label: string | null, platform: DevicePlatform | null): void;
  openVaultMergePrompt(prompt: VaultMergePrompt): void;
  resolveVaultMerge(choice: VaultMergeChoice): void;
  addPendingRemoteAccount(entry: PendingRemoteAccountAdd): void;
  acceptPendingRemoteAccount(accountId: string): void;
  declinePendingRemoteAccount(accountId: string): void;
  clearPendingRemoteAccount(accountId: string): void;
  clearDeclinedRemoteAccountIds(): void;
  markRemoteAccountApproved(accountId: string): void;
  consumeRemoteAccountApproval(accountId: string): boolean;
  peekRemoteAccountApproval(accountId: string): boolean;
  unmarkRemoteAccountApproved(accountId: string): void;
  setPendingShare(payload: PendingSharePayload | null): void;
  consumePendingShare(): PendingSharePayload | null;
  setPendingDeepLink(link: PendingMailDeepLink | null): void;
  consumePendingDeepLink(): PendingMailDeepLink | null;
  setPendingOpenTrackingDeepLink(link: PendingOpenTrackingDeepLink | null): void;
  consumePendingOpenTrackingDeepLink(): PendingOpenTrackingDeepLink | null;
  setPendingMailtoCompose(payload: PendingMailtoCompose | null): void;
  consumePendingMailtoCompose(): PendingMailtoCompose | null;
  openAccountSettings(accountId: string): void;
  closeAccountSettings(): void;
}

/**
 * The first-sync routine keeps its merge resolver beside the state, not in it,
 * so the resolver never reaches persistence or subscribers.
 */
let vaultMergeResolver: ((choice: VaultMergeChoice) => void) | null = null;

export function setVaultMergeResolver(resolver: ((choice: VaultMergeChoice) => void) | null): void {
  vaultMergeResolver = resolver;
}

type HandoffKey = "pendingShare" | "pendingDeepLink" | "pendingOpenTrackingDeepLink" | "pendingMailtoCompose";

export const createAccountHandoffSlice: InboxSliceCreator<AccountHandoffSlice> = (set, get) => {
  function consume<K extends HandoffKey>(key: K): AccountHandoffSlice[K] {
    const value = get()[key];
    if (value !== null) set({ [key]: null } as Partial<AccountHandoffSlice>);
    return value;
  }
  const withoutPending = (accountId: string) => {
    const queue = get().pendingRemoteAccountAdds;
    if (queue.some((e) => e.accountId === accountId)) {
      set({ pendingRemoteAccountAdds: queue.filter((e) => e.accountId !== accountId) });
    }
  };

  return {
    vaultMergePrompt: null,
    pendingRemoteAccountAdds: [],
    approvedRemoteAccountIds: [],
    pendingShare: null,
    pendingDeepLink: null,
    pendingOpenTrackingDeepLink: null,
    pendingMailtoCompose: null,
    accountSettings: null,

    setFirstSyncCompleted: (flag) => set({ firstSyncCompleted: flag }),
    setDeviceLabel: (label, platform) => set({ deviceLabel: label, devicePlatform: platform }),
    openVaultMergePrompt: (prompt) => set({ vaultMergePrompt: prompt }),
    resolveVaultMerge: (choice) => {
      set({ vaultMergePrompt: null });
      const resolver = vaultMergeResolver;
      vaultMergeResolver = null;
      resolver?.(choice);
    },

    addPendingRemoteAccount: (entry) => {
      const { pendingRemoteAccountAdds: queue, declinedRemoteAccountIds: declined } = get();
      if (queue.some((e) => e.accountId === entry.accountId) || declined.includes(entry.accountId)) return;
      set({ pendingRemoteAccountAdds: [...queue, entry] });
    },
    acceptPendingRemoteAccount: withoutPending,
    clearPendingRemoteAccount: withoutPending,
    declinePendingRemoteAccount: (accountId) => {
      withoutPending(accountId);
      const declined = get().declinedRemoteAccountIds;
      if (!declined.includes(accountId)) set({ declinedRemoteAccountIds: [...declined, accountId] });
    },
    clearDeclinedRemoteAccountIds: () => set({ declinedRemoteAccountIds: [] }),
    markRemoteAccountApproved: (accountId) => {
      const approved = get().approvedRemoteAccountIds;
      if (!approved.includes(accountId)) set({ approvedRemoteAccountIds: [...approved, accountId] });
    },
    consumeRemoteAccountApproval: (accountId) => {
      const approved = get().approvedRemoteAccountIds;
      if (!approved.includes(accountId)) return false;
      set({ approvedRemoteAccountIds: approved.filter((id) => id !== accountId) });
      return true;
    },
    peekRemoteAccountApproval: (accountId) => get().approvedRemoteAccountIds.includes(accountId),
    unmarkRemoteAccountApproved: (accountId) => void get().consumeRemoteAccountApproval(accountId),

    setPendingShare: (payload) => set({ pendingShare: payload }),
    consumePendingShare: () => consume("pendingShare"),
    setPendingDeepLink: (link) => set({ pendingDeepLink: link }),
    consumePendingDeepLink: () => consume("pendingDeepLink"),
    setPendingOpenTrackingDeepLink: (link) => set({ pendingOpenTrackingDeepLink: link }),
    consumePendingOpenTrackingDeepLink: () => consume("pendingOpenTrackingDeepLink"),
    setPendingMailtoCompose: (payload) => set({ pendingMailtoCompose: payload }),
    consumePendingMailtoCompose: () => consume("pendingMailtoCompose"),

    openAccountSettings: (accountId) => set({ accountSettings: { accountId } }),
    closeAccountSettings: () => set({ accountSettings: null }),
  };
};
