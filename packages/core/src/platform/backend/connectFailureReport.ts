import { withTimeout } from "../../utils/withTimeout";
import { api } from "./api";
import { loadSessionToken } from "./sessionToken";

export type ConnectFailureReason =
  "timeout" | "bad_credentials" | "unreachable" | "discovery_failed" | "network" | "unknown";

const REASON_BY_NAME: Readonly<Record<string, ConnectFailureReason>> = {
  FetchTimeoutError: "timeout",
  TimeoutError: "timeout",
  BadCredentialsError: "bad_credentials",
  ServerUnreachableError: "unreachable",
  DiscoveryError: "discovery_failed",
  TypeError: "network",
};

/** The coarse reason a failed account connection is reported under; never the error's text. */
export function coarseConnectReason(error: unknown): ConnectFailureReason {
  const name = error instanceof Error ? error.name : "";
  return REASON_BY_NAME[name] ?? "unknown";
}

const REPORT_DEADLINE_MS = 10_000;

/** Tells the backend an add-account attempt failed; does nothing without a session and never fails. */
export async function reportAccountConnectFailed(
  provider: string,
  reason: ConnectFailureReason,
): Promise<void> {
  try {
    const sessionToken = await loadSessionToken();
    if (!sessionToken) return;
    await withTimeout(
      api({ method: "POST", path: "/api/accounts/connect-failed", body: { provider, reason }, sessionToken }),
      REPORT_DEADLINE_MS,
      "connect-failed report",
    );
  } catch {
    // A report is advice to the backend; its failure is nobody's concern.
  }
}
