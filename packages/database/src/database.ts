import type { CommitEnvelopesOptions, EnvelopeRows } from "@corvanta/core/sync/syncStore";

import type { DatabaseDriver } from "./drivers/types";
import { DatabaseEventBus } from "./events/databaseEventBus";
import { Migrator, type MigratorRunOptions } from "./migrator";
import { AccountRepo } from "./repositories/accountRepo";
import { AttachmentRepo } from "./repositories/attachmentRepo";
import { BlobRepo } from "./repositories/blobRepo";
import { type BodyHydrationInput, hydrateBodiesAtomic } from "./repositories/bodyHydration";
import { BodyRepo } from "./repositories/bodyRepo";
import { CacheTrimRepo } from "./repositories/cacheTrimRepo";
import { CorrespondentReads } from "./repositories/correspondentReads";
import { EmailMailboxRepo } from "./repositories/emailMailboxRepo";
import { EmailRepo } from "./repositories/emailRepo";
import { commitEnvelopes, type EnvelopeCommitResult } from "./repositories/envelopeCommit";
import { FolderIdIndexRepo } from "./repositories/folderIdIndexRepo";
import { MailboxRepo } from "./repositories/mailboxRepo";
import { MutationJournalRepo } from "./repositories/mutationJournalRepo";
import { OutboxRepo } from "./repositories/outboxRepo";
import { PendingActionRepo } from "./repositories/pendingActionRepo";
import { RecentMoveGuard } from "./repositories/recentMoveGuard";
import { RemoteImageRepo } from "./repositories/remoteImageRepo";
import { SenderPermissionsRepo } from "./repositories/senderPermissionsRepo";
import { SenderPhotoRepo } from "./repositories/senderPhotoRepo";
import { SyncStateRepo } from "./repositories/syncStateRepo";
import { VaultOutboxRepo } from "./repositories/vaultOutboxRepo";
import { type StoreTx, writeTransaction } from "./repositories/storeTx";
import { ShutdownAwareDriver } from "./shutdownAwareDriver";

export interface OpenWithDriverOptions {
  migrator?: Migrator;
  runOptions?: MigratorRunOptions;
  /**
   * False for a page that only uses the store (the calendar popover): it
   * checks the schema is current and leaves migrating to the main page.
   */
  migrate?: boolean;
}

export class SchemaNotCurrentError extends Error {
  override readonly name = "SchemaNotCurrentError";
  constructor(readonly pendingVersions: readonly number[]) {
    super(
      `mail store schema is not current (pending ${pendingVersions.join(", ")}); the main window migrates it`,
    );
  }
}

/** The opened mail store: its guarded driver, its change events and its repositories. */
export class Database {
  readonly accounts: AccountRepo;
  readonly mailboxes: MailboxRepo;
  readonly emails: EmailRepo;
  readonly bodies: BodyRepo;
  readonly emailMailboxes: EmailMailboxRepo;
  readonly folderIdIndex: FolderIdIndexRepo;
  readonly attachments: AttachmentRepo;
  readonly blobs: BlobRepo;
  readonly remoteImages: RemoteImageRepo;
  readonly senderPermissions: SenderPermissionsRepo;
  readonly senderPhotos: SenderPhotoRepo;
  readonly syncState: SyncStateRepo;
  readonly pendingActions: PendingActionRepo;
  readonly outbox: OutboxRepo;
  readonly mutationJournal: MutationJournalRepo;
  readonly cacheTrim: CacheTrimRepo;
  readonly vaultOutbox: VaultOutboxRepo;
  readonly correspondents: CorrespondentReads;
  private readonly recentMoves = new RecentMoveGuard();

  private constructor(
    readonly driver: ShutdownAwareDriver,
    readonly events: DatabaseEventBus,
  ) {
    this.accounts = new AccountRepo(this);
    this.mailboxes = new MailboxRepo(this);
    this.emails = new EmailRepo(this);
    this.bodies = new BodyRepo(this);
    this.emailMailboxes = new EmailMailboxRepo(this);
    this.folderIdIndex = new FolderIdIndexRepo(this);
    this.attachments = new AttachmentRepo(this);
    this.blobs = new BlobRepo(this);
    this.remoteImages = new RemoteImageRepo(this);
    this.senderPermissions = new SenderPermissionsRepo(this);
    this.senderPhotos = new SenderPhotoRepo(this);
    this.syncState = new SyncStateRepo(this);
    this.pendingActions = new PendingActionRepo(this);
    this.outbox = new OutboxRepo(this);
    this.mutationJournal = new MutationJournalRepo(driver);
    this.cacheTrim = new CacheTrimRepo(this);
    this.vaultOutbox = new VaultOutboxRepo(this);
    this.correspondents = new CorrespondentReads(this);
  }

  /** One transaction over several repositories; its events are dispatched after it commits. */
  writeTransaction<T>(body: (tx: StoreTx) => Promise<T>): Promise<T> {
    return writeTransaction(this, body);
  }

  /** Called synchronously when the user moves a message, before the move's transaction is queued. */
  markRecentMembershipMove(accountId: string, emailId: string): void {
    this.recentMoves.mark(accountId, emailId);
  }

  isRecentMembershipMove(accountId: string, emailId: string): boolean {
    return this.recentMoves.isRecent(accountId, emailId);
  }

  /** Envelopes with their folder membership, atomically; see envelopeCommit. */
  commitEnvelopes(
    accountId: string,
    defaultMailboxId: string | null,
    stubs: EnvelopeRows,
    stubMailboxIds: readonly (readonly string[])[],
    options?: CommitEnvelopesOptions,
  ): Promise<EnvelopeCommitResult> {
    return commitEnvelopes(
      {
        store: this,
        emails: this.emails,
        emailMailboxes: this.emailMailboxes,
        recentMoves: this.recentMoves,
        syncState: this.syncState,
      },
      accountId,
      defaultMailboxId,
      stubs,
      stubMailboxIds,
      options,
    );
  }

  /** Bodies with attachments and the hydrated flag, atomically; see bodyHydration. */
  hydrateBodiesAtomic(inputs: readonly BodyHydrationInput[]): Promise<void> {
    return hydrateBodiesAtomic(
      { store: this, emails: this.emails, bodies: this.bodies, attachments: this.attachments },
      inputs,
    );
  }

  hydrateBodyAtomic(input: BodyHydrationInput): Promise<void> {
    return this.hydrateBodiesAtomic([input]);
  }

  static async openWithDriver(
    driver: DatabaseDriver,
    options: OpenWithDriverOptions = {},
  ): Promise<Database> {
    const migrator = options.migrator ?? new Migrator();
    if (options.migrate ?? true) {
      await migrator.run(driver, options.runOptions);
    } else {
      const pending = await migrator.pending(driver);
      if (pending.length > 0) throw new SchemaNotCurrentError(pending.map((m) => m.version));
    }
    return new Database(new ShutdownAwareDriver(driver), new DatabaseEventBus());
  }

  /** Gate, drain, close: the shutdown barrier's last step. */
  close(): Promise<void> {
    return this.driver.close();
  }
}
