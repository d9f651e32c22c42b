export interface SyncErrorSummary {
  title: string;
  /** Always the raw text. */
  detail: string;
}

const OUTLOOK_STATUS = /OWA HTTP (\d+)/i;
const HTTP_STATUS = /HTTP (\d+)/i;
const NETWORK = /network|timeout|fetch failed|TypeError/i;

function titleFor(raw: string): string {
  const outlook = OUTLOOK_STATUS.exec(raw);
  if (outlook) {
    const status = Number(outlook[1]);
    if (status === 500) return "Microsoft servers returned an error";
    if (status === 401 || status === 403) return "Session expired — reconnect this account";
    return `Microsoft servers returned HTTP ${status}`;
  }
  const http = HTTP_STATUS.exec(raw);
  if (http) return `Mail server returned HTTP ${http[1]}`;
  if (NETWORK.test(raw)) return "Can't reach the mail server";
  return "Sync failed";
}

/** A short title for a sync failure's raw text. */
export function summarizeSyncError(raw: string | null | undefined): SyncErrorSummary {
  const detail = raw ?? "";
  if (!detail) return { title: "Sync failed", detail: "" };
  return { title: titleFor(detail), detail };
}
