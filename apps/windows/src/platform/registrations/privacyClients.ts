import {
  createImageProxyClient,
  setImageProxyClient,
} from "@corvanta/core/features/imageProxy/imageProxyClient";
import { apiBase } from "@corvanta/core/platform/backend/backendBuildSettings";
import { hasSessionTokenService, loadSessionToken } from "@corvanta/core/platform/backend/sessionToken";

/** The session token when one is kept; none before sign-in. */
const sessionToken = (): Promise<string | null> =>
  hasSessionTokenService() ? loadSessionToken() : Promise.resolve(null);

/** The backend's image proxy client, over the backend's base URL and the session token. */
export function registerPrivacyClients(): void {
  setImageProxyClient(
    createImageProxyClient({
      baseUrl: apiBase(),
      getSessionToken: sessionToken,
      // The page's own fetch: the backend's origin is in the page's connect list and answers CORS.
      fetchImpl: (input, init) => fetch(input, init),
    }),
  );
}
