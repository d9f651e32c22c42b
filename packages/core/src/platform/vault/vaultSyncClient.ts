import { fetchWithTimeout } from "../../utils/fetchWithTimeout";
import { notifyBackendSessionUnauthorized } from "../backend/sessionSentinel";
import { VaultBatchInvalidError, VaultKekVersionStaleError } from "./vaultClientErrors";
import { checkVaultBatchResponse, checkVaultDelta, checkVaultSnapshot } from "./vaultRecordChecks";
import type {
  VaultBatchRequest,
  VaultBatchResponse,
  VaultDelta,
  VaultInitPayload,
  VaultIssue,
  VaultSnapshot,
} from "./vaultRecords";

export const VAULT_READ_TIMEOUT_MS = 25_000;
export const VAULT_BATCH_TIMEOUT_MS = 20_000;

export interface VaultSyncClientOptions {
  baseUrl: string;
  getSessionToken: () => Promise<string | null> | string | null;
  fetchFn?: typeof fetch;
  getExtraHeaders?: () => Promise<Record<string, string>> | Record<string, string>;
}

interface Answer {
  status: number;
  text: string;
}

function parse(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

const httpError = (operation: string, { status, text }: Answer): Error =>
  new Error(`${operation}: HTTP ${status}${text ? ` — ${text}` : ""}`);

function wellFormedIssues(body: unknown): VaultIssue[] {
  if (typeof body !== "object" || body === null) return [];
  const { error, issues } = body as { error?: unknown; issues?: unknown };
  if (error !== "invalid body" || !Array.isArray(issues)) return [];
  return issues.filter(
    (issue): issue is VaultIssue =>
      typeof issue === "object" &&
      issue !== null &&
      typeof (issue as VaultIssue).path === "string" &&
      typeof (issue as VaultIssue).message === "string",
  );
}

/** The backend's "/api/vault" endpoints: snapshot, delta, batch and init. */
export class VaultSyncClient {
  private readonly baseUrl: string;

  constructor(private readonly options: VaultSyncClientOptions) {
    this.baseUrl = options.baseUrl.replace(/\/+$/, "");
  }

  async getSnapshot(): Promise<VaultSnapshot> {
    const answer = await this.request("GET", "/api/vault", undefined, VAULT_READ_TIMEOUT_MS);
    if (answer.status !== 200) throw httpError("getSnapshot", answer);
    return checkVaultSnapshot(parse(answer.text));
  }

  /** Null when nothing changed since the version (304). */
  async getDelta(since: number): Promise<VaultDelta | null> {
    const path = `/api/vault?since=${encodeURIComponent(String(since))}`;
    const answer = await this.request("GET", path, undefined, VAULT_READ_TIMEOUT_MS);
    if (answer.status === 304) return null;
    if (answer.status !== 200) throw httpError("getDelta", answer);
    return checkVaultDelta(parse(answer.text));
  }

  async batch(request: VaultBatchRequest): Promise<VaultBatchResponse> {
    const answer = await this.request("POST", "/api/vault/batch", request, VAULT_BATCH_TIMEOUT_MS);
    if (answer.status === 200) return checkVaultBatchResponse(parse(answer.text), request.mutations.length);
    if (answer.status === 412) {
      const current = (parse(answer.text) as { currentKekVersion?: unknown } | undefined)?.currentKekVersion;
      throw new VaultKekVersionStaleError(typeof current === "number" ? current : undefined);
    }
    const issues = answer.status === 400 ? wellFormedIssues(parse(answer.text)) : [];
    if (issues.length > 0) throw new VaultBatchInvalidError(`batch: HTTP 400 — ${answer.text}`, issues);
    throw httpError("batch", answer);
  }

  async init(payload: VaultInitPayload): Promise<VaultBatchResponse> {
    const answer = await this.request("POST", "/api/vault/init", payload, VAULT_READ_TIMEOUT_MS);
    if (answer.status !== 200) throw httpError("init", answer);
    return checkVaultBatchResponse(parse(answer.text));
  }

  private async request(method: string, path: string, body: unknown, timeoutMs: number): Promise<Answer> {
    const token = await this.options.getSessionToken();
    const headers: Record<string, string> = {
      "Content-Type": "application/json",
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      ...(await this.options.getExtraHeaders?.()),
    };
    const init: RequestInit = {
      method,
      headers,
      credentials: "include",
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    };
    const url = `${this.baseUrl}${path}`;
    // The time limits belong to the default fetch; a caller's own fetch keeps its own.
    const response = this.options.fetchFn
      ? await this.options.fetchFn(url, init)
      : await fetchWithTimeout(url, { ...init, timeoutMs });
    const text = await response.text();
    if (response.status === 401) notifyBackendSessionUnauthorized(`vault:${method} ${path.split("?")[0]}`);
    return { status: response.status, text };
  }
}
