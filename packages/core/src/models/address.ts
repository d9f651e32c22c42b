/** One mailbox address as providers deliver it. */
export interface Address {
  /** Empty when the provider gives no sender. */
  email: string;
  /** Absent, never empty, when the provider gives none. */
  name?: string;
}
