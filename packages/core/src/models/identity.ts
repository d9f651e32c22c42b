/** A send-as address of an account. */
export interface Identity {
  id: string;
  accountId: string;
  email: string;
  displayName: string;
  /** Exactly one identity of an account is primary. */
  isPrimary: boolean;
  replyTo?: string;
  signature?: string;
  providerData?: unknown;
}
