/** One identity as the account row stores it. */
export interface AccountIdentityRow {
  id: string;
  email: string;
  displayName: string;
  replyTo?: string | null;
  signature?: string | null;
  isPrimary: boolean;
  providerData?: unknown;
}

export interface AccountSettingsJson {
  /** Messages cached per role folder. */
  windowSize: number;
  autoLoadRemoteImages: boolean;
  preloadNonInlineAttachments?: boolean;
  [key: string]: unknown;
}

/** The non-secret half of the token state. */
export interface AccountTokensMeta {
  /** ISO text. */
  expiresAt: string;
  scope: string;
  tokenType: string;
  source?: "local" | "backend";
}

type JsonObject = Record<string, unknown>;

/** The device-local record of an account in the mail store; never a password or token. */
export interface StoredAccountRow {
  id: string;
  provider: string;
  email: string;
  displayName: string;
  settings: AccountSettingsJson;
  identities: AccountIdentityRow[];
  createdAt: number;
  updatedAt: number;
  session: JsonObject | null;
  imap: JsonObject | null;
  smtp: JsonObject | null;
  gmailWatch: unknown;
  proton: JsonObject | null;
  tuta: JsonObject | null;
  icloudDav: JsonObject | null;
  tokensMeta: AccountTokensMeta | null;
  fastmail: JsonObject | null;
  color: string | null;
}

/** What the account rows of the mail store offer their users above the database. */
export interface AccountRowStore {
  get(id: string): Promise<StoredAccountRow | null>;
  /** Oldest first. */
  listAll(): Promise<StoredAccountRow[]>;
  /** Inserts, or updates every column but the id and the first creation time. */
  upsert(row: StoredAccountRow): Promise<void>;
  /** The row and everything of the account that depends on it. */
  delete(id: string): Promise<void>;
}
