// The IMAP adapter's one public entry: code outside this folder imports from here.
export { ImapClient } from "./client";
export { extractAttachments, parseBodystructure } from "./bodystructure";
export { headerToEmail, makeEmailId } from "./headerToEmail";
