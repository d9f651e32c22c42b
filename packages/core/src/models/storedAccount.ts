import type { Provider } from "./provider";

/** A send-as identity of a stored account. */
export interface StoredIdentity {
  id: string;
  accountId: string;
  email: string;
  displayName: string;
  isPrimary: boolean;
  replyTo?: string;
  signature?: string;
  providerData?: unknown;
}

export interface AccountTokens {
  accessToken: string;
  refreshToken: string;
  expiresAt: Date;
  /** Space-separated. */
  scope: string;
  tokenType: string;
  /** "backend": the refresh token lives on the backend, which hands out access tokens. */
  source?: "local" | "backend";
}

export interface ImapServerSettings {
  host: string;
  port: number;
  secure: boolean;
  user: string;
  pass: string;
}

export type SmtpSecurity = "implicit" | "starttls" | "plain";

export interface SmtpServerSettings {
  host: string;
  port: number;
  secure: boolean;
  security?: SmtpSecurity;
  user: string;
  pass: string;
}

/** Proton's device state; the rest of its fields belong to the Proton adapter. */
export interface ProtonAccountState {
  /** The user's consent to keep the mailbox passphrase on this device. */
  mailboxPassInKeychain?: boolean;
  passwordMode?: 1 | 2;
  [field: string]: unknown;
}

export interface TutaAccountState {
  mailAddress?: string;
  /** The user's consent to keep the passphrase on this device. */
  passphraseInKeychain?: boolean;
  [field: string]: unknown;
}

export interface SignatureConfig {
  signatures: unknown[];
  [field: string]: unknown;
}

type JsonObject = Record<string, unknown>;

/** One connected account as the page holds it: metadata and secrets together. */
export interface StoredAccount {
  id: string;
  provider: Provider;
  email: string;
  displayName: string;
  identities: StoredIdentity[];
  tokens: AccountTokens;
  session: JsonObject | null;
  imap?: ImapServerSettings;
  smtp?: SmtpServerSettings;
  gmailWatch?: unknown;
  proton?: ProtonAccountState;
  tuta?: TutaAccountState;
  dav?: JsonObject;
  davPass?: string;
  icloudDav?: JsonObject;
  color?: string;
  senderName?: string;
  signature?: string;
  replyTo?: string;
  signatureConfig?: SignatureConfig;
  mailboxConfirmed?: boolean;
  threadingEnabled?: boolean;
  openTrackingEnabled?: boolean;
  owaBaseUrl?: string;
  authMode?: "oauth" | "basic";
  oauthConfig?: JsonObject;
}

/** A stored account without its secrets: what the device's account row holds. */
export type PersistedMetaAccount = Omit<StoredAccount, "tokens" | "imap" | "smtp" | "davPass"> & {
  tokens: { expiresAt: string; scope: string; tokenType: string; source?: "local" | "backend" };
  imap?: Omit<ImapServerSettings, "pass">;
  smtp?: Omit<SmtpServerSettings, "pass">;
};

const RETIRED_PROVIDERS: Readonly<Record<string, Provider>> = { gmail: "google", "google-auto": "google" };

/** A provider name as stored, with the retired names read as their successor. */
export function canonicalProvider(stored: string): Provider {
  return RETIRED_PROVIDERS[stored] ?? (stored as Provider);
}
