// The IMAP adapter's one public entry: code outside this folder imports from here.
export { ImapClient } from "./client";
export { MAX_IMAP_LINE_OCTETS, MAX_IMAP_LITERAL_OCTETS } from "./parser";
export { extractAttachments, parseBodystructure } from "./bodystructure";
export { headerToEmail, makeEmailId } from "./headerToEmail";
