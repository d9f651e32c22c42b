import {
  createImageProxyClient,
  setImageProxyClient,
} from "@corvanta/core/features/imageProxy/imageProxyClient";
import {
  createSecureSendClient,
  registerSecureSendClient,
} from "@corvanta/core/features/secureSend/secureSendClient";
import { apiBase } from "@corvanta/core/platform/backend/backendBuildSettings";
import { hasSessionTokenService, loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";

/** The session token when one is kept; none before sign-in. */
const sessionToken = (): Promise<string | null> =>
  hasSessionTokenService() ? loadSessionToken() : Promise.resolve(null);

// The page's own fetch: the backend's origin is in the page's connect list and answers CORS.
const pageFetch: typeof fetch = (input, init) => fetch(input, init);

/** The backend's image proxy and secure-send clients, over its base URL and the session token. */
export function registerPrivacyClients(): void {
  const options = { baseUrl: apiBase(), getSessionToken: sessionToken, fetchImpl: pageFetch };
  setImageProxyClient(createImageProxyClient(options));
  registerSecureSendClient(createSecureSendClient(options));
}
