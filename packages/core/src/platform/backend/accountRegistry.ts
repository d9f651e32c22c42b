import type { ApiResult } from "./apiTypes";
import { api } from "./api";

export type RegistryProvider =
  "gmail" | "google" | "fastmail" | "microsoft" | "imap" | "dav" | "proton" | "tuta";

export interface RegisterAccountInput {
  accountId: string;
  provider: RegistryProvider;
  email: string;
}

export type AccountRegistryErrorCode =
  "account_id_conflict" | "logical_account_conflict" | "transport" | "unexpected";

export class AccountRegistryError extends Error {
  override readonly name = "AccountRegistryError";
  constructor(
    message: string,
    readonly code: AccountRegistryErrorCode,
    readonly status: number,
  ) {
    super(message);
  }
}

type Caller = <T>(request: Parameters<typeof api>[0]) => Promise<ApiResult<T>>;

function conflictCode(body: unknown): AccountRegistryErrorCode {
  const code = typeof body === "object" && body !== null ? (body as { error?: unknown }).error : undefined;
  return code === "logical_account_conflict" ? "logical_account_conflict" : "account_id_conflict";
}

/** Registers a device-connected account with the backend's account registry; idempotent. */
export async function registerAccountWithBackend(
  input: RegisterAccountInput,
  sessionToken: string,
  call: Caller = api,
): Promise<{ alreadyRegistered: boolean }> {
  const result = await call<{ alreadyRegistered?: boolean }>({
    method: "POST",
    path: "/api/accounts/register",
    body: input,
    sessionToken,
    bypassBreaker: true,
  });
  if (result.ok) return { alreadyRegistered: result.data?.alreadyRegistered === true };
  if (result.status === 409) {
    const code = conflictCode(result.body);
    throw new AccountRegistryError(`register: backend reported ${code}; pull vault to reconcile`, code, 409);
  }
  if (result.status === 0) {
    throw new AccountRegistryError(
      "register: transport failure (network / DNS / device-id provider not yet registered)",
      "transport",
      0,
    );
  }
  throw new AccountRegistryError(
    `register: unexpected backend response status=${result.status}`,
    "unexpected",
    result.status,
  );
}

/** A conflict of the registry itself: the one registration answer that must stop an add. */
export function isRegistryConflict(error: unknown): error is AccountRegistryError {
  return (
    error instanceof AccountRegistryError &&
    (error.code === "account_id_conflict" || error.code === "logical_account_conflict")
  );
}
