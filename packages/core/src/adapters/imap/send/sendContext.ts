import type { Identity } from "../../../models/identity";
import type { MailboxRole } from "../../../models/mailbox";
import type { TcpTransportFactory } from "../../../platform/nativeTcpTransport";
import type { OpenTracking } from "../../../platform/openTracking";
import type { ImapSmtpOptions } from "../adapter";
import type { ImapSession } from "../session";

/** What sending, drafts and the sent check need of the adapter. */
export interface SendContext {
  accountId: string;
  smtp: ImapSmtpOptions | undefined;
  /** For SMTP when its settings bring no transport factory of their own. */
  imapTransport: TcpTransportFactory;
  openTrackingEnabled: boolean;
  openTracking: OpenTracking | null;
  identities(): Promise<Identity[]>;
  /** The path of the mailbox with this role, or null. */
  mailboxWithRole(role: MailboxRole): Promise<string | null>;
  /** Runs `action` on the shared connection with `mailbox` selected. */
  inMailbox<T>(mailbox: string, action: (session: ImapSession) => Promise<T>): Promise<T>;
  /** Runs `action` on the shared connection, no mailbox selected for it. */
  onConnection<T>(action: (session: ImapSession) => Promise<T>): Promise<T>;
}
