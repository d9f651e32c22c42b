import { api } from "./api";
import type { ApiResult } from "./apiTypes";

export interface BackendAccount {
  id: string;
  provider: string;
  email: string;
}

/** Every account the backend holds for the signed-in user. */
export interface BackendAccountsSummary {
  ids: ReadonlySet<string>;
  accounts: readonly BackendAccount[];
}

type Caller = <T>(request: Parameters<typeof api>[0]) => Promise<ApiResult<T>>;

const isText = (value: unknown): value is string => typeof value === "string";

function readAccount(raw: unknown): BackendAccount | null {
  if (typeof raw !== "object" || raw === null) return null;
  const { id, provider, email } = raw as Record<string, unknown>;
  return isText(id) && id !== "" && isText(provider) && isText(email) ? { id, provider, email } : null;
}

/**
 * The backend's list of the user's accounts. Any failure answers null, never
 * an empty list: a caller must not take "could not ask" for "holds nothing".
 */
export async function listBackendAccountIds(
  { sessionToken }: { sessionToken: string },
  call: Caller = api,
): Promise<BackendAccountsSummary | null> {
  try {
    const result = await call<{ accounts?: unknown }>({
      method: "GET",
      path: "/api/accounts",
      sessionToken,
      noStore: true,
    });
    if (!result.ok || !Array.isArray(result.data?.accounts)) return null;
    const accounts: BackendAccount[] = [];
    for (const raw of result.data.accounts) {
      const account = readAccount(raw);
      // One malformed entry makes the whole list untrustworthy.
      if (!account) return null;
      accounts.push(account);
    }
    return { ids: new Set(accounts.map((account) => account.id)), accounts };
  } catch {
    return null;
  }
}
