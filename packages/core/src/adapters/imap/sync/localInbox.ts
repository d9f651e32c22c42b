import type { ImapLocalEmails, LocalEmailKey, SyncKeyCursor } from "../localEmails";
import { makeEmailId, parseEmailId } from "../messageIds";
import { maxUid } from "./changeSet";

/** Local messages loaded per run, at most. */
export const LOCAL_ROW_LIMIT = 100_000;
/**
 * Keys read a statement: a page is some 100 KB of answer, a few milliseconds
 * of the page's thread and of the store's worker, so a press or a render
 * waits for one page, not for a whole large folder.
 */
export const SYNC_KEY_PAGE = 5_000;

/** The stored messages of one mailbox, by UID. */
export interface LocalInbox {
  keys: Map<number, LocalEmailKey>;
}

function addKeys(local: LocalInbox, keys: readonly LocalEmailKey[], mailbox: string): LocalInbox {
  for (const key of keys) {
    const ref = parseEmailId(key.id);
    if (ref?.mailbox === mailbox) local.keys.set(ref.uid, key);
  }
  return local;
}

const inboxOf = (keys: readonly LocalEmailKey[], mailbox: string): LocalInbox =>
  addKeys({ keys: new Map() }, keys, mailbox);

/**
 * One run's view of the stored messages of a mailbox, read only as far as
 * the run needs it: a delta whose server reports a change or two reads the
 * keys of those messages, not the folder's every key (some 2 MB at 100,000
 * messages, on each delta while the user works). Ids and flags only: full
 * rows are read later for the few messages a delta changes.
 */
export class LocalMailbox {
  private whole: Promise<LocalInbox> | null = null;

  constructor(
    private readonly emails: ImapLocalEmails,
    private readonly accountId: string,
    readonly mailbox: string,
  ) {}

  /** Every stored message of the mailbox (the newest `LOCAL_ROW_LIMIT`), read once a run. */
  all(): Promise<LocalInbox> {
    this.whole ??= this.readWhole();
    return this.whole;
  }

  private async readWhole(): Promise<LocalInbox> {
    const local = inboxOf([], this.mailbox);
    let after: SyncKeyCursor | undefined;
    for (let read = 0; read < LOCAL_ROW_LIMIT;) {
      const page = await this.emails.listSyncKeysByMailbox(this.accountId, this.mailbox, {
        limit: Math.min(SYNC_KEY_PAGE, LOCAL_ROW_LIMIT - read),
        after,
      });
      addKeys(local, page.keys, this.mailbox);
      read += page.keys.length;
      if (!page.next) break;
      after = page.next;
    }
    return local;
  }

  /** The stored messages among `uids`: taken from the whole view once it was read, else read by id. */
  async of(uids: readonly number[]): Promise<LocalInbox> {
    if (this.whole) {
      const whole = await this.whole;
      return inboxOf(
        uids.flatMap((uid) => whole.keys.get(uid) ?? []),
        this.mailbox,
      );
    }
    if (uids.length === 0) return inboxOf([], this.mailbox);
    const ids = uids.map((uid) => makeEmailId(this.mailbox, uid));
    return inboxOf(await this.emails.listSyncKeysInMailbox(this.accountId, this.mailbox, ids), this.mailbox);
  }

  /**
   * The highest stored UID as far as a comparison with `mark` needs it: where
   * the store holds the message of UID `mark`, one key's read answers `mark`
   * (a higher stored UID would change no comparison with it); otherwise the
   * highest of the whole view.
   */
  async highestUidAgainst(mark: number): Promise<number> {
    if (!this.whole && mark > 0 && (await this.of([mark])).keys.has(mark)) return mark;
    return maxUid((await this.all()).keys.keys());
  }
}
