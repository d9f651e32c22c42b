import type { EmailAdapter } from "../adapters/emailAdapter";
import type { ContactEmailsLookup } from "../mail/contactEmails";
import type { EmailStub } from "../models/email";
import type { PowerEvents } from "../platform/powerEvents";
import type { SyncClock } from "./clock";
import type { SyncStore } from "./syncStore";

/** Whether an account may sync, as the inbox store sees it. */
export interface AccountState {
  needsReconnect: boolean;
  locked: boolean;
  hasAdapter: boolean;
}

/** The part of the body hydrator the engine drives. */
export interface BodyHydratorPort {
  /** Smaller priorities run first. */
  enqueue(accountId: string, emailId: string, priority: number, envelopeSize?: number): void;
  prioritize(accountId: string, emailId: string): void;
}

/** The folder-id walk, for adapters that can list a folder's ids. */
export interface FolderIdWalker {
  startInboxWalk(accountId: string): Promise<void>;
  refreshTrackedFolders(accountId: string): Promise<void>;
}

export interface SyncEngineDeps {
  db: SyncStore;
  resolver: (accountId: string) => EmailAdapter | null;
  bodyHydrator: BodyHydratorPort;
  /** Defaults to the registered new-mail notifier. */
  onNewEmails?: (accountId: string, stubs: readonly EmailStub[]) => void | Promise<void>;
  onAccountSynced?: (accountId: string) => void | Promise<void>;
  /** The shutdown barrier: its signal goes to every long-running adapter call. */
  barrier?: { readonly signal: AbortSignal };
  contactEmailsLookup?: ContactEmailsLookup;
  /** Defaults to the registered power events. */
  powerEvents?: PowerEvents;
  listAccountIds?: () => readonly string[] | Promise<readonly string[]>;
  /** Without it every account is eligible. */
  getAccountState?: (accountId: string) => AccountState | Promise<AccountState>;
  folderIdWalker?: FolderIdWalker;
  clock?: SyncClock;
}
