import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import type { AccountCapabilities } from "../../lib/deriveCapabilities";

export type { AccountCapabilities };

export interface AccountBootstrapError {
  code: "auth" | "unknown";
  message: string;
  retriable: boolean;
}

/** Why a locked Proton account is locked; the Proton adapter names the reasons. */
export type ProtonBootstrapLockedReason = string;

/** One account in the store with its live adapter (null while it cannot do mail here). */
export interface ConnectedAccount {
  account: StoredAccount;
  adapter: EmailAdapter | null;
  needsReconnect?: boolean;
  bootstrapError?: AccountBootstrapError;
  locked?: boolean;
  protonLockedReason?: ProtonBootstrapLockedReason;
  protonUnlocking?: boolean;
  syncSkipUntil: number | null;
  capabilities: AccountCapabilities;
}

/** An account another device added to the vault, waiting for the user's choice. */
export interface PendingRemoteAccountAdd {
  accountId: string;
  accountEmail: string;
  accountProvider: string;
  originDeviceLabel: string;
  receivedAt: number;
}

export interface NotificationDeepLinkSeed {
  senderName?: string;
  senderEmail?: string;
  subject?: string;
  preview?: string;
  sentAtMs?: number;
}

export interface PendingMailDeepLink {
  accountId: string;
  threadId: string;
  emailId: string;
  seed?: NotificationDeepLinkSeed;
}

export interface PendingOpenTrackingDeepLink {
  accountId: string;
  trackedMessageId: number;
}

export interface PendingMailtoCompose {
  to: string[];
  cc: string[];
  bcc: string[];
  subject: string;
  body: string;
}

export interface PendingSharePayload {
  text?: string;
  url?: string;
  uri?: string;
  mime?: string;
  attachments?: { uri: string; mime?: string }[];
}

export type VaultMergeChoice = "merge" | "vault" | "local";

export interface VaultMergePrompt {
  localCount: number;
  remoteCount: number;
}

export interface SetAdapterOptions {
  activate?: boolean;
}

export interface AccountSettingsPatch {
  displayName?: string;
  senderName?: string;
  signature?: string;
  signatureConfig?: StoredAccount["signatureConfig"];
  replyTo?: string;
  color?: string;
  openTrackingEnabled?: boolean | null;
}

export interface SendAsAlias {
  email: string;
  displayName?: string;
}
