import type {
  VaultAccount,
  VaultBatchResponse,
  VaultIssue,
  VaultMutation,
  VaultMutationResult,
  VaultSettingsEnvelope,
  VaultTombstone,
} from "../platform/vault/vaultRecords";
import type { FakeAuthBackend } from "./fakeAuthBackend";
import type { FakeAnswer, ReceivedRequest } from "./fakeBackend";

/** One user's vault as the backend keeps it: envelopes only, never a plaintext secret. */
export interface FakeUserVault {
  version: number;
  accounts: Map<string, VaultAccount & { changedAt: number }>;
  tombstones: Map<string, VaultTombstone & { changedAt: number }>;
  settings: (VaultSettingsEnvelope & { changedAt: number }) | null;
  initializedAt: string | null;
  /** Answers by idempotency key: a repeated key is answered as the first time. */
  answered: Map<string, VaultBatchResponse>;
}

const DEVICE_REGISTERED = new Set(["microsoft", "imap", "dav", "proton"]);
const NOT_REGISTRABLE = new Set(["gmail", "google", "fastmail"]);
const EMPTY_ALLOWED = new Set(["proton", "tuta"]);

type Json = Record<string, unknown>;
const ok = (body: unknown): FakeAnswer => ({ status: 200, body });

function mutationIssues(mutations: unknown): VaultIssue[] {
  if (!Array.isArray(mutations)) return [{ path: "mutations", message: "Expected array" }];
  const issues: VaultIssue[] = [];
  mutations.forEach((raw, index) => {
    const mutation = (raw ?? {}) as Json;
    const at = `mutations.${index}.`;
    if (mutation.op === "upsertAccount") {
      const account = (mutation.account ?? {}) as Json;
      for (const field of ["id", "provider", "email"])
        if (typeof account[field] !== "string" || account[field] === "")
          issues.push({ path: `${at}account.${field}`, message: "Required" });
    } else if (mutation.op === "deleteAccount") {
      if (typeof mutation.id !== "string") issues.push({ path: `${at}id`, message: "Required" });
    } else if (mutation.op !== "patchSettings") {
      issues.push({ path: `${at}op`, message: "Invalid discriminator value" });
    }
  });
  return issues;
}

/**
 * The backend's vault, account registry and key re-wrap, per signed-in user, over the auth fake's
 * accounts and sessions. `forced` answers the next mutation of an account id (or "settings") with a
 * given result, for the failure cases; `plaintextSeen` lists every request that carried a `secret`.
 */
export class FakeVaultBackend {
  readonly vaults = new Map<string, FakeUserVault>();
  /** accountId → owner's e-mail, provider and address. */
  readonly registry = new Map<string, { owner: string; provider: string; email: string }>();
  readonly forced = new Map<string, VaultMutationResult>();
  readonly plaintextSeen: string[] = [];

  constructor(private readonly auth: FakeAuthBackend) {}

  vaultOf(email: string): FakeUserVault {
    let vault = this.vaults.get(email);
    if (!vault) {
      vault = {
        version: 0,
        accounts: new Map(),
        tombstones: new Map(),
        settings: null,
        initializedAt: null,
        answered: new Map(),
      };
      this.vaults.set(email, vault);
    }
    return vault;
  }

  /** The answer for a vault, registry or re-wrap request; null for anything else. */
  answer(request: ReceivedRequest): FakeAnswer | null {
    const path = request.url.split("?")[0] ?? "";
    const routes: Record<string, ((email: string, body: Json) => FakeAnswer) | undefined> = {
      "GET /api/vault": (email) => this.read(email, request.url),
      "POST /api/vault/batch": (email, body) => this.batch(email, body),
      "POST /api/vault/init": (email, body) => this.init(email, body),
      "POST /api/auth/rewrap-kek": (email, body) => this.rewrap(email, body),
      "POST /api/accounts/register": (email, body) => this.register(email, body),
    };
    const route = routes[`${request.method} ${path}`];
    if (!route) return null;
    const bearer = /^Bearer (.+)$/.exec(String(request.headers.authorization ?? ""))?.[1];
    const email = bearer ? this.auth.sessions.get(bearer) : undefined;
    if (!email) return { status: 401, body: { error: "unauthorized" } };
    if (/"secret"\s*:/.test(request.text)) this.plaintextSeen.push(request.text);
    let body: Json = {};
    try {
      body = request.text ? (JSON.parse(request.text) as Json) : {};
    } catch {
      return {
        status: 400,
        body: { error: "invalid body", issues: [{ path: "", message: "Invalid JSON" }] },
      };
    }
    return route(email, body);
  }

  private kekVersion(email: string): number {
    return this.auth.accounts.get(email)?.vaultMaterial?.kekVersion ?? 0;
  }

  private read(email: string, url: string): FakeAnswer {
    const vault = this.vaultOf(email);
    const since = new URL(url, "http://fake").searchParams.get("since");
    const common = {
      vaultVersion: vault.version,
      kekVersion: this.kekVersion(email),
      vaultWrapCheck: this.auth.accounts.get(email)?.vaultMaterial?.vaultWrapCheck ?? null,
    };
    const strip = <T extends { changedAt: number }>({ changedAt: _at, ...rest }: T) => (void _at, rest);
    if (since === null) {
      return ok({
        ...common,
        accounts: [...vault.accounts.values()].map(strip),
        tombstones: [...vault.tombstones.values()].map(strip),
        settings: vault.settings ? strip(vault.settings) : null,
        initializedAt: vault.initializedAt,
      });
    }
    const after = Number(since);
    if (after >= vault.version) return { status: 304 };
    return ok({
      ...common,
      changedAccounts: [...vault.accounts.values()].filter((a) => a.changedAt > after).map(strip),
      tombstones: [...vault.tombstones.values()].filter((t) => t.changedAt > after).map(strip),
      settings: vault.settings && vault.settings.changedAt > after ? strip(vault.settings) : null,
    });
  }

  private batch(email: string, body: Json): FakeAnswer {
    const issues = mutationIssues(body.mutations);
    if (typeof body.idempotencyKey !== "string" || body.idempotencyKey === "")
      issues.unshift({ path: "idempotencyKey", message: "Required" });
    if (issues.length > 0) return { status: 400, body: { error: "invalid body", issues } };
    const current = this.kekVersion(email);
    if (typeof body.expectedKekVersion === "number" && body.expectedKekVersion < current)
      return { status: 412, body: { error: "kek_version_stale", currentKekVersion: current } };
    const vault = this.vaultOf(email);
    const key = String(body.idempotencyKey);
    const repeated = vault.answered.get(key);
    if (repeated) return ok(repeated);
    const results = (body.mutations as VaultMutation[]).map((mutation) => this.apply(email, vault, mutation));
    const response: VaultBatchResponse = { vaultVersion: vault.version, kekVersion: current, results };
    vault.answered.set(key, response);
    return ok(response);
  }

  private apply(email: string, vault: FakeUserVault, mutation: VaultMutation): VaultMutationResult {
    const forcedKey =
      mutation.op === "patchSettings"
        ? "settings"
        : mutation.op === "upsertAccount"
          ? mutation.account.id
          : mutation.id;
    const forced = this.forced.get(forcedKey);
    if (forced) {
      this.forced.delete(forcedKey);
      return forced;
    }
    if (mutation.op === "patchSettings") {
      vault.version += 1;
      vault.settings = {
        version: vault.version,
        settings: { ...vault.settings?.settings, ...mutation.patch },
        updatedAt: new Date().toISOString(),
        changedAt: vault.version,
      };
      return { ok: true, version: vault.version };
    }
    if (mutation.op === "deleteAccount") {
      vault.accounts.delete(mutation.id);
      vault.version += 1;
      vault.tombstones.set(mutation.id, {
        id: mutation.id,
        deletedAt: new Date().toISOString(),
        ...(mutation.provider ? { provider: mutation.provider } : {}),
        ...(mutation.email ? { email: mutation.email } : {}),
        changedAt: vault.version,
      });
      return { ok: true, version: vault.version };
    }
    const { account } = mutation;
    if (!account.secretCiphertext && !EMPTY_ALLOWED.has(account.provider))
      return { ok: false, error: { code: "empty_ciphertext" } };
    if (vault.tombstones.has(account.id)) return { ok: false, error: { code: "stale_tombstoned" } };
    if (DEVICE_REGISTERED.has(account.provider) && this.registry.get(account.id)?.owner !== email)
      return { ok: false, error: { code: "unregistered_account" } };
    const existing = vault.accounts.get(account.id);
    if (mutation.ifMatch !== undefined && existing && existing.version !== mutation.ifMatch) {
      const { changedAt: _at, ...conflict } = existing;
      void _at;
      return { ok: false, conflict };
    }
    vault.version += 1;
    const { secret: _never, ...envelope } = account;
    void _never;
    vault.accounts.set(account.id, { ...envelope, version: vault.version, changedAt: vault.version });
    return { ok: true, version: vault.version };
  }

  private init(email: string, body: Json): FakeAnswer {
    const vault = this.vaultOf(email);
    if (vault.initializedAt && body.force !== true)
      return { status: 409, body: { error: "already_initialized" } };
    const upserts = ((body.accounts ?? []) as VaultAccount[]).map((account): VaultMutation => ({
      op: "upsertAccount",
      account,
    }));
    const results = upserts.map((mutation) => this.apply(email, vault, mutation));
    if (body.settings && typeof body.settings === "object")
      results.push(this.apply(email, vault, { op: "patchSettings", patch: body.settings as Json }));
    vault.initializedAt = new Date().toISOString();
    return ok({ vaultVersion: vault.version, kekVersion: this.kekVersion(email), results });
  }

  private rewrap(email: string, body: Json): FakeAnswer {
    const owner = this.auth.accounts.get(email);
    if (!owner?.vaultMaterial) return { status: 404, body: { error: "no_vault" } };
    if (body.expectedKekVersion !== owner.vaultMaterial.kekVersion)
      return {
        status: 412,
        body: { error: "kek_version_stale", currentKekVersion: owner.vaultMaterial.kekVersion },
      };
    // The same key under a new salt and count: the version stays.
    owner.vaultMaterial = {
      ...owner.vaultMaterial,
      wrappedVek: String(body.newWrappedVek),
      kekSalt: String(body.newKekSalt),
      kekIterations: Number(body.newKekIterations),
    };
    return ok({ ok: true });
  }

  private register(email: string, body: Json): FakeAnswer {
    const accountId = String(body.accountId ?? "");
    const provider = String(body.provider ?? "");
    const address = String(body.email ?? "").toLowerCase();
    if (!accountId || NOT_REGISTRABLE.has(provider)) return { status: 400, body: { error: "invalid body" } };
    const held = this.registry.get(accountId);
    if (held) {
      if (held.owner !== email) return { status: 409, body: { error: "account_id_conflict" } };
      return ok({ alreadyRegistered: true });
    }
    for (const [id, entry] of this.registry) {
      if (id !== accountId && entry.owner === email && entry.provider === provider && entry.email === address)
        return { status: 409, body: { error: "logical_account_conflict" } };
    }
    this.registry.set(accountId, { owner: email, provider, email: address });
    return ok({ alreadyRegistered: false });
  }
}
