// The IMAP adapter's one public entry: code outside this folder imports from here.
export { ImapClient } from "./client";
export { MAX_IMAP_LINE_OCTETS, MAX_IMAP_LITERAL_OCTETS } from "./parser";
export { extractAttachments, parseBodystructure } from "./bodystructure";
export { headerToEmail, makeEmailId } from "./headerToEmail";
export { IMAPAdapter, type IMAPAdapterOptions, type ImapSmtpOptions } from "./adapter";
export { categorizeImapError } from "./categorizeImapError";
export { IMAP_REUSE_WINDOW_MS } from "./connection";
export { IdleLoop, type IdleClient, type IdleLoopOptions } from "./idle/idleLoop";
export { backoffScheduleMs } from "./idle/reconnect";
export type {
  ImapLocalEmails,
  LocalEmailKey,
  LocalEmailRow,
  SyncKeyCursor,
  SyncKeyPage,
} from "./localEmails";
export { makeBlobId, parseBlobId, parseEmailId } from "./messageIds";
export type { ImapSyncState, ImapSyncStateRepo } from "./syncState";
export { IMAP_THREAD_FLAG_KEYWORDS } from "./threadFlags";
export { UnsupportedFlagsError } from "./unsupportedFlagsError";
export { buildRfc2822, type Rfc2822Input } from "./send/buildRfc2822";
