import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** Where mbsync pulls from: a plain-IMAP loopback server and one of its users. */
export interface MbsyncSource {
  port: number;
  user: string;
  password: string;
}

/**
 * mbsync's pull of INBOX from `source` into a fresh Maildir under `scratch`,
 * in seconds: the reference for writing a mailbox to local storage.
 */
export function mbsyncPullSeconds(source: MbsyncSource, scratch: string, fsync: boolean): number {
  const dir = mkdtempSync(join(scratch, `maildir-${fsync ? "fsync" : "nofsync"}-`));
  const config = join(dir, "mbsyncrc");
  mkdirSync(join(dir, "mail"));
  mkdirSync(join(dir, "state"));
  writeFileSync(
    config,
    [
      `FSync ${fsync ? "yes" : "no"}`,
      "IMAPAccount bench",
      "Host 127.0.0.1",
      `Port ${source.port}`,
      `User ${source.user}`,
      `Pass ${source.password}`,
      "SSLType None",
      "AuthMechs LOGIN",
      "",
      "IMAPStore far",
      "Account bench",
      "",
      "MaildirStore near",
      `Path ${dir}/mail/`,
      `Inbox ${dir}/mail/INBOX`,
      "",
      "Channel inbox",
      "Far :far:",
      "Near :near:",
      "Patterns INBOX",
      "Sync Pull",
      "Create Near",
      `SyncState ${dir}/state/`,
      "",
    ].join("\n"),
  );
  const start = performance.now();
  execFileSync("mbsync", ["-q", "-c", config, "inbox"], { stdio: ["ignore", "ignore", "pipe"] });
  return (performance.now() - start) / 1000;
}
