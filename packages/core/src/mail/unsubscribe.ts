import { getPlatformFetch, type PlatformFetch } from "../platform/platformFetch";

export type UnsubscribeKind = "one-click" | "http" | "mailto";

export interface UnsubscribeIntent {
  kind: UnsubscribeKind;
  url: string;
}

// RFC 8058: "List-Unsubscribe=One-Click", blanks allowed around the "=".
const ONE_CLICK_POST = /list-unsubscribe\s*=\s*one-click/i;

function header(headers: Record<string, string>, name: string): string | null {
  const wanted = name.toLowerCase();
  for (const [key, value] of Object.entries(headers)) if (key.toLowerCase() === wanted) return value;
  return null;
}

function entries(value: string): string[] {
  return value
    .split(",")
    .map((entry) => entry.trim())
    .map((entry) => (entry.startsWith("<") && entry.endsWith(">") ? entry.slice(1, -1).trim() : entry))
    .filter((entry) => entry !== "");
}

const withScheme = (list: string[], scheme: string): string | undefined =>
  list.find((entry) => entry.toLowerCase().startsWith(scheme));

/** The best way to leave a list the message's headers offer, or null. */
export function parseUnsubscribeHeaders(headers: Record<string, string>): UnsubscribeIntent | null {
  const value = header(headers, "List-Unsubscribe");
  if (!value) return null;
  const list = entries(value);
  const https = withScheme(list, "https:");
  const post = header(headers, "List-Unsubscribe-Post");
  if (https && post && ONE_CLICK_POST.test(post)) return { kind: "one-click", url: https };
  const web = https ?? withScheme(list, "http:");
  if (web) return { kind: "http", url: web };
  const mailto = withScheme(list, "mailto:");
  return mailto ? { kind: "mailto", url: mailto } : null;
}

/**
 * The one-click POST (RFC 8058), through the platform fetch because the page's
 * policy blocks other hosts; no cookies or credentials go with it.
 */
export async function executeOneClickUnsubscribe(
  url: string,
  fetchImpl: PlatformFetch = getPlatformFetch(),
): Promise<boolean> {
  try {
    const response = await fetchImpl(url, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: "List-Unsubscribe=One-Click",
      credentials: "omit",
      redirect: "follow",
    });
    return response.status >= 200 && response.status < 300;
  } catch (error) {
    console.warn("[unsubscribe] one-click POST failed:", error);
    return false;
  }
}
