/** A refresh token the provider rejected for good: the account needs a new sign-in. */
export class OAuthInvalidGrantError extends Error {
  constructor(message = "OAuth refresh token rejected (invalid_grant)") {
    super(message);
    this.name = "OAuthInvalidGrantError";
  }
}

/** The backend holds no token for the account, which also needs a new sign-in. */
export class OAuthAccountNotFoundError extends OAuthInvalidGrantError {
  constructor(message = "no OAuth token stored for the account") {
    super(message);
    this.name = "OAuthAccountNotFoundError";
  }
}

export type BackendAccessTokenErrorKind =
  "invalid_grant" | "transient" | "not_found" | "signed_out" | "unexpected";

/** The backend could not hand out a provider access token for an account. */
export class BackendAccessTokenError extends Error {
  constructor(
    message: string,
    readonly kind: BackendAccessTokenErrorKind,
    readonly accountId: string,
  ) {
    super(message);
    this.name = "BackendAccessTokenError";
  }
}
