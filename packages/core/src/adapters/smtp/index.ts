// The SMTP adapter's one public entry: code outside this folder imports from here.
export { SmtpClient, SmtpError, type SmtpSendArgs } from "./client";
export { MAX_SMTP_LINE_OCTETS, quotedPrintable } from "./transferEncoding";
