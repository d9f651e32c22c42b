export interface Attachment {
  /** The provider's part or blob id: what `downloadBlob` takes. */
  id: string;
  /** Empty when the part has no name; unnamed calendar parts are called "invite.ics". */
  filename: string;
  contentType: string;
  size: number;
  /** The part's disposition is inline. */
  inline: boolean;
  /** The Content-ID exactly as the part carries it. */
  contentId: string | null;
  /** Present only when the adapter already holds the bytes (calendar parts, outgoing files). */
  data?: Uint8Array;
  /** Lower-case hex SHA-256 of the copy in the blob store. */
  blobRef?: string | null;
}
