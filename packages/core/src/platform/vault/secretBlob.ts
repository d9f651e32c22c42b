/** An account's credentials as the vault carries them; only ever in device memory. All fields optional. */
export interface SecretBlob {
  accessToken?: string;
  refreshToken?: string;
  /** ISO text. */
  expiresAt?: string;
  scope?: string;
  tokenType?: string;
  source?: "local" | "backend";
  imapPass?: string;
  smtpPass?: string;
  imapConfig?: { host: string; port: number; secure: boolean; user: string };
  smtpConfig?: {
    host: string;
    port: number;
    secure: boolean;
    security?: "implicit" | "starttls" | "plain";
    user: string;
  };
  protonMailboxPass?: string;
  protonPasswordMode?: 1 | 2;
  /** Read from older records only; never written. */
  protonAccessToken?: string;
  protonRefreshToken?: string;
  protonUid?: string;
  tutaMailAddress?: string;
  tutaPassphrase?: string;
  session?: Record<string, unknown> | null;
  dav?: Record<string, unknown>;
  davPass?: string;
  /** Present only in the wrap-check value. */
  sentinel?: string;
}
