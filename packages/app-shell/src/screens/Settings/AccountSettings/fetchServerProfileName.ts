import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getPlatformFetch, type PlatformFetch } from "@corvanta/core/platform/platformFetch";

const DEFAULT_GOOGLE_API_ORIGIN = "https://www.googleapis.com";
const JMAP_MAIL = "urn:ietf:params:jmap:mail";

/** Google's API origin, a build setting so a test build can point it at a local server. */
export function googleApiOrigin(): string {
  return (import.meta.env.VITE_CORVANTA_GOOGLE_API_ORIGIN?.trim() || DEFAULT_GOOGLE_API_ORIGIN).replace(
    /\/+$/,
    "",
  );
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() ? value.trim() : null;
const at = (value: unknown, key: string): unknown => (isObject(value) ? value[key] : undefined);

export interface ProfileNameDeps {
  fetch?: PlatformFetch;
  googleOrigin?: string;
}

const OWA_BODY = {
  __type: "GetOwaUserConfigurationJsonRequest:#Exchange",
  Header: { __type: "JsonRequestHeaders:#Exchange", RequestServerVersion: "Exchange2013" },
  Body: { __type: "GetOwaUserConfigurationRequest:#Exchange" },
};

/** The display name in an Outlook on the web configuration answer, from the first field that has one. */
export function owaDisplayName(answer: unknown): string | null {
  const body = at(answer, "Body") ?? answer;
  const items = at(at(body, "ResponseMessages"), "Items");
  const item = Array.isArray(items) && items.length > 0 ? items[0] : body;
  const config = at(item, "UserConfiguration");
  return (
    text(at(at(config, "SessionSettings"), "UserDisplayName")) ??
    text(at(at(config, "SessionSettings"), "UserName")) ??
    text(at(at(config, "UserOptions"), "UserDisplayName")) ??
    text(at(at(config, "MailboxConfig"), "DisplayName"))
  );
}

/** The primary mail account's name in a stored JMAP session. */
export function jmapSessionName(session: unknown): string | null {
  const id = at(at(session, "primaryAccounts"), JMAP_MAIL);
  return typeof id === "string" ? text(at(at(at(session, "accounts"), id), "name")) : null;
}

async function json(response: Response): Promise<unknown> {
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.json();
}

/** The name the provider knows the user by; null for providers without one and on any failure. */
export async function fetchServerProfileName(
  account: StoredAccount,
  deps: ProfileNameDeps = {},
): Promise<string | null> {
  const request = deps.fetch ?? getPlatformFetch();
  const token = account.tokens?.accessToken;
  try {
    switch (account.provider) {
      case "google": {
        if (!token) return null;
        const origin = deps.googleOrigin ?? googleApiOrigin();
        const answer = await json(
          await request(`${origin}/oauth2/v2/userinfo`, { headers: { Authorization: `Bearer ${token}` } }),
        );
        return text(at(answer, "name"));
      }
      case "microsoft": {
        const base = account.owaBaseUrl?.trim().replace(/\/+$/, "");
        if (!token || !base) return null;
        const response = await request(`${base}/owa/service.svc?action=GetOwaUserConfiguration`, {
          method: "POST",
          headers: {
            Action: "GetOwaUserConfiguration",
            Authorization: `Bearer ${token}`,
            "Content-Type": "application/json",
            "x-anchormailbox": account.email,
            "User-Agent": "Mozilla/5.0 (Windows NT 10.0; Win64; x64) OutlookWebApp/16.0 Corvanta/1.0",
          },
          body: JSON.stringify(OWA_BODY),
        });
        return owaDisplayName(await json(response));
      }
      case "fastmail":
      case "jmap":
        return jmapSessionName(account.session);
      default:
        return null;
    }
  } catch (error) {
    console.warn(`[account-settings] profile name of ${account.id} not read:`, error);
    return null;
  }
}
