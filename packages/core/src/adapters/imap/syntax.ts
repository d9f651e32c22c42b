import { encodeMailboxName } from "./mailboxName";

const BARE = /^[A-Za-z0-9_./-]+$/;

/** A string argument: bare when it is only letters, digits and "_./-", else quoted with escapes. */
export function quoteImapString(value: string): string {
  return BARE.test(value) ? value : `"${value.replace(/[\\"]/g, (c) => `\\${c}`)}"`;
}

/** A mailbox argument: modified UTF-7, then quoted when needed. */
export function quoteMailbox(name: string): string {
  return quoteImapString(encodeMailboxName(name));
}

/** UIDs as a compact set: sorted, runs of consecutive values as "a:b", joined by commas. */
export function compactUidSet(uids: readonly number[]): string {
  const sorted = [...new Set(uids)].sort((a, b) => a - b);
  const runs: string[] = [];
  for (let i = 0; i < sorted.length;) {
    let end = i;
    while (end + 1 < sorted.length && sorted[end + 1] === (sorted[end] as number) + 1) end++;
    runs.push(i === end ? String(sorted[i]) : `${sorted[i]}:${sorted[end]}`);
    i = end + 1;
  }
  return runs.join(",");
}

/** A system flag ("\Seen") or a keyword: one atom, so no flag can widen the command. */
const FLAG = /^\\?[!#$&'+,\-./0-9:;<=>?@A-Z[^_`a-z|}~]+$/;

/** The flags in parentheses; anything that is not a flag is refused. */
export function flagList(flags: readonly string[]): string {
  for (const flag of flags) {
    if (!FLAG.test(flag)) throw new Error(`IMAP: refusing to send the invalid flag ${JSON.stringify(flag)}`);
  }
  return `(${flags.join(" ")})`;
}

/** True when the text may go on a command line as it stands: printable 7-bit ASCII only. */
export function isCommandLineSafe(text: string): boolean {
  return /^[\x20-\x7e]*$/.test(text);
}
