import type { DatabaseEvent } from "@corvanta/database/events/databaseEvent";

/** What the reconciler reads of the mail store; the opened `Database` satisfies it. */
export interface ReconcilerStore<Account = unknown, Body = unknown, Attachment = unknown> {
  events: { subscribe(listener: (event: DatabaseEvent) => void): () => void };
  accounts: { listAll(): Promise<Account[]> };
  bodies: { get(accountId: string, emailId: string): Promise<Body | null> };
  attachments: { listForEmail(accountId: string, emailId: string): Promise<Attachment[]> };
}

export type ReconcilerProjection<Account = unknown, Body = unknown, Attachment = unknown> =
  | { kind: "accounts"; rows: Account[] }
  | { kind: "mailboxes"; accountId: string; rows: unknown[] }
  | { kind: "emails"; accountId: string; mailboxId: string | null; rows: unknown[] }
  | {
      kind: "email_content";
      accountId: string;
      emailId: string;
      body: Body | null;
      attachments: Attachment[];
    }
  | { kind: "contacts"; accountId: string; ids: string[] };

export type ReconcilerSink<Account = unknown, Body = unknown, Attachment = unknown> = (
  projection: ReconcilerProjection<Account, Body, Attachment>,
) => void;
