import {
  canonicalProvider,
  type AccountTokens,
  type ProtonAccountState,
  type StoredAccount,
  type StoredIdentity,
} from "../../models/storedAccount";
import type { ProtonSecretBundle, TutaSecretBundle } from "../tokenStore/tokenStore";
import type { SecretBlob } from "./secretBlob";
import { tutaSecretBlobFromStored, tutaStoredFromVault } from "./tutaVaultSecrets";
import { VaultCryptoError } from "./vaultCryptoError";
import type { VaultAccount, VaultIdentity, VaultProvider } from "./vaultRecords";

export interface MergeResult {
  winner: StoredAccount;
  source: "local" | "remote" | "merged";
}

export interface MergeOpts {
  /** This device has an unsent push for the account: its visible fields stay. */
  preserveLocalVisibleFields?: boolean;
  /** The vault is unlocked, so an empty credential record is truly empty. */
  allowBackendHeal?: boolean;
}

export interface StoredToVaultOptions {
  protonSecrets?: ProtonSecretBundle | null;
  tutaSecrets?: TutaSecretBundle | null;
}

export const MAX_VAULT_IDENTITIES = 1_000;

const filled = (text: unknown): text is string => typeof text === "string" && text !== "";
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const expiryMs = (iso: string | undefined): number => {
  const ms = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(ms) ? ms : 0;
};

export function protonMailboxPassFromVaultSecret(secret: SecretBlob | undefined): string | undefined {
  return filled(secret?.protonMailboxPass) ? secret.protonMailboxPass : undefined;
}

function protonStateFromSecret(secret: SecretBlob): ProtonAccountState | undefined {
  const pass = protonMailboxPassFromVaultSecret(secret);
  const mode = secret.protonPasswordMode;
  if (!pass && mode !== 1 && mode !== 2) return undefined;
  return { mailboxPassInKeychain: pass !== undefined, passwordMode: mode === 2 ? 2 : 1 };
}

const CREDENTIAL_TEXTS = ["accessToken", "refreshToken", "imapPass", "smtpPass", "davPass"] as const;

/** The shape server-mediated sign-ins leave: token metadata without any credential. */
function isEmptyOAuthShape(secret: SecretBlob): boolean {
  return (
    typeof secret.scope === "string" &&
    typeof secret.tokenType === "string" &&
    typeof secret.expiresAt === "string" &&
    !CREDENTIAL_TEXTS.some((field) => filled(secret[field])) &&
    !isObject(secret.session)
  );
}

/** Whether a decrypted secret can become a working account. */
export function vaultSecretIsUseful(secret: SecretBlob | undefined): boolean {
  if (!secret) return false;
  if (secret.source === "backend") return true;
  if (CREDENTIAL_TEXTS.some((field) => filled(secret[field]))) return true;
  if (isObject(secret.dav) || isObject(secret.session)) return true;
  return isEmptyOAuthShape(secret);
}

/** The local account a vault record belongs to: by id, else the one account with its provider and address. */
export function findLocalAccountForVaultId(
  locals: readonly StoredAccount[],
  remote: { id: string; provider: string; email: string },
): StoredAccount | null {
  const byId = locals.find((account) => account.id === remote.id);
  if (byId) return byId;
  const provider = canonicalProvider(remote.provider);
  const email = remote.email.toLowerCase();
  const matches = locals.filter(
    (account) => account.provider === provider && account.email.toLowerCase() === email,
  );
  return matches.length === 1 ? (matches[0] ?? null) : null;
}

function identitiesFromVault(accountId: string, identities: VaultIdentity[] | undefined): StoredIdentity[] {
  return (identities ?? []).map((identity) => ({ ...identity, accountId }));
}

function tokensFromVault(record: VaultAccount, secret: SecretBlob): AccountTokens {
  const backend = record.provider === "fastmail" || record.tokenSource === "backend";
  const source = backend ? "backend" : (secret.source ?? (isEmptyOAuthShape(secret) ? "backend" : undefined));
  return {
    accessToken: secret.accessToken ?? "",
    refreshToken: secret.refreshToken ?? "",
    expiresAt: new Date(expiryMs(secret.expiresAt)),
    scope: secret.scope || record.tokenScope || "",
    tokenType: secret.tokenType || "Bearer",
    ...(source ? { source } : {}),
  };
}

function serverSettingsFromVault(secret: SecretBlob): Pick<StoredAccount, "imap" | "smtp"> {
  return {
    ...(secret.imapConfig ? { imap: { ...secret.imapConfig, pass: secret.imapPass ?? "" } } : {}),
    ...(secret.smtpConfig ? { smtp: { ...secret.smtpConfig, pass: secret.smtpPass ?? "" } } : {}),
  };
}

/** A vault record (decrypted) as a device account; refuses records without usable credentials. */
export function vaultToStored(record: VaultAccount, options: MergeOpts = {}): StoredAccount {
  const secret = record.secret ?? {};
  const provider = canonicalProvider(record.provider);
  const heal = options.allowBackendHeal === true && record.tokenSource === "backend";
  if (provider !== "proton" && provider !== "tuta" && !heal && !vaultSecretIsUseful(record.secret)) {
    throw new VaultCryptoError(
      "vault-locked",
      `vaultToStored: account ${record.id} (${record.provider}/${record.email}) has no decrypted credentials — refusing to synthesize empty-string tokens. Caller should route through addLockedAccount.`,
    );
  }
  const proton = provider === "proton" ? protonStateFromSecret(secret) : undefined;
  const tuta = provider === "tuta" ? tutaStoredFromVault(secret) : undefined;
  const account: StoredAccount = {
    id: record.id,
    provider,
    displayName: record.displayName,
    email: record.email,
    identities: identitiesFromVault(record.id, record.identities),
    tokens: tokensFromVault(record, secret),
    session: isObject(secret.session) ? secret.session : null,
    ...serverSettingsFromVault(secret),
  };
  if (record.color !== undefined) account.color = record.color;
  if (record.senderName !== undefined) account.senderName = record.senderName;
  if (record.signature !== undefined) account.signature = record.signature;
  if (record.signatureConfig !== undefined)
    account.signatureConfig = record.signatureConfig as StoredAccount["signatureConfig"];
  if (record.replyTo !== undefined) account.replyTo = record.replyTo;
  if (isObject(secret.dav)) account.dav = { ...secret.dav, passwordConfigured: filled(secret.davPass) };
  if (filled(secret.davPass)) account.davPass = secret.davPass;
  if (proton) account.proton = proton;
  if (tuta) account.tuta = tuta;
  if (record.threadingEnabled !== undefined) account.threadingEnabled = record.threadingEnabled;
  if (record.mailboxConfirmed !== undefined) account.mailboxConfirmed = record.mailboxConfirmed;
  if (record.authMode) account.authMode = record.authMode;
  if (record.oauthConfig) account.oauthConfig = record.oauthConfig;
  return account;
}

function mergedTokens(local: StoredAccount, remote: VaultAccount, rs: SecretBlob): AccountTokens {
  const fastmail = local.provider === "fastmail";
  const remoteNewer = expiryMs(rs.expiresAt) > local.tokens.expiresAt.getTime();
  const fastmailHeal = fastmail && local.tokens.accessToken === "" && filled(rs.accessToken);
  const tokens: AccountTokens =
    remoteNewer || fastmailHeal
      ? {
          accessToken: rs.accessToken ?? "",
          refreshToken: rs.refreshToken ?? local.tokens.refreshToken,
          expiresAt: new Date(expiryMs(rs.expiresAt)),
          scope: rs.scope ?? local.tokens.scope,
          tokenType: rs.tokenType ?? local.tokens.tokenType,
          ...((rs.source ?? local.tokens.source) ? { source: rs.source ?? local.tokens.source } : {}),
        }
      : { ...local.tokens };
  if (remote.tokenSource === "backend" || fastmail) tokens.source = "backend";
  if (!tokens.scope && filled(remote.tokenScope)) tokens.scope = remote.tokenScope;
  return tokens;
}

type VisibleField = "color" | "senderName" | "signature" | "signatureConfig" | "replyTo";
const DEFINED_WINS: readonly VisibleField[] = [
  "color",
  "senderName",
  "signature",
  "signatureConfig",
  "replyTo",
];

function mergeVisibleFields(winner: StoredAccount, remote: VaultAccount): void {
  winner.displayName = remote.displayName;
  if (remote.identities && remote.identities.length > 0)
    winner.identities = identitiesFromVault(winner.id, remote.identities);
  for (const field of DEFINED_WINS) {
    // An empty text counts as defined: it clears the local value.
    if (remote[field] !== undefined) (winner as unknown as Record<string, unknown>)[field] = remote[field];
  }
  // Absent means the global setting applies, which overrides a local choice.
  if (remote.threadingEnabled === undefined) delete winner.threadingEnabled;
  else winner.threadingEnabled = remote.threadingEnabled;
}

function mergeServerSettings(winner: StoredAccount, local: StoredAccount, rs: SecretBlob): void {
  delete winner.imap;
  delete winner.smtp;
  const built = serverSettingsFromVault(rs);
  const imap = local.imap
    ? { ...local.imap, ...(filled(rs.imapPass) ? { pass: rs.imapPass } : {}) }
    : built.imap;
  const smtp = local.smtp
    ? { ...local.smtp, ...(filled(rs.smtpPass) ? { pass: rs.smtpPass } : {}) }
    : built.smtp;
  if (imap) winner.imap = imap;
  if (smtp) winner.smtp = smtp;
}

/** Reconciles a device account with its vault record. */
export function mergeAccount(
  local: StoredAccount | null,
  remote: VaultAccount | null,
  options: MergeOpts = {},
): MergeResult {
  if (!local && !remote) throw new Error("mergeAccount: both sides null");
  if (!remote) return { winner: local as StoredAccount, source: "local" };
  if (!local) return { winner: vaultToStored(remote, options), source: "remote" };
  const rs = remote.secret ?? {};
  const winner: StoredAccount = { ...local, tokens: mergedTokens(local, remote, rs) };
  winner.session = local.session ?? (isObject(rs.session) ? rs.session : null);
  if (!options.preserveLocalVisibleFields) mergeVisibleFields(winner, remote);
  winner.email = remote.email;
  if (remote.mailboxConfirmed !== undefined) winner.mailboxConfirmed = remote.mailboxConfirmed;
  mergeServerSettings(winner, local, rs);
  if (local.provider === "proton") {
    const proton = protonStateFromSecret(rs);
    if (proton) winner.proton = { ...local.proton, ...proton };
  }
  if (local.provider === "tuta") {
    const tuta = tutaStoredFromVault(rs);
    if (tuta) winner.tuta = { ...local.tuta, ...tuta };
  }
  return { winner, source: "merged" };
}

/** 0 or 1 identities go as they are; longer lists: first of each id, none without id, at most 1,000. */
function clampIdentities(identities: readonly StoredIdentity[]): VaultIdentity[] {
  const strip = (identity: StoredIdentity): VaultIdentity => {
    const { accountId, ...sent } = identity;
    void accountId;
    return sent;
  };
  if (identities.length <= 1) return identities.map(strip);
  const seen = new Set<string>();
  const kept: VaultIdentity[] = [];
  for (const identity of identities) {
    if (kept.length >= MAX_VAULT_IDENTITIES) break;
    if (!identity.id || seen.has(identity.id)) continue;
    seen.add(identity.id);
    kept.push(strip(identity));
  }
  return kept;
}

function protonSecret(account: StoredAccount, secrets: ProtonSecretBundle | null | undefined): SecretBlob {
  // The Proton session stays on the device that owns it; only the passphrase may travel.
  if (!filled(secrets?.mailboxPass)) return {};
  const secret: SecretBlob = { protonMailboxPass: secrets.mailboxPass };
  if (account.proton?.passwordMode) secret.protonPasswordMode = account.proton.passwordMode;
  return secret;
}

function credentialSecret(account: StoredAccount): SecretBlob {
  const { tokens } = account;
  const expiry = tokens.expiresAt instanceof Date ? tokens.expiresAt : new Date(tokens.expiresAt);
  const secret: SecretBlob = {
    accessToken: tokens.accessToken,
    refreshToken: tokens.refreshToken,
    expiresAt: Number.isFinite(expiry.getTime()) ? expiry.toISOString() : new Date(0).toISOString(),
    scope: tokens.scope,
    tokenType: tokens.tokenType,
  };
  if (tokens.source) secret.source = tokens.source;
  if (account.imap) {
    const { host, port, secure, user, pass } = account.imap;
    secret.imapPass = pass;
    secret.imapConfig = { host, port, secure, user };
  }
  if (account.smtp) {
    const { host, port, secure, security, user, pass } = account.smtp;
    secret.smtpPass = pass;
    secret.smtpConfig = { host, port, secure, ...(security ? { security } : {}), user };
  }
  if (account.session) secret.session = account.session;
  if (account.dav) secret.dav = { ...account.dav, passwordConfigured: filled(account.davPass) };
  if (filled(account.davPass)) secret.davPass = account.davPass;
  return secret;
}

/** A device account as a vault record before encryption: `secret` filled, `secretCiphertext` empty. */
export function storedToVault(
  account: StoredAccount,
  version: number,
  options: StoredToVaultOptions = {},
): VaultAccount {
  if (account.provider === "eds") {
    throw new Error(
      `storedToVault: refusing to serialize local-only EDS account ${account.id} — EDS accounts must never reach the vault`,
    );
  }
  const record: VaultAccount = {
    id: account.id,
    provider: account.provider as VaultProvider,
    email: account.email,
    displayName: account.displayName,
    identities: clampIdentities(account.identities),
    status: "active",
    version,
    updatedAt: new Date().toISOString(),
    secretCiphertext: "",
  };
  if (account.color !== undefined) record.color = account.color;
  if (account.senderName !== undefined) record.senderName = account.senderName;
  if (account.signature !== undefined) record.signature = account.signature;
  if (account.signatureConfig !== undefined) record.signatureConfig = account.signatureConfig;
  if (account.replyTo !== undefined) record.replyTo = account.replyTo;
  if (account.threadingEnabled !== undefined) record.threadingEnabled = account.threadingEnabled;
  if (account.mailboxConfirmed !== undefined) record.mailboxConfirmed = account.mailboxConfirmed;
  if (account.provider === "proton") {
    record.secret = protonSecret(account, options.protonSecrets);
  } else if (account.provider === "tuta") {
    record.secret = tutaSecretBlobFromStored(account, options.tutaSecrets ?? null);
  } else {
    record.secret = credentialSecret(account);
    if (account.authMode) record.authMode = account.authMode;
    if (account.oauthConfig) record.oauthConfig = account.oauthConfig;
  }
  return record;
}
