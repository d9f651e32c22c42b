import type { Provider } from "./provider";

export interface OAuth2Credentials {
  kind: "oauth2";
  accessToken: string;
  refreshToken: string;
  expiresAt: Date;
  scope: string;
  tokenType: string;
}

export interface EncryptedCredentials {
  kind: "encrypted";
  provider: Provider;
  ciphertext: string;
}

export type Credentials = OAuth2Credentials | EncryptedCredentials;

/**
 * What callers pass to `connect`: adapters read their real secrets from the
 * token store they were built with.
 */
export function placeholderCredentials(): OAuth2Credentials {
  return {
    kind: "oauth2",
    accessToken: "",
    refreshToken: "",
    expiresAt: new Date(0),
    scope: "",
    tokenType: "",
  };
}
