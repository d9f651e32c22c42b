import { getSecretStorage } from "../secretStorage/secretStorage";
import type { SessionTokenService } from "./sessionToken";

export const SESSION_TOKEN_NAME = "corvanta.sessionToken";

/** The backend session token in the device's secret storage, so it survives restarts. */
export const secretSessionTokenService: SessionTokenService = {
  loadSessionToken: async () => (await getSecretStorage().get(SESSION_TOKEN_NAME)) || null,
  saveSessionToken: (token) => getSecretStorage().set(SESSION_TOKEN_NAME, token),
  clearSessionToken: () => getSecretStorage().remove(SESSION_TOKEN_NAME),
};
