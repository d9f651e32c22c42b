import type {
  VaultAccount,
  VaultBatchResponse,
  VaultDelta,
  VaultSettingsEnvelope,
  VaultSnapshot,
  VaultTombstone,
} from "./vaultRecords";

/** A backend answer that does not have the vault's shape. */
export class VaultRecordError extends Error {
  override readonly name = "VaultRecordError";
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function fail(where: string, what: string): never {
  throw new VaultRecordError(`${where}: ${what}`);
}

function object(value: unknown, where: string): Json {
  return isObject(value) ? value : fail(where, "not an object");
}

function integer(value: unknown, where: string): number {
  return typeof value === "number" && Number.isInteger(value) ? value : fail(where, "not an integer");
}

function text(value: unknown, where: string): string {
  return typeof value === "string" ? value : fail(where, "not a text");
}

function list<T>(value: unknown, where: string, each: (item: unknown, at: string) => T): T[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) fail(where, "not a list");
  return value.map((item, index) => each(item, `${where}[${index}]`));
}

function account(value: unknown, where: string): VaultAccount {
  const record = object(value, where);
  text(record.id, `${where}.id`);
  text(record.provider, `${where}.provider`);
  text(record.email, `${where}.email`);
  if (record.secretCiphertext !== undefined) text(record.secretCiphertext, `${where}.secretCiphertext`);
  // A secret never travels: whatever a peer put there is dropped, not trusted.
  const { secret: _dropped, ...rest } = record;
  void _dropped;
  return {
    ...rest,
    displayName: typeof record.displayName === "string" ? record.displayName : "",
    secretCiphertext: typeof record.secretCiphertext === "string" ? record.secretCiphertext : "",
    version: typeof record.version === "number" ? record.version : 0,
  } as VaultAccount;
}

function tombstone(value: unknown, where: string): VaultTombstone {
  const record = object(value, where);
  text(record.id, `${where}.id`);
  return record as unknown as VaultTombstone;
}

function settings(value: unknown, where: string): VaultSettingsEnvelope | null {
  if (value === undefined || value === null) return null;
  const envelope = object(value, where);
  integer(envelope.version, `${where}.version`);
  object(envelope.settings, `${where}.settings`);
  return envelope as unknown as VaultSettingsEnvelope;
}

const wrapCheck = (value: unknown): string | null => (typeof value === "string" ? value : null);

function accountErrors(value: unknown, where: string): VaultSnapshot["accountErrors"] {
  return list(value, where, (item, at) => {
    const entry = object(item, at);
    return { id: text(entry.id, `${at}.id`), code: "secret_read_failed" as const };
  });
}

export function checkVaultSnapshot(value: unknown): VaultSnapshot {
  const body = object(value, "snapshot");
  return {
    vaultVersion: integer(body.vaultVersion, "snapshot.vaultVersion"),
    kekVersion: integer(body.kekVersion, "snapshot.kekVersion"),
    vaultWrapCheck: wrapCheck(body.vaultWrapCheck),
    accounts: list(body.accounts, "snapshot.accounts", account),
    accountErrors: accountErrors(body.accountErrors, "snapshot.accountErrors"),
    tombstones: list(body.tombstones, "snapshot.tombstones", tombstone),
    settings: settings(body.settings, "snapshot.settings"),
    initializedAt: typeof body.initializedAt === "string" ? body.initializedAt : null,
  };
}

export function checkVaultDelta(value: unknown): VaultDelta {
  const body = object(value, "delta");
  return {
    vaultVersion: integer(body.vaultVersion, "delta.vaultVersion"),
    kekVersion: integer(body.kekVersion, "delta.kekVersion"),
    vaultWrapCheck: wrapCheck(body.vaultWrapCheck),
    changedAccounts: list(body.changedAccounts, "delta.changedAccounts", account),
    accountErrors: accountErrors(body.accountErrors, "delta.accountErrors"),
    tombstones: list(body.tombstones, "delta.tombstones", tombstone),
    settings: settings(body.settings, "delta.settings"),
  };
}

export function checkVaultBatchResponse(value: unknown, mutations?: number): VaultBatchResponse {
  const body = object(value, "batch");
  const results = list(body.results, "batch.results", (item, at) => {
    const result = object(item, at);
    if (typeof result.ok !== "boolean") fail(`${at}.ok`, "not a boolean");
    if (result.ok) integer(result.version, `${at}.version`);
    else if (!isObject(result.conflict) && !isObject(result.invalid) && !isObject(result.error))
      fail(at, "a failure without conflict, invalid or error");
    return result as unknown as VaultBatchResponse["results"][number];
  });
  // One result per mutation, in order: anything else cannot be matched to what was sent.
  if (mutations !== undefined && results.length !== mutations)
    fail("batch.results", `${results.length} results for ${mutations} mutations`);
  return {
    vaultVersion: integer(body.vaultVersion, "batch.vaultVersion"),
    kekVersion: integer(body.kekVersion, "batch.kekVersion"),
    results,
  };
}
